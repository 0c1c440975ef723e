#pragma once
// The profile file engine behind mIniFile: parsing of the bytes of one file,
// lookups, and the in-place edit that a write makes. Pure functions on bytes,
// so they can be tested and fuzzed without touching the disk; the file side
// (reading, locking, atomic replacement) sits below them.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace IniEngine {

enum class Encoding { Utf8, Cp932 };

// Values arrive cut to this many bytes, as the fixed read buffer of the
// profile functions delivered them.
constexpr qsizetype kMaxValueBytes = 1023;

// One file's bytes split into lines. Nothing is decoded up front: lines are
// decoded one at a time as a lookup needs them.
class Document {
public:
    explicit Document(QByteArray bytes);

    const QByteArray& Bytes() const { return bytes_; }
    Encoding FileEncoding() const { return encoding_; }

    // The value of key in section (first section, first key), trimmed and
    // without enclosing quotes, not yet cut; empty optional when absent.
    std::optional<QString> Find(const QString& section, const QString& key) const;
    // Section names in file order, duplicates included.
    QStringList SectionNames() const;
    // The bytes of the file after writing key=value into section: the value
    // replaced in place, or a new key at the end of its section, or a new
    // section at the end of the file. Every other byte stays as it was.
    // A value the file's encoding cannot hold turns the file into UTF-8.
    QByteArray WithValue(const QString& section, const QString& key, const QString& value) const;

private:
    struct Line {
        qsizetype begin;  // first byte of the content
        qsizetype end;    // one past the content (the line end starts here)
        qsizetype next;   // one past the line end
    };
    enum class Kind { Blank, Comment, Header, Key, Other };
    // One line as its bytes show it; names are byte ranges, trimmed.
    struct Scan {
        Kind kind = Kind::Other;
        qsizetype nameBegin = 0, nameEnd = 0;
        qsizetype valueByte = 0;  // keys: where the value starts
        QString decodedName;      // a CP932 header whose bytes could not be trusted
        bool decoded = false;
    };
    struct Name {
        QStringView text;
        bool ascii;
    };

    QString Decode(qsizetype begin, qsizetype end) const;
    Scan ScanLine(const Line& line) const;
    bool Matches(const Scan& scan, const Name& name) const;
    QString ValueOf(const Line& line, const Scan& scan) const;
    // Index of the first header line whose name matches, or -1.
    qsizetype FindSection(const Name& section) const;
    QByteArray Encode(const QString& text) const;
    QByteArray LineEnd(size_t near) const;
    QByteArray Edit(const QString& section, const QString& key, const QString& value) const;
    // The same text as UTF-8, line ends kept.
    Document Utf8Copy() const;

    QByteArray bytes_;
    Encoding encoding_ = Encoding::Utf8;
    qsizetype start_ = 0;  // past a UTF-8 byte order mark
    std::vector<Line> lines_;
};

// True when the bytes are valid UTF-8 (a byte order mark is fine).
bool IsValidUtf8(const char* data, qsizetype size);
// Cuts text so that it takes at most maxBytes in the given encoding, never
// in the middle of a character.
QString CutToBytes(const QString& text, Encoding encoding, qsizetype maxBytes);
// The integer read of the profile functions: blanks, optional sign, decimal
// digits up to the first other character; no digits gives 0; wraps at 32 bits.
int32_t ParseLeadingInt(const QString& text);

// Whether a name or value can be written without breaking the file's lines.
bool IsWritableName(const QString& name, bool isSection);
bool IsWritableValue(const QString& value);

}  // namespace IniEngine
