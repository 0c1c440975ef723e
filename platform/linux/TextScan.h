#pragma once
// Allocation-free walking over the text of /proc files: they are read at
// every tick of the bar, so their parsing must cost next to nothing.

#include <QByteArrayView>
#include <cstdint>
#include <cstring>
#include <optional>

namespace textscan {

// Calls f(line) for every line, without its '\n'.
template <class F>
void ForEachLine(QByteArrayView text, F&& f) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!lineEnd) lineEnd = end;
        f(QByteArrayView(p, lineEnd - p));
        p = lineEnd + 1;
    }
}

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next blank-separated field from pos on; empty at the end of the line.
inline QByteArrayView NextField(QByteArrayView line, qsizetype& pos) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    const qsizetype start = pos;
    while (pos < line.size() && !IsBlank(line[pos])) ++pos;
    return line.sliced(start, pos - start);
}

inline QByteArrayView Trimmed(QByteArrayView text) {
    qsizetype b = 0, e = text.size();
    const auto space = [](char c) { return IsBlank(c) || c == '\r' || c == '\n'; };
    while (b < e && space(text[b])) ++b;
    while (e > b && space(text[e - 1])) --e;
    return text.sliced(b, e - b);
}

// Leading decimal digits after blanks; nullopt without any. Saturates.
inline std::optional<uint64_t> LeadingNumber(QByteArrayView text) {
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const uint64_t digit = uint64_t(text[i] - '0');
        if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

// A field that is all decimal digits; nullopt for anything else. Saturates.
inline std::optional<uint64_t> WholeNumber(QByteArrayView field) {
    if (field.isEmpty()) return std::nullopt;
    uint64_t value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') return std::nullopt;
        const uint64_t digit = uint64_t(c - '0');
        value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
    }
    return value;
}

// The next blank-separated field from pos on as a whole number, in one pass;
// nullopt at the end of the line or for a field that is not all digits.
// Saturates.
inline std::optional<uint64_t> NextWholeNumber(QByteArrayView line, qsizetype& pos) {
    const char* const data = line.data();
    const qsizetype size = line.size();
    while (pos < size && IsBlank(data[pos])) ++pos;
    if (pos == size) return std::nullopt;
    uint64_t value = 0;
    for (; pos < size && !IsBlank(data[pos]); ++pos) {
        const char c = data[pos];
        if (c < '0' || c > '9') return std::nullopt;
        const uint64_t digit = uint64_t(c - '0');
        value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
    }
    return value;
}

}  // namespace textscan
