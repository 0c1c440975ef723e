#include "common/IniEngine.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>

namespace IniEngine {

namespace {

// Old profile files were written in the Japanese ANSI code page.
constexpr const char* kCp932 = "windows-31j";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

QStringView Trimmed(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.sliced(b, e - b);
}

// Names match without regard to ASCII letter case, whole names only.
bool SameName(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y) continue;
        if (x >= u'A' && x <= u'Z') x += 32;
        if (y >= u'A' && y <= u'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

QStringView Unquoted(QStringView v) {
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.sliced(1, v.size() - 2);
    return v;
}

QString DecodeCp932(QByteArrayView bytes) {
    // Stateless: a lead byte cut off at a line's end must not spill into the next line.
    thread_local QStringDecoder decoder(kCp932, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

// Empty optional when the text holds a character the code page lacks.
std::optional<QByteArray> EncodeCp932(const QString& text) {
    QStringEncoder encoder(kCp932, QStringEncoder::Flag::Stateless);
    QByteArray out = encoder.encode(text);
    if (encoder.hasError()) return std::nullopt;
    return out;
}

qsizetype Cp932Width(char32_t c) {
    if (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F)) return 1;  // ASCII and half-width kana
    return 2;
}

qsizetype Utf8Width(char32_t c) {
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0x10000) return 3;
    return 4;
}

}  // namespace

bool IsValidUtf8(const char* data, qsizetype size) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    qsizetype i = 0;
    while (i < size) {
        // Runs of ASCII go eight bytes at a time.
        while (i + 8 <= size) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            if (w & 0x8080808080808080ULL) break;
            i += 8;
        }
        if (i >= size) break;
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int n;
        char32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n >= size) return false;
        for (int k = 1; k <= n; ++k) {
            unsigned char t = p[i + k];
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

QString CutToBytes(const QString& text, Encoding encoding, qsizetype maxBytes) {
    if (text.size() * 3 <= maxBytes) return text;  // no character takes more than three bytes per UTF-16 unit
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        char32_t c = text[i].unicode();
        qsizetype units = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        qsizetype w = encoding == Encoding::Utf8 ? Utf8Width(c) : Cp932Width(c);
        if (bytes + w > maxBytes) break;
        bytes += w;
        i += units;
    }
    return text.left(i);
}

int32_t ParseLeadingInt(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    uint32_t n = 0;  // unsigned, so overflow wraps as the 32-bit read did
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) n = n * 10u + uint32_t(text[i].unicode() - u'0');
    if (negative) n = 0u - n;
    return static_cast<int32_t>(n);
}

bool IsWritableValue(const QString& value) {
    for (QChar c : value)
        if (c == u'\r' || c == u'\n' || c == u'\0') return false;
    return true;
}

bool IsWritableName(const QString& name, bool isSection) {
    QStringView t = Trimmed(name);
    if (t.isEmpty() || !IsWritableValue(name)) return false;
    if (isSection) return true;
    // A key must read back as a key, not as a comment or a header, and keep its '='.
    return t.front() != u';' && t.front() != u'[' && !t.contains(u'=');
}

Document::Document(QByteArray bytes) : bytes_(std::move(bytes)) {
    const char* d = bytes_.constData();
    const qsizetype n = bytes_.size();
    if (n >= 3 && std::memcmp(d, "\xEF\xBB\xBF", 3) == 0) start_ = 3;
    encoding_ = IsValidUtf8(d + start_, n - start_) ? Encoding::Utf8 : Encoding::Cp932;
    if (start_ && encoding_ == Encoding::Cp932) start_ = 0;
    qsizetype i = start_;
    while (i < n) {
        qsizetype b = i;
        while (i < n && d[i] != '\n' && d[i] != '\r') ++i;
        qsizetype e = i;
        if (i < n) {
            if (d[i] == '\r' && i + 1 < n && d[i + 1] == '\n') ++i;
            ++i;
        }
        lines_.push_back({b, e, i});
    }
}

QString Document::Decode(const Line& line) const {
    QByteArrayView v(bytes_.constData() + line.begin, line.end - line.begin);
    return encoding_ == Encoding::Utf8 ? QString::fromUtf8(v) : DecodeCp932(v);
}

Document::Parsed Document::Classify(const Line& line, bool wantValue, QString* value) const {
    Parsed p;
    const char* d = bytes_.constData();
    qsizetype b = line.begin;
    while (b < line.end && IsBlank(d[b])) ++b;
    if (b == line.end) {
        p.kind = Kind::Blank;
        return p;
    }
    if (d[b] == ';') {
        p.kind = Kind::Comment;
        return p;
    }
    // Structural bytes ('[', '=', blanks) never occur inside a multi-byte
    // character at a line start or as '=' in either encoding, so the bytes can be
    // scanned; names are compared as decoded text.
    if (d[b] == '[') {
        QString text = Decode({b, line.end, line.end});
        qsizetype close = text.lastIndexOf(u']');
        if (close > 0) {
            p.kind = Kind::Header;
            p.name = Trimmed(QStringView(text).sliced(1, close - 1)).toString();
            return p;
        }
    }
    const void* eq = std::memchr(d + b, '=', size_t(line.end - b));
    if (!eq) return p;  // Other
    qsizetype eqPos = static_cast<const char*>(eq) - d;
    p.kind = Kind::Key;
    p.name = Trimmed(Decode({b, eqPos, eqPos})).toString();
    qsizetype v = eqPos + 1;
    while (v < line.end && IsBlank(d[v])) ++v;
    p.valueByte = v;
    if (wantValue && value) *value = Unquoted(Trimmed(Decode({v, line.end, line.end}))).toString();
    return p;
}

qsizetype Document::FindSection(const QString& section) const {
    QStringView want = Trimmed(section);
    const char* d = bytes_.constData();
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        qsizetype b = l.begin;
        while (b < l.end && IsBlank(d[b])) ++b;
        if (b == l.end || d[b] != '[') continue;
        Parsed p = Classify(l, false, nullptr);
        if (p.kind == Kind::Header && SameName(p.name, want)) return qsizetype(i);
    }
    return -1;
}

std::optional<QString> Document::Find(const QString& section, const QString& key) const {
    qsizetype s = FindSection(section);
    if (s < 0) return std::nullopt;
    QStringView want = Trimmed(key);
    for (size_t i = size_t(s) + 1; i < lines_.size(); ++i) {
        QString value;
        Parsed p = Classify(lines_[i], true, &value);
        if (p.kind == Kind::Header) break;
        if (p.kind == Kind::Key && SameName(p.name, want)) return value;
    }
    return std::nullopt;
}

QStringList Document::SectionNames() const {
    QStringList names;
    const char* d = bytes_.constData();
    for (const Line& l : lines_) {
        qsizetype b = l.begin;
        while (b < l.end && IsBlank(d[b])) ++b;
        if (b == l.end || d[b] != '[') continue;
        Parsed p = Classify(l, false, nullptr);
        if (p.kind == Kind::Header) names.append(p.name);
    }
    return names;
}

QByteArray Document::Encode(const QString& text) const {
    if (encoding_ == Encoding::Utf8) return text.toUtf8();
    return EncodeCp932(text).value_or(QByteArray());
}

QByteArray Document::LineEnd() const {
    // New lines follow the file's own line ends; a new file gets Unix ones.
    for (const Line& l : lines_)
        if (l.next > l.end) return bytes_.mid(l.end, l.next - l.end);
    return QByteArrayLiteral("\n");
}

QByteArray Document::WithValue(const QString& section, const QString& key, const QString& value) const {
    if (encoding_ == Encoding::Cp932 && (!EncodeCp932(section) || !EncodeCp932(key) || !EncodeCp932(value))) {
        // The code page cannot hold the new text: keep the whole file readable by
        // turning it into UTF-8 rather than writing a value that reads back wrong.
        QByteArray utf8;
        utf8.reserve(bytes_.size() + bytes_.size() / 2);
        for (const Line& l : lines_) {
            utf8 += Decode(l).toUtf8();
            utf8 += QByteArrayView(bytes_.constData() + l.end, l.next - l.end);
        }
        return Document(std::move(utf8)).WithValue(section, key, value);
    }

    const QString sectionName = Trimmed(section).toString();
    const QString keyName = Trimmed(key).toString();
    const QByteArray encodedValue = Encode(value);
    const QByteArray eol = LineEnd();

    qsizetype s = FindSection(sectionName);
    if (s < 0) {
        QByteArray out = bytes_;
        if (!lines_.empty() && lines_.back().next == lines_.back().end) out += eol;
        out += '[' + Encode(sectionName) + ']' + eol + Encode(keyName) + '=' + encodedValue + eol;
        return out;
    }

    size_t last = size_t(s);  // the line a new key goes after
    for (size_t i = size_t(s) + 1; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        Parsed p = Classify(l, false, nullptr);
        if (p.kind == Kind::Header) break;
        if (p.kind != Kind::Key) continue;
        if (SameName(p.name, keyName)) {
            QByteArray out;
            out.reserve(bytes_.size() + encodedValue.size());
            out.append(bytes_.constData(), p.valueByte);
            out += encodedValue;
            out.append(bytes_.constData() + l.end, bytes_.size() - l.end);
            return out;
        }
        last = i;
    }
    const Line& after = lines_[last];
    QByteArray out;
    out.reserve(bytes_.size() + keyName.size() + encodedValue.size() + 4);
    out.append(bytes_.constData(), after.next);
    if (after.next == after.end) out += eol;
    out += Encode(keyName) + '=' + encodedValue + eol;
    out.append(bytes_.constData() + after.next, bytes_.size() - after.next);
    return out;
}

}  // namespace IniEngine
