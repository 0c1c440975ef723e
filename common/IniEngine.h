#pragma once
// The profile file engine behind mIniFile: parsing of the bytes of one file,
// lookups, and the in-place edit that a write makes. Pure functions on bytes,
// so they can be tested and fuzzed without touching the disk; the file side
// (reading, locking, atomic replacement, the cache) sits below them.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace IniEngine {

enum class Encoding { Utf8, Cp932 };

// Values arrive cut to this many bytes, as the fixed read buffer of the
// profile functions delivered them.
constexpr qsizetype kMaxValueBytes = 1023;

// One file's bytes split into lines, with an index of its sections (built with
// the document) and of the keys of each section (built on the first lookup in
// it). Names and values are decoded only as a lookup needs them.
//
// SetValue edits the document in place; the bytes that follow are exactly what
// writing that one value into the file and reading the file afresh would give,
// so any number of writes can be applied to one document and saved at once.
// Not thread-safe: even lookups fill the key index.
class Document {
public:
    explicit Document(QByteArray bytes = QByteArray());
    Document(const Document& other);
    Document& operator=(const Document& other);
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    // The file's bytes as the writes so far have left them.
    const QByteArray& Bytes();
    Encoding FileEncoding() const { return encoding_; }

    // The value of key in section (first section, first key), trimmed and
    // without enclosing quotes, not yet cut; empty optional when absent.
    std::optional<QString> Find(const QString& section, const QString& key) const;
    // The same lookup line by line, without the index: what the index must agree with.
    std::optional<QString> FindByScan(const QString& section, const QString& key) const;
    // Section names in file order, duplicates included.
    QStringList SectionNames() const;
    // Whether key in section reads as value already (see AsRead).
    bool Holds(const QString& section, const QString& key, const QString& value) const;
    // Writes key=value into section: the value replaced in place, or a new key
    // after the last key of its section, or a new section at the end of the
    // file. Every other byte stays as it was. A value the file's encoding
    // cannot hold turns the file into UTF-8. A key that reads as value already
    // keeps its bytes, even where reading them lost something.
    void SetValue(const QString& section, const QString& key, const QString& value);
    // The bytes of the file after SetValue, leaving this document as it is.
    QByteArray WithValue(const QString& section, const QString& key, const QString& value) const;

private:
    // Offsets at or above this point are into the bytes that writes added.
    static constexpr qsizetype kAdded = qsizetype(1) << 60;

    struct Line {
        qsizetype begin;  // first byte of the content
        qsizetype end;    // one past the content (the line end starts here)
        uint8_t eol;      // length of the line end: 0 (last line), 1 or 2
    };
    enum class Kind { Blank, Comment, Header, Key, Other };
    // One line as its bytes show it; names are byte ranges within the line, trimmed.
    struct Scan {
        Kind kind = Kind::Other;
        qsizetype nameOff = 0, nameLen = 0;
        qsizetype valueOff = 0;  // keys: where the value starts
        QString decodedName;     // a CP932 header whose bytes could not be trusted
        bool decoded = false;
    };
    struct Name {
        QStringView text;
        bool ascii;
    };
    // How a name in the file matches: ASCII bytes compare as bytes with any
    // name; other bytes only with a non-ASCII name, decoded; a decoded header
    // with any name, as text.
    enum class NameClass : uint8_t { AsciiBytes, OtherBytes, Text };
    // Hash of a name's text with ASCII letters folded -> the first entry with
    // that hash. Every later entry with the same hash must carry the same
    // name; when one does not, lookups fall back to scanning. Open addressing
    // in one array, so that a section of many keys indexes quickly.
    class NameIndex {
    public:
        // The entry for hash, or -1.
        int32_t Find(uint64_t hash) const;
        // Adds hash -> value unless hash is there; returns the value it holds.
        int32_t Add(uint64_t hash, int32_t value);
        void Reserve(size_t entries);
        bool collided = false;

    private:
        struct Slot {
            uint64_t hash = 0;  // 0: empty; a hash of 0 is stored as 1
            int32_t value = -1;
        };
        std::vector<Slot> slots_;
        size_t used_ = 0;
    };
    // A section: its header line and the lines up to the next header. The
    // lines before the first header form a block of their own, without header.
    struct Block {
        qsizetype first = 0, count = 0;  // its range in lines_, until an insertion gives it lines of its own
        std::vector<Line> own;
        bool detached = false;
        mutable std::unique_ptr<NameIndex> keys;
        mutable qsizetype lastKey = -1;  // position of its last key line, 0 when none; -1 not yet known

        Block() = default;
        Block(const Block& other);
        Block& operator=(const Block& other);
        Block(Block&&) noexcept = default;
        Block& operator=(Block&&) noexcept = default;
        qsizetype Size() const { return detached ? qsizetype(own.size()) : count; }
    };

    const char* Ptr(qsizetype offset) const;
    const Line& LineAt(const std::vector<Line>& all, const Block& b, qsizetype pos) const {
        return b.detached ? b.own[size_t(pos)] : all[size_t(b.first + pos)];
    }
    const Line& LineAt(const Block& b, qsizetype pos) const { return LineAt(lines_, b, pos); }
    Line& MutableLine(Block& b, qsizetype pos) {
        return b.detached ? b.own[size_t(pos)] : lines_[size_t(b.first + pos)];
    }
    QString Decode(const Line& line, qsizetype off, qsizetype len) const;
    Scan ScanLine(const Line& line) const;
    bool Matches(const Line& line, const Scan& scan, const Name& name) const;
    uint64_t HashOf(const Line& line, const Scan& scan, NameClass& cls) const;
    bool SameName(const Line& a, const Scan& sa, const Line& b, const Scan& sb) const;
    // Adds the name of line at pos to the index, or notes a clash with the
    // entry that has its hash; firstLine gives the line of an entry.
    template <class FirstLine>
    void AddToIndex(NameIndex& index, const Line& line, const Scan& scan, int32_t pos, FirstLine firstLine) const;
    QString ValueOf(const Line& line, const Scan& scan) const;
    void IndexSection(int32_t block, const Scan& header);
    const NameIndex& KeysOf(const Block& b) const;
    qsizetype LastKeyOf(const Block& b) const;
    int32_t FindBlock(const Name& section) const;
    qsizetype FindKey(const Block& b, const Name& key) const;
    // Line ends for a new line placed after the line at pos of block b.
    QByteArray LineEndAfter(int32_t block, qsizetype pos) const;
    std::pair<int32_t, qsizetype> FinalLine() const;
    QByteArray Encode(const QString& text) const;
    bool InvalidUtf8(const QByteArray& content) const;
    qsizetype InvalidUtf8Lines() const;
    qsizetype AddBytes(const QByteArray& content, QByteArrayView eol);
    // The edit of SetValue in this document's own encoding; returns false,
    // and leaves the document alone, when a CP932 file would come out as
    // valid UTF-8 (it must then be turned into UTF-8 first).
    bool Edit(const QString& section, const QString& key, const QString& value);
    void GiveLineEnd(int32_t block, qsizetype pos, const QByteArray& eol);
    // Turns the whole document into UTF-8, line ends kept.
    void ConvertToUtf8();

    QByteArray bytes_;
    QByteArray added_;  // content written since the bytes were read
    Encoding encoding_ = Encoding::Utf8;
    qsizetype start_ = 0;  // past a UTF-8 byte order mark
    std::vector<Line> lines_;
    std::vector<Block> blocks_;
    NameIndex sections_;
    mutable qsizetype invalidUtf8Lines_ = -1;  // CP932 files: lines that are not valid UTF-8
    bool dirty_ = false;                       // bytes_ lags behind the lines
};

// True when the bytes are valid UTF-8 (a byte order mark is fine).
bool IsValidUtf8(const char* data, qsizetype size);
// Cuts text so that it takes at most maxBytes in the given encoding, never
// in the middle of a character.
QString CutToBytes(const QString& text, Encoding encoding, qsizetype maxBytes);
// A value found in a file of that encoding as a read delivers it: up to its
// first NUL and at most kMaxValueBytes long.
QString AsRead(QString value, Encoding encoding);
// The integer read of the profile functions: blanks, optional sign, decimal
// digits up to the first other character; no digits gives 0; wraps at 32 bits.
int32_t ParseLeadingInt(const QString& text);

// Whether a name or value can be written without breaking the file's lines.
bool IsWritableName(const QString& name, bool isSection);
bool IsWritableValue(const QString& value);

}  // namespace IniEngine
