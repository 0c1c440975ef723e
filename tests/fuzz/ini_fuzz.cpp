// libFuzzer target for the profile file parser: any bytes as a file, any
// names and values, through every lookup and through edits. A write must read
// back and must keep every other section; a value written back as it was read
// must leave the file as it was; the index must find what a line by line scan
// finds; several writes applied to one document must give the bytes that the
// same single writes, each on a fresh parse, give.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/IniEngine.h"

using namespace IniEngine;

namespace {

struct Write {
    QString section, key, value;
};

std::string gFile;
std::vector<Write> gWrites;

void Dump() {
    for (const Write& w : gWrites)
        std::fprintf(stderr, "write section %s key %s value %s\n", w.section.toUtf8().toHex(' ').constData(),
                     w.key.toUtf8().toHex(' ').constData(), w.value.toUtf8().toHex(' ').constData());
    std::fprintf(stderr, "file %s\n", QByteArray::fromStdString(gFile).toHex(' ').constData());
}

#define Check(cond)                                                                   \
    do {                                                                              \
        if (!(cond)) {                                                                \
            std::fprintf(stderr, "ini_fuzz: %s failed (line %d)\n", #cond, __LINE__); \
            Dump();                                                                   \
            std::abort();                                                             \
        }                                                                             \
    } while (false)

bool PlainValue(const QString& v) {
    // Leading or trailing blanks and enclosing quotes are dropped by a read.
    if (v.isEmpty()) return true;
    const QChar f = v.front(), b = v.back();
    return f != u' ' && f != u'\t' && b != u' ' && b != u'\t' && f != u'"' && f != u'\'';
}

bool Writable(const Write& w) {
    return IsWritableName(w.section, true) && IsWritableName(w.key, false) && IsWritableValue(w.value);
}

void SameLookups(const Document& a, const Document& b, const QString& section, const QString& key) {
    const std::optional<QString> x = a.Find(section, key);
    Check(x == a.FindByScan(section, key));
    Check(x == b.Find(section, key));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // Choices from the end of the input, texts from its start, the file last.
    const int writes = in.ConsumeIntegralInRange<int>(1, 4);
    struct Choice {
        bool fileSection, fileKey, upper;
        uint8_t section, key;
    };
    std::vector<Choice> choices;
    gWrites.clear();
    for (int i = 0; i < writes; ++i) {
        choices.push_back({in.ConsumeBool(), in.ConsumeBool(), in.ConsumeBool(), in.ConsumeIntegral<uint8_t>(),
                           in.ConsumeIntegral<uint8_t>()});
        Write w;
        w.section = QString::fromStdString(in.ConsumeRandomLengthString(32));
        w.key = QString::fromStdString(in.ConsumeRandomLengthString(32));
        w.value = QString::fromStdString(in.ConsumeRandomLengthString(32));
        gWrites.push_back(w);
    }
    gFile = in.ConsumeRemainingBytesAsString();
    const QByteArray bytes(gFile.data(), qsizetype(gFile.size()));
    const Document doc(bytes);
    const QStringList names = doc.SectionNames();
    // Names of the file's own now and then, perhaps in another letter case, so
    // that writes land on existing sections and keys as often as on new ones.
    const QList<QByteArray> lines = bytes.split('\n');
    QStringDecoder decoder(doc.FileEncoding() == Encoding::Utf8 ? "UTF-8" : "windows-31j");
    for (int i = 0; i < writes; ++i) {
        const Choice& c = choices[size_t(i)];
        Write& w = gWrites[size_t(i)];
        if (c.fileSection && !names.isEmpty()) {
            const QString& name = names[c.section % names.size()];
            w.section = c.upper ? name.toUpper() : name;
        }
        if (c.fileKey) {
            const QByteArray& line = lines[c.key % lines.size()];
            const qsizetype eq = line.indexOf('=');
            if (eq > 0) w.key = decoder.decode(line.left(eq));
        }
    }

    for (const Write& w : gWrites) {
        if (std::optional<QString> v = doc.Find(w.section, w.key)) {
            const QString cut = CutToBytes(*v, doc.FileEncoding(), kMaxValueBytes);
            Check(cut.size() <= v->size());
            (void)ParseLeadingInt(cut);
        }
        Check(doc.Find(w.section, w.key) == doc.FindByScan(w.section, w.key));
        for (const QString& name : names) Check(doc.Find(name, w.key) == doc.FindByScan(name, w.key));
    }

    // The first writable write alone: it reads back and keeps every section in its place.
    for (const Write& w : gWrites) {
        if (!Writable(w)) continue;
        const Document after(doc.WithValue(w.section, w.key, w.value));
        std::optional<QString> back = after.Find(w.section, w.key);
        Check(back.has_value());
        if (PlainValue(w.value)) Check(AsRead(*back, after.FileEncoding()) == w.value);
        // What a read of the file gives, written back, leaves every byte as it was.
        if (std::optional<QString> v = doc.Find(w.section, w.key)) {
            const QString read = AsRead(*v, doc.FileEncoding());
            if (IsWritableValue(read)) Check(doc.WithValue(w.section, w.key, read) == bytes);
        }
        const QStringList namesAfter = after.SectionNames();
        if (namesAfter.size() == names.size()) {
            Check(namesAfter == names);
        } else {
            Check(namesAfter.size() == names.size() + 1 && namesAfter.mid(0, names.size()) == names);
        }
        break;
    }

    // All writes: one document edited in turn against a fresh parse after each.
    Document batch(bytes);
    QByteArray sequence = bytes;
    for (const Write& w : gWrites) {
        if (!Writable(w)) continue;
        sequence = Document(sequence).WithValue(w.section, w.key, w.value);
        batch.SetValue(w.section, w.key, w.value);
        const Document fresh(sequence);
        for (const Write& v : gWrites) SameLookups(batch, fresh, v.section, v.key);
        Check(batch.SectionNames() == fresh.SectionNames());
        Check(batch.FileEncoding() == fresh.FileEncoding());
    }
    Check(batch.Bytes() == sequence);
    // And once more on the saved bytes, whose lines now point elsewhere.
    const Document fresh(sequence);
    for (const Write& v : gWrites) SameLookups(batch, fresh, v.section, v.key);
    return 0;
}
