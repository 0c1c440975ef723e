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

bool IsAscii(QStringView s) {
    for (QChar c : s)
        if (c.unicode() >= 0x80) return false;
    return true;
}

QStringView Unquoted(QStringView v) {
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.sliced(1, v.size() - 2);
    return v;
}

// ICU's windows-31j table is IBM's: it trades the control codes 0x1A, 0x1C and
// 0x7F among themselves. Windows maps them to themselves, and so do we.
bool HasIbmControls(QStringView text) {
    for (QChar c : text)
        if (c.unicode() == 0x1A || c.unicode() == 0x1C || c.unicode() == 0x7F) return true;
    return false;
}

void MapIbmControls(QString& text, bool decoded) {
    // ICU decodes 0x1A as U+001C, 0x1C as U+007F and 0x7F as U+001A.
    const char16_t from[3] = {0x1C, 0x7F, 0x1A}, to[3] = {0x1A, 0x1C, 0x7F};
    for (QChar& c : text)
        for (int i = 0; i < 3; ++i)
            if (c.unicode() == (decoded ? from[i] : to[i])) {
                c = QChar(decoded ? to[i] : from[i]);
                break;
            }
}

QString DecodeUtf8(QByteArrayView bytes) {
    // The file's own byte order mark is already skipped; a U+FEFF inside a line is text.
    thread_local QStringDecoder decoder(QStringConverter::Utf8,
                                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QString DecodeCp932(QByteArrayView bytes) {
    // Stateless: a lead byte cut off at a line's end must not spill into the next line.
    thread_local QStringDecoder decoder(kCp932, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (HasIbmControls(text)) MapIbmControls(text, true);
    return text;
}

// Empty optional when the code page cannot hold the text exactly (a missing
// character, or one it would only approximate).
std::optional<QByteArray> EncodeCp932(const QString& text) {
    QStringEncoder encoder(kCp932, QStringEncoder::Flag::Stateless);
    QString ibm = text;
    if (HasIbmControls(ibm)) MapIbmControls(ibm, false);
    QByteArray out = encoder.encode(ibm);
    if (encoder.hasError() || DecodeCp932(out) != text) return std::nullopt;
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

QString Document::Decode(qsizetype begin, qsizetype end) const {
    QByteArrayView v(bytes_.constData() + begin, end - begin);
    return encoding_ == Encoding::Utf8 ? DecodeUtf8(v) : DecodeCp932(v);
}

Document::Scan Document::ScanLine(const Line& line) const {
    Scan s;
    const char* d = bytes_.constData();
    qsizetype b = line.begin, e = line.end;
    while (b < e && IsBlank(d[b])) ++b;
    if (b == e) {
        s.kind = Kind::Blank;
        return s;
    }
    if (d[b] == ';') {
        s.kind = Kind::Comment;
        return s;
    }
    // Blanks, '[' at a line start and '=' are never part of a multi-byte
    // character in UTF-8 or CP932, so the bytes can be scanned for them. A ']'
    // can be the second byte of a CP932 character; such headers are decoded.
    if (d[b] == '[') {
        bool plain = encoding_ == Encoding::Utf8;
        for (qsizetype i = b; !plain && i < e && static_cast<unsigned char>(d[i]) < 0x80; ++i) plain = i + 1 == e;
        if (plain) {
            const char* close = static_cast<const char*>(::memrchr(d + b, ']', size_t(e - b)));
            if (close && close > d + b) {
                s.kind = Kind::Header;
                s.nameBegin = b + 1;
                s.nameEnd = close - d;
                while (s.nameBegin < s.nameEnd && IsBlank(d[s.nameBegin])) ++s.nameBegin;
                while (s.nameEnd > s.nameBegin && IsBlank(d[s.nameEnd - 1])) --s.nameEnd;
                return s;
            }
        } else {
            QString text = Decode(b, e);
            qsizetype close = text.lastIndexOf(u']');
            if (close > 0) {
                s.kind = Kind::Header;
                s.decodedName = Trimmed(QStringView(text).sliced(1, close - 1)).toString();
                s.decoded = true;
                return s;
            }
        }
    }
    const void* eq = std::memchr(d + b, '=', size_t(e - b));
    if (!eq) return s;  // Other: not a key
    const qsizetype eqPos = static_cast<const char*>(eq) - d;
    s.kind = Kind::Key;
    s.nameBegin = b;
    s.nameEnd = eqPos;
    while (s.nameEnd > s.nameBegin && IsBlank(d[s.nameEnd - 1])) --s.nameEnd;
    qsizetype v = eqPos + 1;
    while (v < e && IsBlank(d[v])) ++v;
    s.valueByte = v;
    return s;
}

bool Document::Matches(const Scan& scan, const Name& name) const {
    if (scan.decoded) return SameName(scan.decodedName, name.text);
    if (!name.ascii) return SameName(Decode(scan.nameBegin, scan.nameEnd), name.text);
    // An ASCII name: compare the bytes; any byte above 0x7F is a character it lacks.
    if (scan.nameEnd - scan.nameBegin != name.text.size()) return false;
    const char* d = bytes_.constData() + scan.nameBegin;
    for (qsizetype i = 0; i < name.text.size(); ++i) {
        char16_t x = static_cast<unsigned char>(d[i]), y = name.text[i].unicode();
        if (x == y) continue;
        if (x >= u'A' && x <= u'Z') x += 32;
        if (y >= u'A' && y <= u'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

QString Document::ValueOf(const Line& line, const Scan& scan) const {
    return Unquoted(Trimmed(Decode(scan.valueByte, line.end))).toString();
}

qsizetype Document::FindSection(const Name& section) const {
    const char* d = bytes_.constData();
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        qsizetype b = l.begin;
        while (b < l.end && IsBlank(d[b])) ++b;
        if (b == l.end || d[b] != '[') continue;
        Scan s = ScanLine(l);
        if (s.kind == Kind::Header && Matches(s, section)) return qsizetype(i);
    }
    return -1;
}

std::optional<QString> Document::Find(const QString& section, const QString& key) const {
    const QStringView sectionName = Trimmed(section), keyName = Trimmed(key);
    qsizetype s = FindSection({sectionName, IsAscii(sectionName)});
    if (s < 0) return std::nullopt;
    const Name want{keyName, IsAscii(keyName)};
    for (size_t i = size_t(s) + 1; i < lines_.size(); ++i) {
        Scan scan = ScanLine(lines_[i]);
        if (scan.kind == Kind::Header) break;
        if (scan.kind == Kind::Key && Matches(scan, want)) return ValueOf(lines_[i], scan);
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
        Scan s = ScanLine(l);
        if (s.kind == Kind::Header) names.append(s.decoded ? s.decodedName : Decode(s.nameBegin, s.nameEnd));
    }
    return names;
}

QByteArray Document::Encode(const QString& text) const {
    if (encoding_ == Encoding::Utf8) return text.toUtf8();
    return EncodeCp932(text).value_or(QByteArray());
}

QByteArray Document::LineEnd(size_t near) const {
    // New lines follow the line ends around them; a new file gets Unix ones.
    for (size_t i = near + 1; i-- > 0;)
        if (i < lines_.size() && lines_[i].next > lines_[i].end)
            return bytes_.mid(lines_[i].end, lines_[i].next - lines_[i].end);
    for (size_t i = near + 1; i < lines_.size(); ++i)
        if (lines_[i].next > lines_[i].end) return bytes_.mid(lines_[i].end, lines_[i].next - lines_[i].end);
    return QByteArrayLiteral("\n");
}

QByteArray Document::WithValue(const QString& section, const QString& key, const QString& value) const {
    if (encoding_ == Encoding::Cp932 && (!EncodeCp932(section) || !EncodeCp932(key) || !EncodeCp932(value))) {
        // The code page cannot hold the new text: keep the whole file readable by
        // turning it into UTF-8 rather than writing a value that reads back wrong.
        return Utf8Copy().Edit(section, key, value);
    }
    if (encoding_ == Encoding::Cp932) {
        // CP932 bytes can happen to form valid UTF-8, and the file would then
        // read back as UTF-8 with other text. Write such a file as UTF-8 outright.
        QByteArray out = Edit(section, key, value);
        if (!IsValidUtf8(out.constData(), out.size())) return out;
        return Utf8Copy().WithValue(section, key, value);
    }
    return Edit(section, key, value);
}

Document Document::Utf8Copy() const {
    QByteArray utf8 = bytes_.left(start_);
    utf8.reserve(bytes_.size() + bytes_.size() / 2);
    for (const Line& l : lines_) {
        utf8 += Decode(l.begin, l.end).toUtf8();
        utf8 += QByteArrayView(bytes_.constData() + l.end, l.next - l.end);
    }
    return Document(std::move(utf8));
}

QByteArray Document::Edit(const QString& section, const QString& key, const QString& value) const {
    const QString sectionName = Trimmed(section).toString();
    const QString keyName = Trimmed(key).toString();
    const QByteArray encodedValue = Encode(value);

    qsizetype s = FindSection({sectionName, IsAscii(sectionName)});
    if (s < 0) {
        const QByteArray eol = LineEnd(lines_.empty() ? 0 : lines_.size() - 1);
        QByteArray out = bytes_;
        if (!lines_.empty() && lines_.back().next == lines_.back().end) out += eol;
        out += '[' + Encode(sectionName) + ']' + eol + Encode(keyName) + '=' + encodedValue + eol;
        return out;
    }

    const Name want{keyName, IsAscii(keyName)};
    size_t last = size_t(s);  // the line a new key goes after
    for (size_t i = size_t(s) + 1; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        Scan p = ScanLine(l);
        if (p.kind == Kind::Header) break;
        if (p.kind != Kind::Key) continue;
        if (Matches(p, want)) {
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
    const QByteArray eol = LineEnd(last);
    QByteArray out;
    out.reserve(bytes_.size() + keyName.size() + encodedValue.size() + 4);
    out.append(bytes_.constData(), after.next);
    if (after.next == after.end) out += eol;
    out += Encode(keyName) + '=' + encodedValue + eol;
    out.append(bytes_.constData() + after.next, bytes_.size() - after.next);
    return out;
}

}  // namespace IniEngine
