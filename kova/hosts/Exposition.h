#pragma once
// Prometheus's text exposition format, version 0.0.4: what node_exporter
// serves at /metrics. The parser reads the text in place and stops at the
// first line that breaks the format, as Prometheus refuses such a scrape:
// an answer with one broken line is nonsense, not a half reading.

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace Exposition {

struct Label {
    QByteArrayView Name;
    QByteArrayView Value;  // with its escapes resolved
};

// One sample line. The views live until the callback returns.
struct Sample {
    QByteArrayView Name;
    std::span<const Label> Labels;
    double Value = 0;
    std::optional<int64_t> TimestampMs;

    // The label's value; empty when the sample has no such label, which is
    // how Prometheus reads a missing label too.
    QByteArrayView LabelValue(QByteArrayView name) const;
};

// A sample with more labels than this is refused (node_exporter's have a few).
constexpr int kMaxLabels = 64;

struct ParseError {
    int64_t Line = 0;  // counted from 1
    QString What;
};

// Calls take for every sample line, in order. Comments, HELP and TYPE lines
// and blank lines are checked and skipped; a line may end in CR LF. Returns
// the first broken line, after which nothing more is taken.
std::optional<ParseError> Parse(QByteArrayView text, const std::function<void(const Sample&)>& take);

// A sample value as Prometheus writes and reads it: a decimal number with an
// optional sign and exponent, or NaN, Inf, +Inf, -Inf (any letter case). A
// number beyond the range of a double is refused.
std::optional<double> ParseFloat(QByteArrayView text);

}  // namespace Exposition
