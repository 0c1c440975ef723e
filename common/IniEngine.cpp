#include "common/IniEngine.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>
#include <utility>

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
bool SameText(QStringView a, QStringView b) {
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

// The decoders are plain statics, not thread-locals: the programs read and write
// on one thread, and a save made by an exit hook must still find them (objects of
// a thread are gone before the process's own statics are).
QString DecodeUtf8(QByteArrayView bytes) {
    // The file's own byte order mark is already skipped; a U+FEFF inside a line is text.
    static QStringDecoder decoder(QStringConverter::Utf8,
                                  QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QString DecodeCp932(QByteArrayView bytes) {
    // Stateless: a lead byte cut off at a line's end must not spill into the next line.
    static QStringDecoder decoder(kCp932, QStringDecoder::Flag::Stateless);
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

// FNV-1a over the UTF-16 units of a name, ASCII letters folded, so that names
// that match hash alike. Names of ASCII bytes hash straight from the bytes.
constexpr uint64_t kFnvBasis = 14695981039346656037ULL;
constexpr uint64_t kFnvPrime = 1099511628211ULL;

uint64_t HashFolded(QStringView s) {
    uint64_t h = kFnvBasis;
    for (QChar c : s) {
        char16_t x = c.unicode();
        if (x >= u'A' && x <= u'Z') x += 32;
        h = (h ^ x) * kFnvPrime;
    }
    return h;
}

uint64_t HashFoldedBytes(const char* p, qsizetype n) {
    uint64_t h = kFnvBasis;
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = static_cast<unsigned char>(p[i]);
        if (x >= u'A' && x <= u'Z') x += 32;
        h = (h ^ x) * kFnvPrime;
    }
    return h;
}

bool AsciiBytes(const char* p, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
    return true;
}

bool SameFoldedBytes(const char* a, const char* b, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

// The first '\r' or '\n' at or after i, or n; eight bytes at a time.
qsizetype FindLineBreak(const char* d, qsizetype i, qsizetype n) {
    constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    constexpr uint64_t lf = 0x0A0A0A0A0A0A0A0AULL, cr = 0x0D0D0D0D0D0D0D0DULL;
    while (i + 8 <= n) {
        uint64_t w;
        std::memcpy(&w, d + i, 8);
        const uint64_t a = w ^ lf, b = w ^ cr;
        if (((a - ones) & ~a & highs) | ((b - ones) & ~b & highs)) break;
        i += 8;
    }
    while (i < n && d[i] != '\n' && d[i] != '\r') ++i;
    return i;
}

}  // namespace

bool IsValidUtf8(const char* data, qsizetype size) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    qsizetype i = 0;
    while (i < size) {
        // Runs of ASCII go thirty-two bytes at a time, then eight.
        while (i + 32 <= size) {
            uint64_t w[4];
            std::memcpy(w, p + i, 32);
            if ((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ULL) break;
            i += 32;
        }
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

QString AsRead(QString value, Encoding encoding) {
    const qsizetype nul = value.indexOf(QChar(u'\0'));
    if (nul >= 0) value.truncate(nul);
    return CutToBytes(value, encoding, kMaxValueBytes);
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

// ---- Document -----------------------------------------------------------------

Document::Block::Block(const Block& other)
    : first(other.first),
      count(other.count),
      own(other.own),
      detached(other.detached),
      keys(other.keys ? std::make_unique<NameIndex>(*other.keys) : nullptr),
      lastKey(other.lastKey) {}

Document::Block& Document::Block::operator=(const Block& other) {
    if (this != &other) *this = Block(other);
    return *this;
}

Document::Document(const Document&) = default;
Document& Document::operator=(const Document&) = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Document::Document(QByteArray bytes) : bytes_(std::move(bytes)) {
    const char* d = bytes_.constData();
    const qsizetype n = bytes_.size();
    if (n >= 3 && std::memcmp(d, "\xEF\xBB\xBF", 3) == 0) start_ = 3;
    encoding_ = IsValidUtf8(d + start_, n - start_) ? Encoding::Utf8 : Encoding::Cp932;
    blocks_.emplace_back();  // the lines before the first header
    qsizetype i = start_;
    while (i < n) {
        const qsizetype b = i;
        i = FindLineBreak(d, i, n);
        const qsizetype e = i;
        if (i < n) {
            if (d[i] == '\r' && i + 1 < n && d[i + 1] == '\n') ++i;
            ++i;
        }
        lines_.push_back({b, e, uint8_t(i - e)});
        qsizetype k = b;
        while (k < e && IsBlank(d[k])) ++k;
        if (k < e && d[k] == '[') {
            Scan s = ScanLine(lines_.back());
            if (s.kind == Kind::Header) {
                Block block;
                block.first = qsizetype(lines_.size()) - 1;
                blocks_.push_back(std::move(block));
                IndexSection(int32_t(blocks_.size()) - 1, s);
            }
        }
        ++blocks_.back().count;
    }
}

const char* Document::Ptr(qsizetype offset) const {
    return offset >= kAdded ? added_.constData() + (offset - kAdded) : bytes_.constData() + offset;
}

QString Document::Decode(const Line& line, qsizetype off, qsizetype len) const {
    QByteArrayView v(Ptr(line.begin) + off, len);
    return encoding_ == Encoding::Utf8 ? DecodeUtf8(v) : DecodeCp932(v);
}

Document::Scan Document::ScanLine(const Line& line) const {
    Scan s;
    const char* d = Ptr(line.begin);
    const qsizetype e = line.end - line.begin;
    qsizetype b = 0;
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
        const bool plain = encoding_ == Encoding::Utf8 || AsciiBytes(d + b, e - b);
        if (plain) {
            const char* close = static_cast<const char*>(::memrchr(d + b, ']', size_t(e - b)));
            if (close && close > d + b) {
                s.kind = Kind::Header;
                qsizetype nb = b + 1, ne = close - d;
                while (nb < ne && IsBlank(d[nb])) ++nb;
                while (ne > nb && IsBlank(d[ne - 1])) --ne;
                s.nameOff = nb;
                s.nameLen = ne - nb;
                return s;
            }
        } else {
            QString text = Decode(line, b, e - b);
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
    qsizetype ne = eqPos;
    while (ne > b && IsBlank(d[ne - 1])) --ne;
    s.nameOff = b;
    s.nameLen = ne - b;
    qsizetype v = eqPos + 1;
    while (v < e && IsBlank(d[v])) ++v;
    s.valueOff = v;
    return s;
}

bool Document::Matches(const Line& line, const Scan& scan, const Name& name) const {
    if (scan.decoded) return SameText(scan.decodedName, name.text);
    if (!name.ascii) return SameText(Decode(line, scan.nameOff, scan.nameLen), name.text);
    // An ASCII name: compare the bytes; any byte above 0x7F is a character it lacks.
    if (scan.nameLen != name.text.size()) return false;
    const char* d = Ptr(line.begin) + scan.nameOff;
    for (qsizetype i = 0; i < name.text.size(); ++i) {
        char16_t x = static_cast<unsigned char>(d[i]), y = name.text[i].unicode();
        if (x == y) continue;
        if (x >= u'A' && x <= u'Z') x += 32;
        if (y >= u'A' && y <= u'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

uint64_t Document::HashOf(const Line& line, const Scan& scan, NameClass& cls) const {
    if (scan.decoded) {
        cls = NameClass::Text;
        return HashFolded(scan.decodedName);
    }
    const char* p = Ptr(line.begin) + scan.nameOff;
    if (AsciiBytes(p, scan.nameLen)) {
        cls = NameClass::AsciiBytes;
        return HashFoldedBytes(p, scan.nameLen);
    }
    cls = NameClass::OtherBytes;
    return HashFolded(Decode(line, scan.nameOff, scan.nameLen));
}

bool Document::SameName(const Line& a, const Scan& sa, const Line& b, const Scan& sb) const {
    NameClass ca, cb;
    HashOf(a, sa, ca);
    HashOf(b, sb, cb);
    if (ca != cb) return false;
    switch (ca) {
        case NameClass::Text:
            return SameText(sa.decodedName, sb.decodedName);
        case NameClass::AsciiBytes:
            return sa.nameLen == sb.nameLen &&
                   SameFoldedBytes(Ptr(a.begin) + sa.nameOff, Ptr(b.begin) + sb.nameOff, sa.nameLen);
        case NameClass::OtherBytes:
            return SameText(Decode(a, sa.nameOff, sa.nameLen), Decode(b, sb.nameOff, sb.nameLen));
    }
    return false;
}

int32_t Document::NameIndex::Find(uint64_t hash) const {
    if (slots_.empty()) return -1;
    if (hash == 0) hash = 1;
    const size_t mask = slots_.size() - 1;
    for (size_t i = size_t(hash * 0x9E3779B97F4A7C15ULL >> 20) & mask;; i = (i + 1) & mask) {
        if (slots_[i].hash == hash) return slots_[i].value;
        if (slots_[i].hash == 0) return -1;
    }
}

void Document::NameIndex::Reserve(size_t entries) {
    size_t size = 16;
    while (size < entries * 2) size *= 2;
    if (size <= slots_.size()) return;
    std::vector<Slot> old(size);
    old.swap(slots_);
    used_ = 0;
    for (const Slot& slot : old)
        if (slot.hash) Add(slot.hash, slot.value);
}

int32_t Document::NameIndex::Add(uint64_t hash, int32_t value) {
    if ((used_ + 1) * 2 > slots_.size()) Reserve(used_ + 1);
    if (hash == 0) hash = 1;
    const size_t mask = slots_.size() - 1;
    for (size_t i = size_t(hash * 0x9E3779B97F4A7C15ULL >> 20) & mask;; i = (i + 1) & mask) {
        if (slots_[i].hash == hash) return slots_[i].value;
        if (slots_[i].hash == 0) {
            slots_[i] = {hash, value};
            ++used_;
            return value;
        }
    }
}

template <class FirstLine>
void Document::AddToIndex(NameIndex& index, const Line& line, const Scan& scan, int32_t pos,
                          FirstLine firstLine) const {
    if (index.collided) return;
    NameClass cls;
    const int32_t first = index.Add(HashOf(line, scan, cls), pos);
    if (first == pos) return;
    // A later duplicate of the same name changes nothing: the first one wins.
    const Line& other = firstLine(first);
    if (!SameName(other, ScanLine(other), line, scan)) index.collided = true;
}

void Document::IndexSection(int32_t block, const Scan& header) {
    AddToIndex(sections_, LineAt(blocks_[size_t(block)], 0), header, block,
               [this](int32_t b) -> const Line& { return LineAt(blocks_[size_t(b)], 0); });
}

const Document::NameIndex& Document::KeysOf(const Block& b) const {
    if (!b.keys) {
        b.keys = std::make_unique<NameIndex>();
        b.lastKey = 0;
        const qsizetype size = b.Size();
        b.keys->Reserve(size_t(size));
        for (qsizetype pos = 1; pos < size; ++pos) {
            const Line& line = LineAt(b, pos);
            const Scan s = ScanLine(line);
            if (s.kind != Kind::Key) continue;
            AddToIndex(*b.keys, line, s, int32_t(pos), [this, &b](int32_t p) -> const Line& { return LineAt(b, p); });
            b.lastKey = pos;
        }
    }
    return *b.keys;
}

qsizetype Document::LastKeyOf(const Block& b) const {
    KeysOf(b);
    return b.lastKey;
}

int32_t Document::FindBlock(const Name& section) const {
    if (sections_.collided) {
        for (size_t b = 1; b < blocks_.size(); ++b) {
            const Line& header = LineAt(blocks_[b], 0);
            if (Matches(header, ScanLine(header), section)) return int32_t(b);
        }
        return -1;
    }
    const int32_t b = sections_.Find(HashFolded(section.text));
    if (b < 0) return -1;
    const Line& header = LineAt(blocks_[size_t(b)], 0);
    return Matches(header, ScanLine(header), section) ? b : -1;
}

qsizetype Document::FindKey(const Block& b, const Name& key) const {
    const NameIndex& keys = KeysOf(b);
    if (keys.collided) {
        const qsizetype size = b.Size();
        for (qsizetype pos = 1; pos < size; ++pos) {
            const Line& line = LineAt(b, pos);
            const Scan s = ScanLine(line);
            if (s.kind == Kind::Key && Matches(line, s, key)) return pos;
        }
        return -1;
    }
    const int32_t pos = keys.Find(HashFolded(key.text));
    if (pos < 0) return -1;
    const Line& line = LineAt(b, pos);
    return Matches(line, ScanLine(line), key) ? pos : -1;
}

QString Document::ValueOf(const Line& line, const Scan& scan) const {
    return Unquoted(Trimmed(Decode(line, scan.valueOff, line.end - line.begin - scan.valueOff))).toString();
}

std::optional<QString> Document::Find(const QString& section, const QString& key) const {
    const QStringView sectionName = Trimmed(section), keyName = Trimmed(key);
    const int32_t b = FindBlock({sectionName, IsAscii(sectionName)});
    if (b < 0) return std::nullopt;
    const Block& block = blocks_[size_t(b)];
    const qsizetype pos = FindKey(block, {keyName, IsAscii(keyName)});
    if (pos < 0) return std::nullopt;
    const Line& line = LineAt(block, pos);
    return ValueOf(line, ScanLine(line));
}

std::optional<QString> Document::FindByScan(const QString& section, const QString& key) const {
    const QStringView sectionName = Trimmed(section), keyName = Trimmed(key);
    const Name wantSection{sectionName, IsAscii(sectionName)}, wantKey{keyName, IsAscii(keyName)};
    bool inSection = false;
    for (const Block& b : blocks_) {
        const qsizetype size = b.Size();
        for (qsizetype pos = 0; pos < size; ++pos) {
            const Line& line = LineAt(b, pos);
            const Scan s = ScanLine(line);
            if (s.kind == Kind::Header) {
                if (inSection) return std::nullopt;
                inSection = Matches(line, s, wantSection);
            } else if (inSection && s.kind == Kind::Key && Matches(line, s, wantKey)) {
                return ValueOf(line, s);
            }
        }
    }
    return std::nullopt;
}

QStringList Document::SectionNames() const {
    QStringList names;
    names.reserve(qsizetype(blocks_.size()) - 1);
    for (size_t b = 1; b < blocks_.size(); ++b) {
        const Line& header = LineAt(blocks_[b], 0);
        const Scan s = ScanLine(header);
        names.append(s.decoded ? s.decodedName : Decode(header, s.nameOff, s.nameLen));
    }
    return names;
}

QByteArray Document::Encode(const QString& text) const {
    if (encoding_ == Encoding::Utf8) return text.toUtf8();
    return EncodeCp932(text).value_or(QByteArray());
}

bool Document::InvalidUtf8(const QByteArray& content) const {
    return !IsValidUtf8(content.constData(), content.size());
}

qsizetype Document::InvalidUtf8Lines() const {
    // Line ends are ASCII, so the file is valid UTF-8 exactly when every line is.
    if (invalidUtf8Lines_ < 0) {
        invalidUtf8Lines_ = 0;
        for (const Block& b : blocks_)
            for (qsizetype pos = 0, size = b.Size(); pos < size; ++pos) {
                const Line& l = LineAt(b, pos);
                if (!IsValidUtf8(Ptr(l.begin), l.end - l.begin)) ++invalidUtf8Lines_;
            }
    }
    return invalidUtf8Lines_;
}

qsizetype Document::AddBytes(const QByteArray& content, QByteArrayView eol) {
    const qsizetype offset = kAdded + added_.size();
    added_ += content;
    added_ += eol;
    return offset;
}

std::pair<int32_t, qsizetype> Document::FinalLine() const {
    for (size_t b = blocks_.size(); b-- > 0;)
        if (blocks_[b].Size() > 0) return {int32_t(b), blocks_[b].Size() - 1};
    return {-1, -1};
}

QByteArray Document::LineEndAfter(int32_t block, qsizetype pos) const {
    // New lines follow the line ends around them; a new file gets Unix ones.
    // Only the file's last line can lack one, so the nearest line at or
    // before pos that has one is the line itself or the one before it.
    for (int32_t b = block; b >= 0; --b) {
        const Block& blk = blocks_[size_t(b)];
        for (qsizetype p = (b == block ? pos : blk.Size() - 1); p >= 0; --p) {
            const Line& l = LineAt(blk, p);
            if (l.eol) return QByteArray(Ptr(l.end), l.eol);
        }
    }
    return QByteArrayLiteral("\n");
}

void Document::GiveLineEnd(int32_t block, qsizetype pos, const QByteArray& eol) {
    Line& l = MutableLine(blocks_[size_t(block)], pos);
    const QByteArray content(Ptr(l.begin), l.end - l.begin);
    l.begin = AddBytes(content, eol);
    l.end = l.begin + content.size();
    l.eol = uint8_t(eol.size());
}

bool Document::Edit(const QString& section, const QString& key, const QString& value) {
    const QString sectionName = Trimmed(section).toString();
    const QString keyName = Trimmed(key).toString();
    const QByteArray encodedValue = Encode(value);
    const bool cp932 = encoding_ == Encoding::Cp932;

    const int32_t b = FindBlock({sectionName, IsAscii(sectionName)});
    if (b < 0) {
        const QByteArray header = '[' + Encode(sectionName) + ']';
        const QByteArray keyLine = Encode(keyName) + '=' + encodedValue;
        qsizetype invalid = 0;
        if (cp932) {
            invalid = InvalidUtf8Lines() + InvalidUtf8(header) + InvalidUtf8(keyLine);
            if (invalid == 0) return false;
        }
        const auto [lastBlock, lastPos] = FinalLine();
        const QByteArray eol = lastBlock < 0 ? QByteArrayLiteral("\n") : LineEndAfter(lastBlock, lastPos);
        if (lastBlock >= 0 && LineAt(blocks_[size_t(lastBlock)], lastPos).eol == 0)
            GiveLineEnd(lastBlock, lastPos, eol);
        Block block;
        block.detached = true;
        const qsizetype h = AddBytes(header, eol);
        block.own.push_back({h, h + header.size(), uint8_t(eol.size())});
        const qsizetype k = AddBytes(keyLine, eol);
        block.own.push_back({k, k + keyLine.size(), uint8_t(eol.size())});
        blocks_.push_back(std::move(block));
        IndexSection(int32_t(blocks_.size()) - 1, ScanLine(blocks_.back().own.front()));
        if (cp932) invalidUtf8Lines_ = invalid;
        dirty_ = true;
        return true;
    }

    Block& block = blocks_[size_t(b)];
    const qsizetype pos = FindKey(block, {keyName, IsAscii(keyName)});
    if (pos >= 0) {
        const Line& old = LineAt(block, pos);
        const Scan s = ScanLine(old);
        const QByteArray oldContent(Ptr(old.begin), old.end - old.begin);
        QByteArray content = oldContent.left(s.valueOff);
        content += encodedValue;
        if (content == oldContent) return true;
        if (cp932) {
            const qsizetype invalid = InvalidUtf8Lines() - InvalidUtf8(oldContent) + InvalidUtf8(content);
            if (invalid == 0) return false;
            invalidUtf8Lines_ = invalid;
        }
        Line& line = MutableLine(block, pos);
        const QByteArray eol(Ptr(line.end), line.eol);  // a copy: the added bytes may move
        line.begin = AddBytes(content, eol);
        line.end = line.begin + content.size();
        dirty_ = true;
        return true;
    }

    const QByteArray keyLine = Encode(keyName) + '=' + encodedValue;
    if (cp932) {
        const qsizetype invalid = InvalidUtf8Lines() + InvalidUtf8(keyLine);
        if (invalid == 0) return false;
        invalidUtf8Lines_ = invalid;
    }
    const qsizetype last = LastKeyOf(block);  // the line a new key goes after
    const QByteArray eol = LineEndAfter(b, last);
    if (LineAt(block, last).eol == 0) GiveLineEnd(b, last, eol);
    if (!block.detached) {
        block.own.assign(lines_.begin() + block.first, lines_.begin() + block.first + block.count);
        block.detached = true;
    }
    const qsizetype k = AddBytes(keyLine, eol);
    const Line line{k, k + keyLine.size(), uint8_t(eol.size())};
    block.own.insert(block.own.begin() + last + 1, line);
    // Only lines that are no keys follow the last key, so the positions of the
    // keys already in the index stay as they are.
    AddToIndex(*block.keys, line, ScanLine(line), int32_t(last + 1),
               [this, &block](int32_t p) -> const Line& { return LineAt(block, p); });
    block.lastKey = last + 1;
    dirty_ = true;
    return true;
}

void Document::ConvertToUtf8() {
    QByteArray utf8 = bytes_.left(start_);
    utf8.reserve(bytes_.size() + added_.size() + bytes_.size() / 2);
    for (const Block& b : blocks_)
        for (qsizetype pos = 0, size = b.Size(); pos < size; ++pos) {
            const Line& l = LineAt(b, pos);
            utf8 += Decode(l, 0, l.end - l.begin).toUtf8();
            utf8 += QByteArrayView(Ptr(l.end), l.eol);
        }
    *this = Document(std::move(utf8));
}

bool Document::Holds(const QString& section, const QString& key, const QString& value) const {
    const std::optional<QString> stored = Find(section, key);
    return stored && AsRead(*stored, encoding_) == value;
}

void Document::SetValue(const QString& section, const QString& key, const QString& value) {
    // A value read and written back unchanged keeps its bytes: bytes the code
    // page has no character for, a lead byte cut off at the line's end, a value
    // past the read limit, quotes and blanks would otherwise come back altered.
    if (Holds(section, key, value)) return;
    if (encoding_ == Encoding::Cp932 && (!EncodeCp932(section) || !EncodeCp932(key) || !EncodeCp932(value))) {
        // The code page cannot hold the new text: keep the whole file readable by
        // turning it into UTF-8 rather than writing a value that reads back wrong.
        ConvertToUtf8();
    } else if (Edit(section, key, value)) {
        return;
    } else {
        // CP932 bytes can happen to form valid UTF-8, and the file would then
        // read back as UTF-8 with other text. Write such a file as UTF-8 outright.
        ConvertToUtf8();
    }
    Edit(section, key, value);
}

QByteArray Document::WithValue(const QString& section, const QString& key, const QString& value) const {
    Document copy(*this);
    copy.SetValue(section, key, value);
    return copy.Bytes();
}

const QByteArray& Document::Bytes() {
    if (!dirty_) return bytes_;
    // The written bytes become the document's own, and the lines point into
    // them. Lines that still lie side by side in one buffer go out in one piece.
    QByteArray out;
    out.reserve(bytes_.size() + added_.size());
    out.append(bytes_.constData(), start_);
    std::vector<Line> lines;
    lines.reserve(lines_.size() + 2 * blocks_.size());
    const char* run = nullptr;
    qsizetype runSize = 0;
    qsizetype at = start_;
    for (Block& b : blocks_) {
        const qsizetype first = qsizetype(lines.size());
        const qsizetype size = b.Size();
        for (qsizetype pos = 0; pos < size; ++pos) {
            const Line& l = LineAt(b, pos);
            const char* p = Ptr(l.begin);
            const qsizetype content = l.end - l.begin, n = content + l.eol;
            lines.push_back({at, at + content, l.eol});
            at += n;
            if (run && run + runSize == p) {
                runSize += n;
                continue;
            }
            if (run) out.append(run, runSize);
            run = p;
            runSize = n;
        }
        b.first = first;
        b.count = size;
        b.own = std::vector<Line>();
        b.detached = false;
    }
    if (run) out.append(run, runSize);
    lines_ = std::move(lines);
    bytes_ = std::move(out);
    added_.clear();
    dirty_ = false;
    return bytes_;
}

}  // namespace IniEngine
