// libFuzzer target for the text exposition parser: any bytes as a
// node_exporter's answer. What is taken must be well formed (names, unique
// labels within the bound, nothing after a broken line); written out again in
// the format's own spelling it must read back the same; and the figures made
// from it must be shares within 0 to 100.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kova/hosts/Exposition.h"
#include "kova/hosts/HostFigures.h"
#include "kova/hosts/NodeSample.h"

namespace {

// Holds the current input so that Check can print it in hex on failure; it is assigned at the
// start of each run, before any Check can fire.
std::string gText;

// Prints the failed condition and the whole input in hex, then aborts, so that libFuzzer keeps the
// input as a crash.
#define Check(cond)                                                                                     \
    do {                                                                                                \
        if (!(cond)) {                                                                                  \
            std::fprintf(stderr, "exposition_fuzz: %s failed (line %d)\n", #cond, __LINE__);            \
            std::fprintf(stderr, "text %s\n", QByteArray::fromStdString(gText).toHex(' ').constData()); \
            std::abort();                                                                               \
        }                                                                                               \
    } while (false)

// Owned copy of one parsed sample, so that it outlives the parser callback.
struct Kept {
    QByteArray Name;
    std::vector<std::pair<QByteArray, QByteArray>> Labels;
    double Value;
    std::optional<int64_t> Timestamp;

    bool operator==(const Kept& o) const {
        // NaN never equals itself, so two NaNs count as the same value; without this no NaN sample
        // could pass the round trip.
        const bool sameValue = Value == o.Value || (std::isnan(Value) && std::isnan(o.Value));
        return Name == o.Name && Labels == o.Labels && sameValue && Timestamp == o.Timestamp;
    }
};

// Letters and underscore may appear anywhere, digits only after the first character, and a colon
// only when colon is set. For example, "a:1" passes with colon set and fails without it.
bool NameChar(char c, bool first, bool colon) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (colon && c == ':');
    return letter || (!first && c >= '0' && c <= '9');
}

bool WellFormedName(const QByteArray& name, bool colon) {
    if (name.isEmpty()) return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (!NameChar(name[i], i == 0, colon)) return false;
    return true;
}

// Keeps every sample the parser hands over, in order, and stores the parse result through error,
// empty when the whole text parsed.
std::vector<Kept> Read(QByteArrayView text, std::optional<Exposition::ParseError>* error) {
    std::vector<Kept> kept;
    *error = Exposition::Parse(text, [&](const Exposition::Sample& s) {
        Kept k{s.Name.toByteArray(), {}, s.Value, s.TimestampMs};
        for (const Exposition::Label& l : s.Labels) k.Labels.emplace_back(l.Name.toByteArray(), l.Value.toByteArray());
        kept.push_back(std::move(k));
    });
    return kept;
}

// Escapes backslash, double quote and newline, so a"b becomes a\"b and the label value reads back
// unchanged.
QByteArray Escaped(const QByteArray& value) {
    QByteArray out;
    for (char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

QByteArray Written(const std::vector<Kept>& samples) {
    QByteArray out;
    for (const Kept& k : samples) {
        out += k.Name;
        if (!k.Labels.empty()) {
            out += '{';
            // Each label, the last one included, is followed by a comma, as in {a="1",}, so the
            // parser must accept a trailing comma for the round trip to hold.
            for (const auto& [name, value] : k.Labels) out += name + "=\"" + Escaped(value) + "\",";
            out += '}';
        }
        out += ' ';
        if (std::isnan(k.Value))
            out += "NaN";
        else if (std::isinf(k.Value))
            out += k.Value > 0 ? "+Inf" : "-Inf";
        else
            out += QByteArray::number(k.Value, 'g', 17);
        if (k.Timestamp) out += ' ' + QByteArray::number(*k.Timestamp);
        out += '\n';
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gText.assign(reinterpret_cast<const char*>(data), size);
    const QByteArrayView text(gText.data(), qsizetype(gText.size()));
    std::optional<Exposition::ParseError> error;
    const std::vector<Kept> samples = Read(text, &error);

    // Counts a last line that has no newline: "a\nb" gives 2, "a\n" gives 1 and an empty text
    // gives 0.
    const qsizetype lines = text.count('\n') + (text.isEmpty() || text.endsWith('\n') ? 0 : 1);
    Check(qsizetype(samples.size()) <= lines);
    if (error) {
        Check(error->Line >= 1 && error->Line <= lines);
        // Samples are kept only from lines before the broken one, so there are fewer of them than
        // the error's line number.
        Check(qsizetype(samples.size()) < error->Line);
        Check(!error->What.isEmpty());
        // The message must hold no control characters.
        for (QChar c : error->What) Check(c.unicode() >= 0x20);
    }
    for (const Kept& k : samples) {
        Check(WellFormedName(k.Name, true));
        Check(k.Labels.size() <= size_t(Exposition::kMaxLabels));
        for (size_t i = 0; i < k.Labels.size(); ++i) {
            Check(WellFormedName(k.Labels[i].first, false));
            // Label names within one sample must be unique; the pairwise scan stays small because
            // the count is bounded by kMaxLabels.
            for (size_t j = 0; j < i; ++j) Check(k.Labels[i].first != k.Labels[j].first);
        }
    }

    // Written out again and read back: the same samples.
    std::optional<Exposition::ParseError> again;
    const QByteArray written = Written(samples);
    Check(Read(written, &again) == samples);
    // The written text must read back with no error at all.
    Check(!again);

    // The figures of two readings: shares only, within 0 to 100.
    NodeSampleBuilder builder;
    // Reads the raw input again, this time into the builder; any parse error is ignored here.
    Exposition::Parse(text, [&](const Exposition::Sample& s) {
        builder.Add(
            s.Name, [&s](QByteArrayView l) { return s.LabelValue(l); }, s.Value);
    });
    HostReading reading;
    const NodeSample sample = builder.Take();
    reading.Update(sample, 1.0);
    // The second reading is one second later, with CpuAll and Time each raised by one and every
    // link's Received raised by 1000.
    NodeSample later = sample;
    if (later.CpuAll) *later.CpuAll += 1;
    if (later.Time) *later.Time += 1;
    for (NodeSample::Link& l : later.Links) l.Received += 1000;
    const HostFigures& f = reading.Update(later, 2.0);
    // Entries without a value are skipped; every present one must lie within 0 to 100.
    for (const std::optional<int32_t>& used : f.Used)
        if (used) Check(*used >= 0 && *used <= 100);
    return 0;
}
