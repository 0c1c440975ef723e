/*
 * Parses the text exposition format line by line without copying the text. Parse splits on '\n',
 * drops a trailing '\r' and hands each line to ParseLine, which walks a Cursor over the name, an
 * optional label block, the value and an optional timestamp, then calls take with views into the
 * text. labels and scratch belong to Parse and are reused for every line, so a Sample's Labels and
 * its escaped values change with the next line. Comment lines go to CheckComment, which checks
 * only HELP and TYPE. Each check returns a message, which Parse turns into a ParseError with its
 * line number.
 */
#include "kova/hosts/Exposition.h"

#include <QCoreApplication>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "kova/hosts/SafeText.h"

namespace Exposition {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The colon is allowed only in metric names: ParseLine and CheckComment pass true, ReadLabels
// passes false. Digits are allowed after the first character, in Name.
bool IsNameStart(char c, bool colon) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (colon && c == ':');
}

// ASCII letters compared without regard to case against a lower-case word.
bool EqualsWord(QByteArrayView text, const char* lower) {
    // "NaN" matches "nan"; "Inf" does not match "infinity", as the lengths differ.
    const size_t n = std::strlen(lower);
    if (size_t(text.size()) != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = text[qsizetype(i)];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

// A walk over one line. Past the end, Peek gives '\n', which no rule takes.
class Cursor {
public:
    explicit Cursor(QByteArrayView line) : line_(line) {}
    bool AtEnd() const { return pos_ >= line_.size(); }
    char Peek() const { return AtEnd() ? '\n' : line_[pos_]; }
    void Advance() { ++pos_; }
    // Skips blanks; true when there was at least one.
    bool SkipBlanks() {
        const qsizetype start = pos_;
        while (!AtEnd() && IsBlank(line_[pos_])) ++pos_;
        return pos_ > start;
    }
    // A metric name (colons allowed) or a label name; empty when none starts here.
    QByteArrayView Name(bool colon) {
        const qsizetype start = pos_;
        // A name cannot start with a digit: "1abc" gives an empty view.
        if (AtEnd() || !IsNameStart(line_[pos_], colon)) return {};
        while (!AtEnd() && (IsNameStart(line_[pos_], colon) || IsDigit(line_[pos_]))) ++pos_;
        return line_.sliced(start, pos_ - start);
    }
    // The run of characters up to the next blank or the end.
    QByteArrayView Token() {
        const qsizetype start = pos_;
        while (!AtEnd() && !IsBlank(line_[pos_])) ++pos_;
        return line_.sliced(start, pos_ - start);
    }
    // The clamp makes Rest empty, not out of range, if Advance has gone past the end.
    QByteArrayView Rest() const { return line_.sliced(std::min(pos_, line_.size())); }
    qsizetype Position() const { return pos_; }
    QByteArrayView Between(qsizetype from, qsizetype to) const { return line_.sliced(from, to - from); }

private:
    QByteArrayView line_;
    qsizetype pos_ = 0;
};

QString Quoted(QByteArrayView token) { return QLatin1Char('"') + SafeExcerpt(token, 40) + QLatin1Char('"'); }

std::optional<int64_t> ParseInt64(QByteArrayView t) {
    // One leading '+' is removed, as from_chars does not accept it; a second '+' ("++5") is
    // refused, and a '-' is left to from_chars. Trailing characters ("12x") and values beyond
    // int64_t are refused.
    if (!t.isEmpty() && t[0] == '+') t = t.sliced(1);
    if (t.isEmpty() || t[0] == '+') return std::nullopt;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return value;
}

// "# HELP name text" and "# TYPE name type" are checked; any other comment is free text.
std::optional<QString> CheckComment(Cursor& c) {
    // Skips the '#'. With no blank after it ("#HELP") or a first word other than HELP or TYPE, the
    // line is free text.
    c.Advance();
    if (!c.SkipBlanks()) return std::nullopt;
    const QByteArrayView word = c.Token();
    const bool help = word == "HELP";
    if (!help && word != "TYPE") return std::nullopt;
    if (!c.SkipBlanks() || c.Name(true).isEmpty())
        return QCoreApplication::translate("Exposition", "%1 の後にメトリクス名がありません").arg(QLatin1String(word));
    // "# HELP name" with nothing after it is accepted; a TYPE line must name a type.
    if (c.AtEnd())
        return help ? std::nullopt
                    : std::optional<QString>(QCoreApplication::translate("Exposition", "TYPE に型がありません"));
    // The name must end at a blank: in "# TYPE foo-bar counter" the '-' stops the name and gives
    // this error.
    if (!c.SkipBlanks()) return QCoreApplication::translate("Exposition", "メトリクス名に使えない文字があります");
    // The rest of a HELP line is free text and is not checked.
    if (help) return std::nullopt;
    const QByteArrayView type = c.Token();
    c.SkipBlanks();
    if (!c.AtEnd()) return QCoreApplication::translate("Exposition", "TYPE の後に余分な文字があります");
    // The type must match one of these words exactly, case included.
    for (const char* known : {"counter", "gauge", "histogram", "summary", "untyped"})
        if (type == known) return std::nullopt;
    return QCoreApplication::translate("Exposition", "型 %1 は知られていません").arg(Quoted(type));
}

// The labels from '{' to '}'. Values with escapes are written out into
// scratch, which has room for the whole line, so no view into it moves.
std::optional<QString> ReadLabels(Cursor& c, std::vector<Label>& labels, std::string& scratch) {
    // Skips the '{'; "{}" is accepted as an empty label set.
    c.Advance();
    for (;;) {
        c.SkipBlanks();
        if (c.Peek() == '}') {
            c.Advance();
            return std::nullopt;
        }
        const QByteArrayView name = c.Name(false);
        if (name.isEmpty()) return QCoreApplication::translate("Exposition", "ラベル名がありません");
        c.SkipBlanks();
        if (c.Peek() != '=')
            return QCoreApplication::translate("Exposition", "ラベル %1 の後に \"=\" がありません").arg(Quoted(name));
        c.Advance();
        c.SkipBlanks();
        if (c.Peek() != '"')
            return QCoreApplication::translate("Exposition", "ラベル %1 の値が \" で始まりません").arg(Quoted(name));
        c.Advance();
        // The scan runs to the first unescaped '"'; a backslash always consumes the next
        // character, so \" does not close the value.
        const qsizetype start = c.Position();
        bool escaped = false;
        for (;;) {
            if (c.AtEnd())
                return QCoreApplication::translate("Exposition", "ラベル %1 の値が閉じていません").arg(Quoted(name));
            const char ch = c.Peek();
            c.Advance();
            if (ch == '"') break;
            if (ch == '\\') {
                if (c.AtEnd())
                    return QCoreApplication::translate("Exposition", "ラベル %1 の値が閉じていません")
                        .arg(Quoted(name));
                escaped = true;
                c.Advance();
            }
        }
        // The raw text between the quotes; Position() - 1 leaves out the closing quote.
        QByteArrayView value = c.Between(start, c.Position() - 1);
        // Only escaped values are copied. Decoding never lengthens the text and scratch reserves
        // the whole line, so push_back does not reallocate and earlier labels' views stay valid.
        // Example: a\"b becomes a"b, a\nb holds a real newline, and a\tb stays a\tb.
        if (escaped) {
            const size_t at = scratch.size();
            for (qsizetype i = 0; i < value.size(); ++i) {
                char ch = value[i];
                if (ch == '\\') {
                    // A following character always exists, because the scan refused a backslash at
                    // the end of the line.
                    const char next = value[++i];
                    // Other escapes keep their backslash, as Prometheus keeps them.
                    if (next == 'n')
                        ch = '\n';
                    else if (next == '\\' || next == '"')
                        ch = next;
                    else
                        scratch.push_back('\\'), ch = next;
                }
                scratch.push_back(ch);
            }
            value = QByteArrayView(scratch.data() + at, qsizetype(scratch.size() - at));
        }
        // Names are compared byte for byte with every earlier label on the line.
        for (const Label& l : labels)
            if (l.Name == name)
                return QCoreApplication::translate("Exposition", "ラベル %1 が重複しています").arg(Quoted(name));
        if (labels.size() >= size_t(kMaxLabels)) return QCoreApplication::translate("Exposition", "ラベルが多すぎます");
        labels.push_back({name, value});
        c.SkipBlanks();
        if (c.Peek() == ',') {
            c.Advance();
            continue;
        }
        if (c.Peek() == '}') {
            c.Advance();
            return std::nullopt;
        }
        return QCoreApplication::translate("Exposition", "ラベルの後に \",\" か \"}\" がありません");
    }
}

std::optional<QString> ParseLine(QByteArrayView line, std::vector<Label>& labels, std::string& scratch,
                                 const std::function<void(const Sample&)>& take) {
    Cursor c(line);
    c.SkipBlanks();
    if (c.AtEnd()) return std::nullopt;
    if (c.Peek() == '#') return CheckComment(c);
    Sample s;
    s.Name = c.Name(true);
    if (s.Name.isEmpty())
        return QCoreApplication::translate("Exposition", "メトリクス名で始まりません: %1").arg(Quoted(c.Rest()));
    // Cleared for each line, so views from the previous sample must not be kept past its callback.
    labels.clear();
    scratch.clear();
    scratch.reserve(size_t(line.size()));
    // A blank is needed before the value, after the name or after the labels: "foo 1" and
    // "foo{a="b"} 1" pass, "foo{a="b"}1" does not; "foo {a="b"} 1" still reads the labels.
    bool blank = c.SkipBlanks();
    if (c.Peek() == '{') {
        if (std::optional<QString> problem = ReadLabels(c, labels, scratch)) return problem;
        blank = c.SkipBlanks();
    }
    // Tells "foo" (no value) apart from "foo=1" (no blank after the name).
    if (!blank) {
        if (c.AtEnd()) return QCoreApplication::translate("Exposition", "%1 に値がありません").arg(Quoted(s.Name));
        return QCoreApplication::translate("Exposition", "%1 の後に空白がありません").arg(Quoted(s.Name));
    }
    // Trailing blanks alone, as in "foo ", still count as a missing value.
    if (c.AtEnd()) return QCoreApplication::translate("Exposition", "%1 に値がありません").arg(Quoted(s.Name));
    const QByteArrayView valueText = c.Token();
    const std::optional<double> value = ParseFloat(valueText);
    if (!value) return QCoreApplication::translate("Exposition", "値 %1 は数ではありません").arg(Quoted(valueText));
    s.Value = *value;
    c.SkipBlanks();
    if (!c.AtEnd()) {
        const QByteArrayView stamp = c.Token();
        // The timestamp must be an integer: "foo 1 2.5" is refused.
        s.TimestampMs = ParseInt64(stamp);
        if (!s.TimestampMs)
            return QCoreApplication::translate("Exposition", "時刻 %1 は整数ではありません").arg(Quoted(stamp));
        c.SkipBlanks();
        if (!c.AtEnd()) return QCoreApplication::translate("Exposition", "時刻の後に余分な文字があります");
    }
    s.Labels = std::span<const Label>(labels.data(), labels.size());
    take(s);
    return std::nullopt;
}

}  // namespace

QByteArrayView Sample::LabelValue(QByteArrayView name) const {
    // A linear search; a label that is missing and a label with an empty value both give an empty
    // view.
    for (const Label& l : Labels)
        if (l.Name == name) return l.Value;
    return {};
}

std::optional<ParseError> Parse(QByteArrayView text, const std::function<void(const Sample&)>& take) {
    std::vector<Label> labels;
    labels.reserve(8);
    std::string scratch;
    int64_t number = 0;
    qsizetype start = 0;
    // Lines are counted from 1. The last line ends at the end of the text when it has no '\n', and
    // a text ending in '\n' yields no extra empty line, since the loop stops when start reaches
    // the size.
    while (start < text.size()) {
        const void* newline = std::memchr(text.data() + start, '\n', size_t(text.size() - start));
        const qsizetype end = newline ? static_cast<const char*>(newline) - text.data() : text.size();
        QByteArrayView line = text.sliced(start, end - start);
        start = end + 1;
        ++number;
        if (line.endsWith('\r')) line.chop(1);
        if (std::optional<QString> problem = ParseLine(line, labels, scratch, take))
            return ParseError{number, *problem};
    }
    return std::nullopt;
}

std::optional<double> ParseFloat(QByteArrayView t) {
    bool negative = false;
    bool sign = false;
    // The sign is taken off first because from_chars does not accept '+'. "+Inf" and "-inf" pass,
    // but a signed NaN is refused.
    if (!t.isEmpty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        sign = true;
        t = t.sliced(1);
    }
    constexpr double inf = std::numeric_limits<double>::infinity();
    if (EqualsWord(t, "inf") || EqualsWord(t, "infinity")) return negative ? -inf : inf;
    if (EqualsWord(t, "nan")) return sign ? std::nullopt : std::optional<double>(std::nan(""));
    // What remains must start with a digit or '.', which refuses a second sign, a leading blank or
    // "e5".
    if (t.isEmpty() || !(IsDigit(t[0]) || t[0] == '.')) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    if (end != t.data() + t.size()) return std::nullopt;
    // Out of range with a negative exponent is underflow: "1e-400" gives 0 and "-1e-400" gives -0.
    // "1e400" has no '-' after its 'e' and is refused.
    if (ec == std::errc::result_out_of_range) {
        // Too small to hold is zero; too large is refused.
        const qsizetype e = std::max(t.indexOf('e'), t.indexOf('E'));
        if (e < 0 || e + 1 >= t.size() || t[e + 1] != '-') return std::nullopt;
        value = 0;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace Exposition
