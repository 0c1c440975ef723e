// libFuzzer target for the profile file parser: any bytes as a file, any
// names and value, through every lookup and through an edit. A write must read
// back and must keep every other section.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "common/IniEngine.h"

using namespace IniEngine;

namespace {

#define Check(cond)                                                                   \
    do {                                                                              \
        if (!(cond)) {                                                                \
            std::fprintf(stderr, "ini_fuzz: %s failed (line %d)\n", #cond, __LINE__); \
            Dump(section, key, value, rest);                                          \
            std::abort();                                                             \
        }                                                                             \
    } while (false)

void Dump(const QString& section, const QString& key, const QString& value, const std::string& file) {
    std::fprintf(stderr, "section %s\nkey %s\nvalue %s\nfile %s\n", section.toUtf8().toHex(' ').constData(),
                 key.toUtf8().toHex(' ').constData(), value.toUtf8().toHex(' ').constData(),
                 QByteArray::fromStdString(file).toHex(' ').constData());
}

QString Text(FuzzedDataProvider& in) { return QString::fromStdString(in.ConsumeRandomLengthString(64)); }

bool PlainValue(const QString& v) {
    // Leading or trailing blanks and enclosing quotes are dropped by a read.
    if (v.isEmpty()) return true;
    const QChar f = v.front(), b = v.back();
    return f != u' ' && f != u'\t' && b != u' ' && b != u'\t' && f != u'"' && f != u'\'';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const QString section = Text(in), key = Text(in), value = Text(in);
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const Document doc(QByteArray(rest.data(), qsizetype(rest.size())));

    const QStringList names = doc.SectionNames();
    if (std::optional<QString> v = doc.Find(section, key)) {
        const QString cut = CutToBytes(*v, doc.FileEncoding(), kMaxValueBytes);
        Check(cut.size() <= v->size());
        (void)ParseLeadingInt(cut);
    }
    for (const QString& name : names) (void)doc.Find(name, key);

    if (!IsWritableName(section, true) || !IsWritableName(key, false) || !IsWritableValue(value)) return 0;
    const Document after(doc.WithValue(section, key, value));
    std::optional<QString> back = after.Find(section, key);
    Check(back.has_value());
    if (PlainValue(value)) Check(*back == value);

    // Sections are never lost or reordered: the list stays, or gains the new one at its end.
    const QStringList namesAfter = after.SectionNames();
    if (namesAfter.size() == names.size()) {
        Check(namesAfter == names);
    } else {
        Check(namesAfter.size() == names.size() + 1 && namesAfter.mid(0, names.size()) == names);
    }
    return 0;
}
