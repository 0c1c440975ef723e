/*
 * Checks the profile-file routines by writing exact bytes into a fresh folder and comparing the
 * values or bytes that come back. Table-driven suites fix the parsing rules, where a write puts
 * its line, how a file's encoding is kept or changed, and that text read and then written back
 * leaves the file byte for byte as it was. Other tests make writes fail: a path below a regular
 * file, a file-size limit, a folder, a pipe, or refused text. RecordingUi and StderrCapture then
 * show one on-screen message per file and one standard-error line per write. Helper processes
 * started with StartTestHelper write at the same time, are killed mid-write, or run without root's
 * rights in a read-only folder, and the parent checks that no key is lost and no stray temporary
 * remains.
 */
#include "common/mIniFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>
#include <tuple>

#include "common/IniEngine.h"
#include "common/IniStamp.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RecordingUi.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHelper.h"

namespace {

// A profile file in a fresh folder, written from bytes and read back as bytes.
class IniFile : public ::testing::Test {
protected:
    TempFolder dir;
    // Each test gets its own TempFolder, so files never carry over between tests. path is the full
    // name handed to the routines under test, while Put and Bytes reach the same file through the
    // folder by its short name.
    QString path = dir.File("test.ini");
    void Put(const QByteArray& bytes) { dir.Write("test.ini", bytes); }
    QByteArray Bytes() const { return dir.Read("test.ini"); }
};

// Joins the lines with '\n' and ends the last one too, matching the captured standard error, where
// every report is one whole line: {"a", "b"} gives "a\nb\n".
std::string Joined(const QStringList& lines) { return (lines.join(u'\n') + u'\n').toStdString(); }

// ---- Reads ----------------------------------------------------------------

struct ReadCase {
    const char* name;
    QByteArray file;
    const char* section;
    const char* key;
    const char* expected;  // nullptr: the default
};

// Each row puts its bytes in place and reads one key. Together the rows fix the parser's rules:
// section and key names match without regard to ASCII letter case, and blanks around names and
// values are trimmed. One pair of matching quotes is stripped, and an empty result falls back to
// the default. The first of duplicate keys or sections wins, and only lines whose first non-blank
// character is ';' are comments. CR, LF and CRLF all end lines. The NUL row gives its length, 12,
// because a literal holding a NUL would otherwise stop there.
const ReadCase kReadCases[] = {
    {"plain", "[Main]\nPosition=3\n", "Main", "Position", "3"},
    {"section case", "[MAIN]\nPosition=3\n", "main", "Position", "3"},
    {"key case", "[TitleBar]\nBackColor=42\n", "TitleBar", "Backcolor", "42"},
    {"blanks trimmed", "  [ Main ]  \n\t Position \t=\t 3 x \t\n", "Main", "Position", "3 x"},
    {"double quotes", "[S]\nk=\"  a b  \"\n", "S", "k", "  a b  "},
    {"single quotes", "[S]\nk='x'\n", "S", "k", "x"},
    {"unmatched quotes kept", "[S]\nk=\"x'\n", "S", "k", "\"x'"},
    {"lone quote kept", "[S]\nk=\"\n", "S", "k", "\""},
    {"empty value is default", "[S]\nk=\n", "S", "k", nullptr},
    {"empty quotes are default", "[S]\nk=\"\"\n", "S", "k", nullptr},
    {"blank value is default", "[S]\nk=   \n", "S", "k", nullptr},
    {"missing key", "[S]\nj=1\n", "S", "k", nullptr},
    {"missing section", "[T]\nk=1\n", "S", "k", nullptr},
    {"first key wins", "[S]\nk=1\nk=2\n", "S", "k", "1"},
    {"first section wins", "[S]\nk=1\n[S]\nk=2\nj=3\n", "S", "k", "1"},
    {"duplicate section not merged", "[S]\nk=1\n[s]\nj=3\n", "S", "j", nullptr},
    {"comment line", "[S]\n;k=1\nk=2\n", "S", "k", "2"},
    {"indented comment", "[S]\n  ;k=1\n", "S", "k", nullptr},
    {"hash is not a comment", "[S]\n#k=1\n", "S", "#k", "1"},
    {"no comment after value", "[S]\nk=1 ; note\n", "S", "k", "1 ; note"},
    {"line without equals", "[S]\nk\nk=2\n", "S", "k", "2"},
    {"keys before any section", "k=1\n[S]\n", "S", "k", nullptr},
    {"equals in value", "[S]\nk=a=b\n", "S", "k", "a=b"},
    {"header to last bracket", "[a]b] tail\nk=1\n", "a]b", "k", "1"},
    {"text after header ignored", "[S] ; x\nk=1\n", "S", "k", "1"},
    {"CRLF", "[S]\r\nk=1\r\nj=2\r\n", "S", "j", "2"},
    {"CR only", "[S]\rk=1\rj=2\r", "S", "j", "2"},
    {"mixed endings", "[S]\r\nk=1\rj=2\nz=3", "S", "z", "3"},
    {"last line without end", "[S]\nk=1", "S", "k", "1"},
    {"UTF-8 BOM", "\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "1"},
    {"UTF-8 text", "[S]\nOrder=\xE3\x83\xAA\xE3\x82\xBD\xE3\x83\xBC\xE3\x82\xB9 CPU\n", "S", "Order",
     "\xE3\x83\xAA\xE3\x82\xBD\xE3\x83\xBC\xE3\x82\xB9 CPU"},
    {"CP932 text", "[S]\nOrder=\x83\x8A\x83\x5C\x81\x5B\x83\x58 CPU\n", "S", "Order",
     "\xE3\x83\xAA\xE3\x82\xBD\xE3\x83\xBC\xE3\x82\xB9 CPU"},
    {"CP932 section name", "[\x83\x81\x83\x82\x83\x8A\x81\x5B]\nk=1\n",
     "\xE3\x83\xA1\xE3\x83\xA2\xE3\x83\xAA\xE3\x83\xBC", "k", "1"},
    {"CP932 trail byte is a bracket", "[\x83\x5D]\nk=1\n", "\xE3\x82\xBE", "k", "1"},
    {"CP932 control codes are themselves", "[S]\nk=\x1A\x1C\x7F\x83\x8A\n", "S", "k", "\x1A\x1C\x7F\xE3\x83\xAA"},
    {"non-ASCII case is kept apart", "[S]\n\xC3\xA4=1\n", "S", "\xC3\x84", nullptr},
    {"value cut at NUL", QByteArray("[S]\nk=ab\0cd\n", 12), "S", "k", "ab"},
};

// gtest calls this to print a parameter in failure output; printing only the name keeps the raw
// file bytes out of the log.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadTable : public IniFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTable, ReadsTheValueOrTheDefault) {
    const ReadCase& c = GetParam();
    Put(c.file);
    // A nullptr expectation turns into the same marker that is passed as the default, so a
    // fallback can be told apart from any value the file could hold.
    const QString expected = c.expected ? QString::fromUtf8(c.expected) : QStringLiteral("<default>");
    EXPECT_EQ(ReadIniString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "<default>", path), expected);
}

// Turns each case name into a test name gtest accepts by replacing every character that is not a
// letter or digit with '_', so "CR only" runs as
// Cases/ReadTable.ReadsTheValueOrTheDefault/CR_only; the names must stay unique after this.
INSTANTIATE_TEST_SUITE_P(Cases, ReadTable, ::testing::ValuesIn(kReadCases), [](const auto& info) {
    QString n = QString::fromUtf8(info.param.name);
    for (QChar& ch : n)
        if (!ch.isLetterOrNumber()) ch = u'_';
    return n.toStdString();
});

// With no file at all every reader returns its default, and ReadIniSectionNames returns 0 and
// empties the list it is given, so the "stale" entry must be gone.
TEST_F(IniFile, MissingFileReadsDefaults) {
    EXPECT_EQ(ReadIniString("S", "k", "d", path), "d");
    EXPECT_EQ(ReadIniLong("S", "k", 7, path), 7);
    EXPECT_TRUE(ReadIniBool("S", "k", true, path));
    QStringList names{"stale"};
    EXPECT_EQ(ReadIniSectionNames(names, path), 0);
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(IniFile, ByteOrderMarkOnlyAtTheFileStart) {
    // U+FEFF at the start of a later line is part of the key's name.
    Put("\xEF\xBB\xBF[S]\n\xEF\xBB\xBFk=1\nk=2\n");
    // The BOM bytes on the second line are not stripped, so that line's key is U+FEFF followed by
    // "k", and a plain "k" finds the third line instead.
    EXPECT_EQ(ReadIniString("S", QString(QChar(0xFEFF)) + "k", "", path), "1");
    EXPECT_EQ(ReadIniString("S", "k", "", path), "2");
}

TEST_F(IniFile, LongValueIsCutAt1023Bytes) {
    const QByteArray value(1100, 'x');
    Put("[S]\nk=" + value + "\n");
    // The limit is 1023 bytes of the stored text, so 1100 'x' come back as 1023.
    EXPECT_EQ(ReadIniString("S", "k", "", path), QString(1023, u'x'));

    // Multi-byte text is cut before the character that would not fit.
    const QByteArray kana = QString(400, QChar(0x30A2)).toUtf8();  // 3 bytes each in UTF-8
    Put("[S]\nk=" + kana + "\n");
    // 400 characters of 3 bytes each take 1200 bytes; 1023 / 3 leaves 341 whole characters,
    // exactly 1023 bytes, and the 342nd would cross the limit.
    EXPECT_EQ(ReadIniString("S", "k", "", path), QString(341, QChar(0x30A2)));
    // Dropping one byte leaves 599 bytes. Only an upper bound on the decoded length is asserted,
    // not the exact text.
    Put("[S]\nk=" + QByteArray(600, '\x82').replace(1, 1, "") + "\n");  // not UTF-8: CP932
    QString cp = ReadIniString("S", "k", "", path);
    EXPECT_LE(cp.size(), 1023);
}

struct LongCase {
    QByteArray text;
    int32_t expected;
};

// Reads wrap modulo 2^32 instead of saturating: "2147483648" (2^31) comes back as INT32_MIN and
// "4294967297" (2^32 + 1) as 1. Parsing stops at the first non-digit, so "0x10" gives 0, "3.9"
// gives 3 and "1 000" gives 1. Quotes are stripped first, so "\"15\"" gives 15. Text with no
// leading digits gives 0, not the default.
TEST_F(IniFile, IntegerReadTakesTheLeadingNumber) {
    const LongCase cases[] = {
        {"42", 42},
        {"-1", -1},
        {"+7", 7},
        {"  12", 12},
        {"12abc", 12},
        {"abc", 0},
        {"-", 0},
        {"0x10", 0},
        {"3.9", 3},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", INT32_MIN},
        {"4294967297", 1},
        {"-2147483633", -2147483633},
        {"\"15\"", 15},
        {"1 000", 1},
    };
    for (const LongCase& c : cases) {
        Put("[S]\nk=" + c.text + "\n");
        EXPECT_EQ(ReadIniLong("S", "k", 99, path), c.expected) << c.text.constData();
    }
    // Only an empty value falls back to the default; the "abc" row above shows that unparsable
    // text reads as 0.
    Put("[S]\nk=\n");
    EXPECT_EQ(ReadIniLong("S", "k", 99, path), 99);
}

struct BoolCase {
    QByteArray text;
    bool def;
    bool expected;
};

// "True" and "False" match in any letter case, and other text is taken as a number, nonzero
// meaning true: "2.5" and "-1" are true, "0.0" is false. An empty value, and text that is neither,
// such as "yes" or "Truex", give the caller's default, so those rows appear once with each
// default.
TEST_F(IniFile, BooleanRead) {
    const BoolCase cases[] = {
        {"True", false, true},
        {"true", false, true},
        {"TRUE", false, true},
        {"False", true, false},
        {"fALSE", true, false},
        {"1", false, true},
        {"-1", false, true},
        {"0", true, false},
        {"2.5", false, true},
        {"0.0", true, false},
        {"", true, true},
        {"", false, false},
        // Neither a Boolean nor a number: the caller's default.
        {"yes", true, true},
        {"yes", false, false},
        {"Truex", true, true},
        {"Truex", false, false},
    };
    for (const BoolCase& c : cases) {
        Put("[S]\nk=" + c.text + "\n");
        EXPECT_EQ(ReadIniBool("S", "k", c.def, path), c.expected) << c.text.constData() << " default " << c.def;
    }
}

TEST_F(IniFile, SectionNamesInFileOrder) {
    // "junk=1" comes before any section, "; [Commented]" is a comment and "[broken" has no closing
    // bracket, so four headers count. "  [ Spaced ] x" is trimmed to "Spaced", and the repeated
    // "C:\" is listed twice, in file order.
    Put("junk=1\n[C:\\]\na=1\n; [Commented]\n[D:\\]\n  [ Spaced ] x\n[C:\\]\n[broken\n");
    QStringList names;
    EXPECT_EQ(ReadIniSectionNames(names, path), 4);
    EXPECT_EQ(names, (QStringList{"C:\\", "D:\\", "Spaced", "C:\\"}));

    // A file with no headers returns 0 and clears the four names left in the list from the call
    // above.
    Put("a=1\nb=2\n");
    EXPECT_EQ(ReadIniSectionNames(names, path), 0);
    EXPECT_TRUE(names.isEmpty());
}

// ---- Writes ---------------------------------------------------------------

struct WriteCase {
    const char* name;
    QByteArray before;
    const char* section;
    const char* key;
    const char* value;
    QByteArray after;
};

// The expected bytes fix where a write goes. A present key has only its value replaced, keeping
// the name's spelling and leading blanks but dropping trailing blanks and quotes. A new key goes
// right after the section's last key line, or after its header, ahead of blank and comment lines.
// A new section goes at the end, after a line end is added if the file lacks one. New lines use
// the file's own line ending, and a BOM stays.
const WriteCase kWriteCases[] = {
    {"new file", "", "Main", "Position", "3", "[Main]\nPosition=3\n"},
    {"replace in place", "; head\n[Main]\nA=1\nPosition=0\nB=2\n", "Main", "Position", "3",
     "; head\n[Main]\nA=1\nPosition=3\nB=2\n"},
    {"keeps spelling and spacing", "[MAIN]\n  position = 0  \n", "Main", "Position", "3", "[MAIN]\n  position = 3\n"},
    {"replaces quoted value", "[S]\nk=\"a\"\n", "S", "k", "b", "[S]\nk=b\n"},
    {"empty old value", "[S]\nk=\nj=1\n", "S", "k", "v", "[S]\nk=v\nj=1\n"},
    {"empty new value", "[S]\nk=1\n", "S", "k", "", "[S]\nk=\n"},
    {"first of duplicate keys", "[S]\nk=1\nk=2\n", "S", "k", "9", "[S]\nk=9\nk=2\n"},
    {"first of duplicate sections", "[S]\nk=1\n[S]\nk=2\n", "S", "k", "9", "[S]\nk=9\n[S]\nk=2\n"},
    {"new key after last key", "[S]\na=1\n\n; c\n[T]\nx=1\n", "S", "b", "2", "[S]\na=1\nb=2\n\n; c\n[T]\nx=1\n"},
    {"new key in empty section", "[S]\n\n[T]\n", "S", "k", "1", "[S]\nk=1\n\n[T]\n"},
    {"new key in last section without line end", "[S]\na=1", "S", "b", "2", "[S]\na=1\nb=2\n"},
    {"new section at end", "[S]\na=1\n\n", "T", "k", "v", "[S]\na=1\n\n[T]\nk=v\n"},
    {"new section after missing line end", "[S]\na=1", "T", "k", "v", "[S]\na=1\n[T]\nk=v\n"},
    {"CRLF kept and used", "[S]\r\na=1\r\n", "S", "b", "2", "[S]\r\na=1\r\nb=2\r\n"},
    {"CR only kept and used", "[S]\ra=1\r", "T", "b", "2", "[S]\ra=1\r[T]\rb=2\r"},
    {"comment looking like the key", "[S]\n;k=1\n", "S", "k", "2", "[S]\nk=2\n;k=1\n"},
    {"keys before sections untouched", "k=1\n[S]\n", "S", "k", "2", "k=1\n[S]\nk=2\n"},
    {"BOM kept", "\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "2", "\xEF\xBB\xBF[S]\nk=2\n"},
    {"names trimmed", "[S]\nk=1\n", " S ", " k ", "2", "[S]\nk=2\n"},
    {"UTF-8 value", "[S]\nk=1\n", "S", "k", "\xE3\x83\xAA", "[S]\nk=\xE3\x83\xAA\n"},
    {"CP932 file stays CP932", "[S]\nOrder=\x83\x8A\nk=1\n", "S", "k", "\xE3\x83\xA1",
     "[S]\nOrder=\x83\x8A\nk=\x83\x81\n"},
    {"CP932 file that cannot hold the value becomes UTF-8", "[S]\r\nOrder=\x83\x8A\r\nk=1\r\n", "S", "k", "\xC3\xBC",
     "[S]\r\nOrder=\xE3\x83\xAA\r\nk=\xC3\xBC\r\n"},
    // U+F86F would go out as 0x8782, which reads back as U+2116.
    {"CP932 file and a character it only approximates", "[S]\nOrder=\x83\x8A\nk=1\n", "S", "k", "\xEF\xA1\xAF",
     "[S]\nOrder=\xE3\x83\xAA\nk=\xEF\xA1\xAF\n"},
    // Half-width kana in CP932 that would happen to be valid UTF-8 ("\xC3\xB1").
    {"CP932 file that would pass for UTF-8 becomes UTF-8", "[S]\nk=\x83\x8A\n", "S", "k", "\xEF\xBE\x83\xEF\xBD\xB1",
     "[S]\nk=\xEF\xBE\x83\xEF\xBD\xB1\n"},
    {"CP932 control code written as itself", "[S]\nOrder=\x83\x8A\n", "S", "k", "\x1C",
     "[S]\nOrder=\x83\x8A\nk=\x1C\n"},
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class WriteTable : public IniFile, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteTable, EditsOnlyWhatItMust) {
    const WriteCase& c = GetParam();
    // An empty "before" leaves no file at all, so the "new file" case also covers creating it.
    if (!c.before.isEmpty()) Put(c.before);
    // Collects the messages the write would show; a message here would mean one of these ordinary
    // writes was taken as a failure.
    RecordingUi ui;
    WriteIniString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value), path);
    EXPECT_TRUE(ui.Messages.isEmpty());
    EXPECT_EQ(Bytes(), c.after);
    // An empty value is left out of the read-back, since reading an empty value gives the default
    // rather than the text that was written.
    if (*c.value) {
        EXPECT_EQ(ReadIniString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "", path),
                  QString::fromUtf8(c.value));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteTable, ::testing::ValuesIn(kWriteCases), [](const auto& info) {
    QString n = QString::fromUtf8(info.param.name);
    for (QChar& ch : n)
        if (!ch.isLetterOrNumber()) ch = u'_';
    return n.toStdString();
});

// Longs are written in decimal, Booleans as "True" and "False", and UTF-8 text as it is, all into
// a new file in call order; reading back with names in another letter case returns the same
// values.
TEST_F(IniFile, TypedWritesAndRoundTrips) {
    RecordingUi ui;
    WriteIniLong("Main", "Position", -1, path);
    WriteIniLong("Main", "Min", INT32_MIN, path);
    WriteIniBool("Main", "TopMost", true, path);
    WriteIniBool("Main", "Phantom", false, path);
    WriteIniString("Main", "Order", QString::fromUtf8("リソース メモリー CPU ドライブ"), path);
    EXPECT_EQ(Bytes(), QByteArray("[Main]\nPosition=-1\nMin=-2147483648\nTopMost=True\nPhantom=False\n"
                                  "Order=リソース メモリー CPU ドライブ\n"));
    EXPECT_EQ(ReadIniLong("main", "position", 0, path), -1);
    EXPECT_EQ(ReadIniLong("Main", "Min", 0, path), INT32_MIN);
    EXPECT_TRUE(ReadIniBool("Main", "TopMost", false, path));
    EXPECT_FALSE(ReadIniBool("Main", "Phantom", true, path));
    EXPECT_EQ(ReadIniString("Main", "Order", "", path), QString::fromUtf8("リソース メモリー CPU ドライブ"));
    EXPECT_TRUE(ui.Messages.isEmpty());
}

// ---- Values written back as they were read -------------------------------

// Each file holds a Title whose bytes a read cannot give back exactly.
struct RoundTripCase {
    const char* name;
    QByteArray file;
};

// For every row the text a read returns differs from the stored bytes: it was cut at the limit,
// stripped of quotes and blanks, stopped at a NUL, or decoded from bytes that have no exact
// character. Writing that text back must still leave the file unchanged. The NUL row gives its
// length, 20, for the same reason as in the read table.
const RoundTripCase kRoundTrips[] = {
    {"bytes CP932 has no character for", "[S]\nTitle=\x83\x81\x80\xA0\xFD\xFE\xFF\x83\x81\nk=1\n"},
    {"a lead byte before a byte that cannot follow it", "[S]\nTitle=\x83\x81\x81\x7F\x81\x20x\nk=1\n"},
    {"a lead byte at the line's end", "[S]\r\nTitle=\x83\x81\x83\r\nk=1\r\n"},
    {"a lead byte at the file's end", "[S]\nk=1\nTitle=\x83\x81\x9F"},
    {"characters CP932 writes under another code", "[S]\nTitle=\xED\x40\x87\x90\xFA\x40\nk=1\n"},
    {"invalid UTF-8 after a byte order mark", "\xEF\xBB\xBF[S]\nTitle=\xE3\x83\xA1\xC0\xAF\xED\xA0\x80\nk=1\n"},
    {"a value past the read limit", "[S]\nTitle=" + QByteArray(1100, 'x') + "\nk=1\n"},
    {"a UTF-8 value past the read limit", "[S]\nTitle=" + QString(400, QChar(0x30A2)).toUtf8() + "\nk=1\n"},
    {"a CP932 value past the read limit", "[S]\nTitle=" + QByteArray("\x83\x41").repeated(600) + "\nk=1\n"},
    {"a NUL", QByteArray("[S]\nTitle=ab\0cd\nk=1\n", 20)},
    {"quotes and blanks", "[S]\nTitle = \t\"Mem \" \nk=1\n"},
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RoundTrip : public IniFile, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, AValueWrittenBackAsItWasReadKeepsItsBytes) {
    const QByteArray file = GetParam().file;
    Put(file);
    const QString title = ReadIniString("S", "Title", "", path);
    // An empty read would mean the key was not found, and the write-back would then test nothing.
    ASSERT_FALSE(title.isEmpty());
    RecordingUi ui;
    // The key is spelled "TITLE" so that the match goes through letter case; given the very text a
    // read returns, the write leaves the stored bytes as they are.
    WriteIniString("S", "TITLE", title, path);
    EXPECT_EQ(Bytes(), file);

    // Saved with the other keys, one of them changed: only that one changes.
    {
        // The batch is never committed by hand; it commits when it goes out of scope at the
        // closing brace, after which only the digit of k may have changed.
        IniBatch save(path);
        save.WriteString("S", "Title", title);
        save.WriteLong("S", "k", 2);
    }
    QByteArray changed = file;
    // Each file holds "k=1" once, so k + 2 is the position of its digit.
    const qsizetype k = changed.indexOf("k=1");
    ASSERT_GE(k, 0);
    changed[k + 2] = '2';
    EXPECT_EQ(Bytes(), changed);
    EXPECT_EQ(ReadIniString("S", "Title", "", path), title);
    EXPECT_TRUE(ui.Messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundTrip, ::testing::ValuesIn(kRoundTrips), [](const auto& info) {
    QString n = QString::fromUtf8(info.param.name);
    for (QChar& ch : n)
        if (!ch.isLetterOrNumber()) ch = u'_';
    return n.toStdString();
});

// ---- Several keys at once ------------------------------------------------

struct BatchWrite {
    // Chooses which single write and which IniBatch call SingleAndBatch makes for the row. value
    // is always text and is converted there: with toInt for Long, and for Bool by comparing it
    // with "True".
    IniBatch::Kind type;
    const char* section;
    const char* key;
    const char* value;
};

// As the programs save: many keys, a key written twice, new keys and sections,
// names in another letter case.
const BatchWrite kSave[] = {
    {IniBatch::Kind::Long, "Main", "Position", "3"},
    {IniBatch::Kind::Bool, "Main", "TopMost", "True"},
    {IniBatch::Kind::String, "Skin", "Folder", "/home/user/kova/Skin"},
    {IniBatch::Kind::String, "Meter", "Order", "メモリー CPU ドライブ"},
    {IniBatch::Kind::Bool, "menu", "DESKTOP", "False"},
    {IniBatch::Kind::Long, "Main", "Position", "-1"},
    {IniBatch::Kind::String, "New", "Title", "ﾄﾞﾗｲﾌﾞ"},
    {IniBatch::Kind::String, "Skin", "FileName", "Default"},
};
// The same with a value that CP932 cannot hold in the middle, which turns such
// a file into UTF-8 for the writes that follow.
const BatchWrite kSaveSwitchingToUtf8[] = {
    {IniBatch::Kind::Long, "Main", "Position", "3"},
    {IniBatch::Kind::String, "Meter", "Order", "メモリー CPU ドライブ"},
    {IniBatch::Kind::String, "Extra", "Name", "Müller"},
    {IniBatch::Kind::String, "Meter", "Order", "リソース"},
    {IniBatch::Kind::Bool, "Main", "TopMost", "False"},
};

struct BatchCase {
    const char* name;
    QByteArray before;
};

// The starting contents shared by both batch tests: the three line-ending styles, a missing final
// line end, a BOM, sections repeated in other letter case, and CP932 text, including a CP932
// section name with CRLF.
const BatchCase kBatchCases[] = {
    {"new file", ""},
    {"LF", "; KOVA\n[Main]\nPosition=0\n\n[Skin]\nFolder=x\nFileName=y\n[Menu]\nDesktop=True\n"},
    {"CRLF", "[Main]\r\nPosition=0\r\n; note\r\n[Skin]\r\nFolder=x\r\n"},
    {"CR only", "[Main]\rPosition=0\r[Skin]\r"},
    {"no final line end", "[Main]\nTopMost=True"},
    {"BOM", "\xEF\xBB\xBF[Main]\nPosition=0\n"},
    {"duplicate sections", "[Main]\nPosition=1\n[main]\nTopMost=False\n[MAIN]\nPosition=2\n[Skin]\n"},
    {"CP932", "[Meter]\nOrder=\x83\x8A\x83\x5C\x81\x5B\x83\x58\n[Main]\nPosition=1\n"},
    {"CP932 CRLF", "[\x83\x81\x83\x82\x83\x8A\x81\x5B]\r\nk=\x83\x8A\r\n[Main]\r\nPosition=1\r\n"},
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

// Each case writes the same list into two copies of its file, one write at a time and through one
// IniBatch, and the tests compare the two results byte for byte.
class BatchTable : public IniFile, public ::testing::WithParamInterface<BatchCase> {
protected:
    // The file after the writes one at a time, and after them in one batch.
    template <size_t N>
    std::pair<QByteArray, QByteArray> SingleAndBatch(const BatchWrite (&writes)[N]) {
        // Both copies start from the same bytes; with an empty "before" neither file exists, and
        // both ways of writing must create it.
        if (!GetParam().before.isEmpty()) {
            dir.Write("single.ini", GetParam().before);
            dir.Write("batch.ini", GetParam().before);
        }
        const QString single = dir.File("single.ini"), batched = dir.File("batch.ini");
        RecordingUi ui;
        // Built before the loop and committed only after it, so every write in the list is pending
        // at once when Commit runs.
        IniBatch batch(batched);
        for (const BatchWrite& w : writes) {
            const QString section = QString::fromUtf8(w.section), key = QString::fromUtf8(w.key);
            const QString value = QString::fromUtf8(w.value);
            switch (w.type) {
                case IniBatch::Kind::String:
                    WriteIniString(section, key, value, single);
                    batch.WriteString(section, key, value);
                    break;
                case IniBatch::Kind::Long:
                    WriteIniLong(section, key, value.toInt(), single);
                    batch.WriteLong(section, key, value.toInt());
                    break;
                case IniBatch::Kind::Bool:
                    // Only the exact text "True" becomes true; "False" and anything else become
                    // false.
                    WriteIniBool(section, key, value == "True", single);
                    batch.WriteBool(section, key, value == "True");
                    break;
            }
        }
        EXPECT_EQ(dir.Read("batch.ini"), GetParam().before) << "nothing is written before the commit";
        EXPECT_TRUE(batch.Commit());
        EXPECT_TRUE(ui.Messages.isEmpty());
        return {dir.Read("single.ini"), dir.Read("batch.ini")};
    }
};

TEST_P(BatchTable, WritesWhatTheSingleWritesWould) {
    // kSave writes Main/Position twice, 3 and then -1, so the batch must let the later write win,
    // as the single writes do.
    const auto [single, batched] = SingleAndBatch(kSave);
    EXPECT_EQ(batched, single);
    EXPECT_EQ(ReadIniLong("Main", "Position", 0, dir.File("batch.ini")), -1);
    EXPECT_EQ(ReadIniString("Meter", "Order", "", dir.File("batch.ini")), QString::fromUtf8("メモリー CPU ドライブ"));
}

TEST_P(BatchTable, WritesWhatTheSingleWritesWouldAcrossAnEncodingSwitch) {
    // Once "Müller" turns a CP932 file into UTF-8, the writes after it must go out in UTF-8 too;
    // IsValidUtf8 over the whole batch result shows that no CP932 bytes remain.
    const auto [single, batched] = SingleAndBatch(kSaveSwitchingToUtf8);
    EXPECT_EQ(batched, single);
    EXPECT_TRUE(IniEngine::IsValidUtf8(batched.constData(), batched.size()));
    EXPECT_EQ(ReadIniString("Extra", "Name", "", dir.File("batch.ini")), QString::fromUtf8("Müller"));
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchTable, ::testing::ValuesIn(kBatchCases), [](const auto& info) {
    QString n = QString::fromUtf8(info.param.name);
    for (QChar& ch : n)
        if (!ch.isLetterOrNumber()) ch = u'_';
    return n.toStdString();
});

// The batch is not committed by hand. When it goes at the closing brace, it writes the two
// acceptable keys and skips the value holding a line end and a header. The skipped key is reported
// once on screen, with the message naming it, and once on standard error.
TEST_F(IniFile, BatchCommitsWhatIsPendingWhenItGoesAndSkipsWhatItRefuses) {
    RecordingUi ui;
    StderrCapture captured;
    {
        IniBatch batch(path);
        batch.WriteLong("S", "a", 1);
        batch.WriteString("S", "bad", "1\n[Evil]");
        batch.WriteBool("T", "b", false);
    }
    const std::string errors = captured.Lines();
    EXPECT_EQ(Bytes(), "[S]\na=1\n[T]\nb=False\n");
    ASSERT_EQ(ui.Messages.size(), 1);
    EXPECT_TRUE(ui.Messages[0].Text.contains("キー名[bad]"));
    EXPECT_EQ(errors, Joined({"KOVA: " + path + ": [S] bad: not written: the text would break the file's lines"}));

    // A batch whose only write repeats the stored value leaves the bytes as they were, and Commit
    // still returns true.
    IniBatch unchanged(path);
    unchanged.WriteLong("S", "a", 1);
    EXPECT_TRUE(unchanged.Commit());
    EXPECT_TRUE(unchanged.Commit());  // nothing left to write
    EXPECT_EQ(Bytes(), "[S]\na=1\n[T]\nb=False\n");
}

// ---- Failed writes --------------------------------------------------------

QString FailureText(const QString& file, const char* rest) { return "INIファイル：" + file + QString::fromUtf8(rest); }

// Opening a file below a regular file fails with ENOTDIR. Three failures on one file show one
// message, for the first; the first failure on another file shows its own. Standard error gets one
// line for each of the four. Each message names the file, the section, the key, the value and the
// kind of write.
TEST_F(IniFile, FailedWriteShowsItsMessageOncePerFileUntilAWriteSucceeds) {
    // Even root cannot create a file below a regular file.
    dir.Write("plain", "x");
    const QString bad = dir.File("plain/KOVA.ini"), other = dir.File("plain/Memory.ini");
    RecordingUi ui;
    StderrCapture captured;
    WriteIniLong("Main", "Position", 3, bad);
    WriteIniString("Skin", "FileName", "Default", bad);
    WriteIniBool("Main", "TopMost", true, bad);
    WriteIniString("Main", "Title", "Mem", other);  // another file has its own first failure
    WriteIniLong("Main", "Position", 3, path);      // the caller goes on
    const std::string errors = captured.Lines();

    // Two messages: the first failure on bad and the first on other; the later failures on bad add
    // none.
    ASSERT_EQ(ui.Messages.size(), 2);
    EXPECT_EQ(ui.Messages[0].Text,
              FailureText(bad, "のセクション名[Main] キー名[Position] 値[3] の長整数値書き込みに失敗しました"));
    EXPECT_EQ(ui.Messages[1].Text,
              FailureText(other, "のセクション名[Main] キー名[Title] 値[Mem] の文字列書き込みに失敗しました"));
    for (const RecordedMessage& m : ui.Messages) {
        EXPECT_EQ(m.Buttons, MsgButtons::Ok);
        EXPECT_EQ(m.Title, "KOVA");
    }
    // Every failure goes to standard error, one line each, with the system's reason.
    const QString reason = QStringLiteral(": not written: open: ") + QString::fromLocal8Bit(std::strerror(ENOTDIR));
    EXPECT_EQ(errors,
              Joined({"KOVA: " + bad + ": [Main] Position" + reason, "KOVA: " + bad + ": [Skin] FileName" + reason,
                      "KOVA: " + bad + ": [Main] TopMost" + reason, "KOVA: " + other + ": [Main] Title" + reason}));
    EXPECT_EQ(ReadIniLong("Main", "Position", 0, path), 3);

    // A write that succeeds mends the file; its next failure shows again.
    ASSERT_TRUE(QFile::remove(dir.File("plain")));
    ASSERT_TRUE(QDir().mkdir(dir.File("plain")));
    // With plain now a folder, the path below it can be created, so this write succeeds and clears
    // bad's mark.
    WriteIniLong("Main", "Position", 4, bad);
    EXPECT_EQ(ReadIniLong("Main", "Position", 0, bad), 4);
    ASSERT_TRUE(QDir(dir.File("plain")).removeRecursively());
    dir.Write("plain", "x");
    WriteIniBool("Main", "TopMost", false, bad);
    // Repeating the same failure adds nothing on screen, so there are three messages in all.
    WriteIniBool("Main", "TopMost", false, bad);
    ASSERT_EQ(ui.Messages.size(), 3);
    EXPECT_EQ(ui.Messages[2].Text,
              FailureText(bad, "のセクション名[Main] キー名[TopMost] 値[False] のブール値書き込みに失敗しました"));
}

// Turning reporting off silences only the on-screen message; the standard-error line is written as
// before.
TEST_F(IniFile, SilentWhenReportingIsOffButStandardErrorStillHearsOfIt) {
    dir.Write("plain", "x");
    RecordingUi ui;
    SetIniWriteFailureReporting(false);
    StderrCapture captured;
    WriteIniLong("Main", "Position", 3, dir.File("plain/KOVA.ini"));
    const std::string errors = captured.Lines();
    SetIniWriteFailureReporting(true);
    EXPECT_TRUE(ui.Messages.isEmpty());
    EXPECT_EQ(errors, "KOVA: " + dir.File("plain/KOVA.ini").toStdString() +
                          ": [Main] Position: not written: open: " + std::strerror(ENOTDIR) + "\n");
    // With reporting back on, the same failing write shows a message: the silent failure above did
    // not use up this file's one message.
    WriteIniLong("Main", "Position", 3, dir.File("plain/KOVA.ini"));
    EXPECT_EQ(ui.Messages.size(), 1);
}

TEST_F(IniFile, FullDiskKeepsTheOldFileAndShowsOneMessageForABatch) {
    Put("[Main]\nPosition=1\n");
    EXPECT_EQ(ReadIniLong("Main", "Position", 0, path), 1);
    RecordingUi ui;
    std::string errors;
    {
        // Eight bytes is less than any content these writes produce, so each write in this scope
        // fails; the expected reason shows it is EFBIG.
        FileSizeLimit full(8);
        StderrCapture captured;
        IniBatch batch(path);
        batch.WriteLong("Main", "Position", 2);
        batch.WriteBool("Main", "TopMost", true);
        batch.WriteString("Skin", "FileName", "Default");
        // Commit reports the failure. On screen there is one message, for the first pending write,
        // Position with 2, and standard error gets a line for each of the three writes.
        EXPECT_FALSE(batch.Commit());
        // A single write to the same file right after the failed batch logs its line but shows no
        // second message.
        WriteIniLong("Main", "Position", 3, path);
        errors = captured.Lines();
    }
    ASSERT_EQ(ui.Messages.size(), 1);
    EXPECT_EQ(ui.Messages[0].Text,
              FailureText(path, "のセクション名[Main] キー名[Position] 値[2] の長整数値書き込みに失敗しました"));
    const QString reason = QStringLiteral(": not written: write: ") + QString::fromLocal8Bit(std::strerror(EFBIG));
    EXPECT_EQ(errors,
              Joined({"KOVA: " + path + ": [Main] Position" + reason, "KOVA: " + path + ": [Main] TopMost" + reason,
                      "KOVA: " + path + ": [Skin] FileName" + reason, "KOVA: " + path + ": [Main] Position" + reason}));
    // The old file stands, alone, and reads as it is.
    EXPECT_EQ(Bytes(), "[Main]\nPosition=1\n");
    // Hidden entries are listed too, so a temporary left by the failed writes would show up here.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"test.ini"});
    EXPECT_EQ(ReadIniLong("Main", "Position", 0, path), 1);
    EXPECT_FALSE(ReadIniBool("Main", "TopMost", false, path));

    // Once the limit is gone the write succeeds without a message. TopMost and Skin from the
    // failed batch are absent, since no part of it was kept.
    WriteIniLong("Main", "Position", 4, path);
    EXPECT_EQ(ui.Messages.size(), 1);
    EXPECT_EQ(Bytes(), "[Main]\nPosition=4\n");
}

// ---- Bad input ------------------------------------------------------------

// Deterministic junk: every byte value, NULs and line ends included.
QByteArray Junk(qsizetype size, uint32_t seed) {
    QByteArray out(size, '\0');
    for (qsizetype i = 0; i < size; ++i) {
        // A linear congruential step, with the wraparound of uint32_t as its modulus; the top
        // eight bits of each state become the byte. The same seed always gives the same bytes, so
        // a failing case repeats exactly.
        seed = seed * 1664525u + 1013904223u;
        out[i] = char(seed >> 24);
    }
    return out;
}

struct BadCase {
    const char* name;
    QByteArray before;  // followed by a known section whose key must survive
};

// Rows of input the parser must survive, from binary noise to 100000-byte lines and invalid
// encodings. The NUL row states its length, 26, because a literal holding NULs would otherwise
// stop at the first one.
const BadCase kBadCases[] = {
    {"binary junk", Junk(64 * 1024, 1)},
    {"junk without line ends", Junk(4096, 2).replace('\n', 'x').replace('\r', 'y')},
    {"NUL bytes", QByteArray("\0\0[\0]\0\n[A\0B]\nk\0=\0v\n=\n[\n]\n;\0\n", 26)},
    {"100000-character line", QByteArray(100000, 'k') + "=" + QByteArray(100000, 'v') + "\n"},
    {"100000-character header", "[" + QByteArray(100000, 'h') + "]\nk=1\n"},
    {"invalid CP932", "[\x81]\nk=\x81\n\xA0\xFD\xFE\xFF=\x80\n\x81\r\x82\n[\x83\n\x83]=1\n"},
    {"lone lead byte before the line end", "[T]\nv=\x9F\r\n"},
    {"CR only", "[T]\ra=1\r\r;c\rb=2\r"},
    {"only line ends", "\r\n\n\r\r\n"},
    {"bad UTF-8 after a BOM", "\xEF\xBB\xBF[T]\nk=\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\n"},
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadInput : public IniFile, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadInput, ReadsAndWritesWithoutLosingAnything) {
    // The blank line put before [Kept] gives its header a line of its own even when the junk ends
    // without a line end.
    const QByteArray before = GetParam().before + "\n[Kept]\nKey=Value\n";
    Put(before);
    EXPECT_EQ(ReadIniString("Kept", "Key", "", path), "Value");
    EXPECT_EQ(ReadIniString("Nowhere", "Key", "d", path), "d");
    QStringList names;
    // Junk may form headers of its own, so only a lower bound on the count and the last name are
    // checked.
    EXPECT_GE(ReadIniSectionNames(names, path), 1);
    EXPECT_EQ(names.last(), "Kept");

    RecordingUi ui;
    WriteIniString("Kept", "New", "1", path);
    EXPECT_TRUE(ui.Messages.isEmpty());
    // The new key goes after Key=Value, the last key of [Kept], and not one byte of the junk
    // changes.
    EXPECT_EQ(Bytes(), before + "New=1\n");  // only the new line was added
    WriteIniLong("Kept", "Key", 5, path);
    // The replacement changes only Value to 5; New=1 stays after it.
    EXPECT_EQ(Bytes(), GetParam().before + "\n[Kept]\nKey=5\nNew=1\n");
    EXPECT_EQ(ReadIniLong("Kept", "Key", 0, path), 5);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(kBadCases), [](const auto& info) {
    QString n = QString::fromUtf8(info.param.name);
    for (QChar& ch : n)
        if (!ch.isLetterOrNumber()) ch = u'_';
    return n.toStdString();
});

// Builds a file of just over 10 MiB: a header, then numbered keys with 40-character values on CRLF
// lines until the size reaches 10 MiB, then Last=1 as the final key.
TEST_F(IniFile, TenMegabyteFile) {
    QByteArray big;
    big.reserve(10 * 1024 * 1024 + 1024);
    big += "[Big]\n";
    const QByteArray value(40, 'v');
    for (int i = 0; big.size() < 10 * 1024 * 1024; ++i) {
        big += "Key";
        big += QByteArray::number(i);
        big += '=';
        big += value;
        big += "\r\n";
    }
    big += "Last=1\r\n";
    Put(big);
    // Section and key names still match in another letter case at the far end of the file.
    EXPECT_EQ(ReadIniLong("big", "LAST", 0, path), 1);
    EXPECT_EQ(ReadIniString("Big", "Key0", "", path), QString(40, u'v'));
    RecordingUi ui;
    WriteIniLong("Big", "Last", 2, path);
    WriteIniLong("Other", "New", 3, path);
    EXPECT_TRUE(ui.Messages.isEmpty());
    // chop(3) removes "1\r\n", so the expected bytes end "Last=" + "2\r\n", followed by the new
    // section in the file's CRLF style.
    big.chop(3);
    EXPECT_EQ(Bytes(), big + "2\r\n[Other]\r\nNew=3\r\n");
}

TEST(IniStamp, AKeptDocumentIsTrustedOnlyWhileItsFileIsUnchangedAndSettled) {
    using namespace IniStamp;
    // Times are in nanoseconds: second is 10^9, and now is a whole number of seconds.
    constexpr int64_t second = 1'000'000'000, now = 1'700'000'000 * second;
    const Stamp kept{1, 2, 40, now - 5 * second, now - 5 * second};
    // With identical stamps, the second argument alone decides: true gives Trust and false gives
    // CompareContent.
    EXPECT_EQ(Validate(kept, true, kept), Check::Trust);
    EXPECT_EQ(Validate(kept, false, kept), Check::CompareContent);
    Stamp moved[5] = {kept, kept, kept, kept, kept};
    moved[0].Device = 9;
    moved[1].Inode = 9;
    moved[2].Size = 41;
    moved[3].Modified += 1;  // one nanosecond is a change
    moved[4].Changed += 1;
    // Any one field changed by the smallest step is enough to force a fresh read.
    for (const Stamp& other : moved) EXPECT_EQ(Validate(kept, true, other), Check::Read);
    // A stamp may hide a change until the window of its file system has
    // passed, judged by the later of its times: setting the modification
    // time back moves the change time.
    const int64_t window = 50'000'000;
    EXPECT_TRUE(Settled({1, 2, 40, now - 2 * window, now - 2 * window}, window, now));
    EXPECT_FALSE(Settled({1, 2, 40, now - window / 2, now - window / 2}, window, now));
    EXPECT_FALSE(Settled({1, 2, 40, now - 100 * second, now - window / 2}, window, now));
    // The modification time lies 100 s ahead of now. As the later time it counts, so the stamp is
    // not settled, though its change time is old.
    EXPECT_FALSE(Settled({1, 2, 40, now + 100 * second, now - 100 * second}, window, now));  // a clock set back

    // A fraction of a tick on local disks; two seconds for FAT, network and
    // unknown file systems, and for a stamp in whole seconds.
    const Stamp fine{1, 2, 40, now - 123'456'789, now - 23'456'789};
    const Stamp whole{1, 2, 40, now - 5 * second, now - 2 * second};
    EXPECT_EQ(SettleWindow(0xEF53, fine), kSettleLocal);          // ext4
    EXPECT_EQ(SettleWindow(0x01021994, fine), kSettleLocal);      // tmpfs
    EXPECT_EQ(SettleWindow(0xEF53, whole), kSettleElsewhere);     // ext3 with small inodes
    EXPECT_EQ(SettleWindow(0x4D44, fine), kSettleElsewhere);      // FAT
    EXPECT_EQ(SettleWindow(0x6969, fine), kSettleElsewhere);      // NFS
    EXPECT_EQ(SettleWindow(0x65735546, fine), kSettleElsewhere);  // FUSE
    EXPECT_EQ(SettleWindow(0, fine), kSettleElsewhere);
}

TEST_F(IniFile, ChangesInPlaceOfTheSameSizeAreSeenAtOnce) {
    // Rewritten in place, the file keeps its inode and size, and within one
    // clock tick its time stamps too (newer kernels refine a stamp once it has
    // been looked at, older ones and coarse file systems do not): only its
    // content tells the change.
    for (int i = 0; i < 200; ++i) {
        const char value = char('a' + i % 26);
        Put(QByteArray("[S]\nk=") + value + "\n");
        ASSERT_EQ(ReadIniString("S", "k", "", path), QString(QChar(value))) << "rewrite " << i;
    }
    // A file that is replaced, or gone, is read afresh.
    dir.Write("other.ini", "[S]\nk=new\n");
    // rename puts a file with another inode at the same path; the read must drop whatever it kept
    // of the old file.
    ASSERT_EQ(::rename(QFile::encodeName(dir.File("other.ini")).constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_EQ(ReadIniString("S", "k", "", path), "new");
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(ReadIniString("S", "k", "gone", path), "gone");
}

// A folder stands where the file should be: reads give the default and no names, the write fails
// with one message, and the file inside the folder is untouched.
TEST_F(IniFile, FileThatIsAFolder) {
    dir.Write("test.ini/inside", "x");
    EXPECT_EQ(ReadIniString("S", "k", "d", path), "d");
    QStringList names;
    EXPECT_EQ(ReadIniSectionNames(names, path), 0);
    RecordingUi ui;
    WriteIniString("S", "k", "v", path);
    ASSERT_EQ(ui.Messages.size(), 1);
    EXPECT_TRUE(ui.Messages[0].Text.endsWith(QString::fromUtf8("の文字列書き込みに失敗しました")));
    EXPECT_EQ(dir.Read("test.ini/inside"), "x");
}

// A FIFO at the path, which a plain open would wait on for a writer: the read must return the
// default at once, and the write must fail with one message.
TEST_F(IniFile, PipeNeverBlocks) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(ReadIniString("S", "k", "d", path), "d");
    RecordingUi ui;
    WriteIniBool("S", "k", true, path);
    EXPECT_EQ(ui.Messages.size(), 1);
}

// Ten writes the code refuses: a line end or NUL in any part, an empty section, a blank key, and
// keys holding '=' or starting with ';' or '['. Each gets its own standard-error line, the file
// gets one message, and its bytes stay as they were.
TEST_F(IniFile, TextThatWouldBreakTheFileIsRefused) {
    Put("[S]\nk=1\n");
    const QByteArray before = Bytes();
    struct Bad {
        QString section, key, value;
    };
    const Bad cases[] = {
        {"S", "k", "1\n[Evil]\nx=1"},
        {"S", "k", "1\r2"},
        {"S", "k", QString::fromUtf8("a\0b", 3)},
        {"S\n", "k", "1"},
        {"S", "k\n", "1"},
        {"", "k", "1"},
        {"S", " ", "1"},
        {"S", "a=b", "1"},
        {"S", ";k", "1"},
        {"S", "[k]", "1"},
    };
    RecordingUi ui;
    StderrCapture captured;
    for (const Bad& c : cases) WriteIniString(c.section, c.key, c.value, path);
    // SkipEmptyParts drops the empty piece after the last '\n', so the count equals the number of
    // refused writes.
    const QStringList errors = QString::fromStdString(captured.Lines()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(ui.Messages.size(), 1);  // one file, one message
    ASSERT_EQ(errors.size(), qsizetype(std::size(cases)));
    // Line ends in a name stay inside the one line that reports it.
    EXPECT_EQ(errors[3].toStdString(),
              ("KOVA: " + path + ": [S\\x0a] k: not written: the text would break the file's lines").toStdString());
    EXPECT_EQ(Bytes(), before);
}

TEST_F(IniFile, WriteThroughALinkKeepsTheTargetsModeAndOwnerAndLeavesNoTemporaryFile) {
    Put("[S]\nk=1\n");
    const QByteArray target = QFile::encodeName(path);
    ASSERT_EQ(::chmod(target.constData(), 0640), 0);
    // Only root can give a file away; anyone else checks that it stays theirs.
    const bool root = ::geteuid() == 0;
    // As root the target is given another owner and group, so a file made anew by the writing
    // process, which would belong to root, shows up here.
    const uid_t owner = root ? 4321 : ::geteuid();
    const gid_t group = root ? 4322 : ::getegid();
    if (root) ASSERT_EQ(::chown(target.constData(), owner, group), 0);
    const QString link = dir.File("link.ini");
    ASSERT_TRUE(QFile::link(path, link));
    RecordingUi ui;
    WriteIniLong("S", "k", 2, link);
    IniBatch batch(link);
    batch.WriteLong("S", "j", 3);
    EXPECT_TRUE(batch.Commit());
    EXPECT_TRUE(ui.Messages.isEmpty());
    // The link must still be a link: the writes went to its target and did not replace the link
    // with a regular file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Bytes(), "[S]\nk=2\nj=3\n");
    struct stat st;
    ASSERT_EQ(::stat(target.constData(), &st), 0);
    // 07777 masks off the file-type bits of st_mode, so only the permission bits are compared.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    // Only the link and its target remain, so the temporaries of both writes were renamed or
    // removed.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"link.ini", "test.ini"}));
}

TEST_F(IniFile, FailedWriteLeavesNoEmptyFile) {
    // A value the write refuses must not leave behind the file it would have made.
    RecordingUi ui;
    WriteIniString("S", "k", "a\nb", path);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// ---- Killed writers -------------------------------------------------------

const char* const kWriterFile = "KOVA_INI_TEST_WRITER_FILE";
// Environment variables that pass the file, the key prefix and the key to wait for from a test to
// the helper process it starts.
const char* const kWriterPrefix = "KOVA_INI_TEST_WRITER_PREFIX";
const char* const kWriterAwait = "KOVA_INI_TEST_WRITER_AWAIT";

// Writes a big value to the file again and again until it is killed.
KOVA_TEST_HELPER(EndlessWriter) {
    const QString file = qEnvironmentVariable(kWriterFile);
    // Four million characters make each write long enough that a kill is likely to land while a
    // temporary exists.
    const QString big(4 * 1024 * 1024, u'x');
    RecordingUi ui;  // a failure must not wait for a click
    // The leading number differs on every pass, so each write carries new content.
    for (int i = 0;; ++i) WriteIniString("S", "k", QString::number(i) + big, file);
}

QStringList Temporaries(const QString& folder) {
    // Matches hidden files whose names end in a dot and six characters, the shape of the
    // temporaries a write leaves, such as ".test.ini." followed by six.
    return QDir(folder).entryList({".*.??????"}, QDir::Files | QDir::Hidden | QDir::System);
}

// Sets a file's modification time minutes back, as a leftover's would be.
void Age(const QString& file, int seconds = 600) {
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    // Both the access and the modification time are set to now minus seconds, ten minutes by
    // default; AT_SYMLINK_NOFOLLOW ages a link itself and not its target.
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
        << file.toStdString();
}

TEST_F(IniFile, AWriterKilledMidWriteLeavesATemporaryThatIsRemovedOnceStale) {
    Put("[S]\nk=1\n");
    QProcessEnvironment env;
    env.insert(kWriterFile, path);
    QStringList left;
    // The kill may come just after a rename; then there is nothing to see, and we go again.
    for (int attempt = 0; attempt < 20 && left.isEmpty(); ++attempt) {
        QProcess writer;
        StartTestHelper(writer, "EndlessWriter", env);
        ASSERT_TRUE(writer.waitForStarted(30000));
        // Polls every 200 µs, for up to a minute, until a temporary appears, then kills the writer
        // at once so that it dies in mid-write.
        QDeadlineTimer deadline(60000);
        while (Temporaries(dir.Path()).isEmpty() && !deadline.hasExpired()) QThread::usleep(200);
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(30000));
        left = Temporaries(dir.Path());
    }
    // The killed writer left exactly one temporary, named after the file it was writing.
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].startsWith(".test.ini.")) << left[0].toStdString();
    // The file itself is whole: the old content or a complete new one.
    const QString value = ReadIniString("S", "k", "", path);
    EXPECT_TRUE(value == "1" || value.endsWith(QString(4 * 1024 * 1024, u'x')));

    // Young, it may belong to a writer at work; stale, it goes.
    RemoveStaleIniTemporaries(dir.Path());
    // A fresh leftover survives a sweep unchanged. After Age sets its time ten minutes back, the
    // next sweep removes it, and the file's value stays as it was.
    EXPECT_EQ(Temporaries(dir.Path()), left);
    Age(dir.File(left[0]));
    RemoveStaleIniTemporaries(dir.Path());
    EXPECT_TRUE(Temporaries(dir.Path()).isEmpty());
    EXPECT_EQ(ReadIniString("S", "k", "", path), value);
}

TEST_F(IniFile, OnlyStaleTemporariesOfProfileFilesThatNobodyWritesAreRemoved) {
    // Removed: hidden, named after a file with an ini or kvs extension in any letter case, with
    // six letters or digits after the last dot, in the folder or one level below, and aged.
    const QStringList gone{".KOVA.ini.AbC123", ".Drive.INI.000000", "Skin/.Default.kvs.zZ9yY8"};
    // Each is kept for one reason: a five-character suffix, no leading dot, a .txt name, a fresh
    // time, a held lock, being a folder, being a symbolic link, lying two levels deep, or a '-' in
    // the suffix.
    QStringList kept{".KOVA.ini.AbC12",     "KOVA.ini.AbC123",        ".notes.txt.AbC123",
                     ".Memory.ini.Young1",  ".CPU.ini.Locked",        ".Resource.ini.Folder",
                     ".Program.ini.Link12", "Skin/Sub/.A.kvs.AbC123", ".KOVA.ini.AbC-23"};
    for (const QString& name : gone + kept)
        if (name != ".Resource.ini.Folder" && name != ".Program.ini.Link12") dir.Write(name, "[S]\nk=1\n");
    ASSERT_TRUE(QDir().mkdir(dir.File(".Resource.ini.Folder")));
    // The link points at a kept file without a leading dot; that file is checked at the end to
    // show the sweep did not follow the link.
    ASSERT_TRUE(QFile::link(dir.File("KOVA.ini.AbC123"), dir.File(".Program.ini.Link12")));
    if (::geteuid() == 0) {
        // Another user's file in our folder is none of ours.
        dir.Write(".Other.ini.AbC123", "x");
        ASSERT_EQ(::chown(QFile::encodeName(dir.File(".Other.ini.AbC123")).constData(), 4321, 4321), 0);
        kept << ".Other.ini.AbC123";
    }
    for (const QString& name : gone + kept)
        if (name != ".Memory.ini.Young1") Age(dir.File(name));
    // CPU.ini is being written: its writer holds its lock.
    dir.Write("CPU.ini", "[S]\n");
    QFile cpu(dir.File("CPU.ini"));
    ASSERT_TRUE(cpu.open(QIODevice::ReadOnly));
    // The exclusive lock on CPU.ini is held through cpu's descriptor until close; LOCK_NB makes
    // the test fail instead of waiting if the lock cannot be had.
    ASSERT_EQ(::flock(cpu.handle(), LOCK_EX | LOCK_NB), 0);

    RemoveStaleIniTemporaries(dir.Path());
    for (const QString& name : gone) EXPECT_FALSE(QFileInfo::exists(dir.File(name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo(dir.File(name)).exists() || QFileInfo(dir.File(name)).isSymLink()) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.File("KOVA.ini.AbC123")));

    // Once its writer is done, it is a leftover like any other.
    cpu.close();
    RemoveStaleIniTemporaries(dir.Path());
    EXPECT_FALSE(QFileInfo::exists(dir.File(".CPU.ini.Locked")));
}

// Settings kept in another folder (a dotfiles folder, say) and linked into
// the program folder: a write makes its temporary beside the target, so its
// leftovers are found there, and only the linked file's own.
TEST_F(IniFile, AWriteThroughALinkRemovesTheStaleTemporariesBesideItsTarget) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString target = elsewhere.filePath("KOVA.ini");
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(elsewhere.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write(bytes);
    };
    put("KOVA.ini", "[S]\nk=1\n");
    // The fixture's path becomes a link into the other folder, where its target and the would-be
    // leftovers live.
    ASSERT_TRUE(QFile::link(target, path));
    // Only aged hidden temporaries named for the target's own file go. The shapes kept in the
    // previous test are kept here too, and so is a temporary of another file.
    const QStringList gone{".KOVA.ini.AbC123", ".KOVA.ini.000000"};
    QStringList kept{".KOVA.ini.Young1",   ".KOVA.ini.AbC12",  ".KOVA.ini.AbC-23", "KOVA.ini.AbC123",
                     ".Memory.ini.AbC123", ".KOVA.ini.Folder", ".KOVA.ini.Link12"};
    for (const QString& name : gone + kept)
        if (name != ".KOVA.ini.Folder" && name != ".KOVA.ini.Link12") put(name, "[S]\nk=0\n");
    ASSERT_TRUE(QDir().mkdir(elsewhere.filePath(".KOVA.ini.Folder")));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("KOVA.ini.AbC123"), elsewhere.filePath(".KOVA.ini.Link12")));
    if (::geteuid() == 0) {
        put(".KOVA.ini.Other1", "x");
        ASSERT_EQ(::chown(QFile::encodeName(elsewhere.filePath(".KOVA.ini.Other1")).constData(), 4321, 4321), 0);
        kept << ".KOVA.ini.Other1";
    }
    for (const QString& name : gone + kept)
        if (name != ".KOVA.ini.Young1") Age(elsewhere.filePath(name));

    RecordingUi ui;
    // A single write through the link sweeps the folder beside its target as a side effect.
    WriteIniLong("S", "k", 2, path);
    EXPECT_TRUE(ui.Messages.isEmpty());
    for (const QString& name : gone) EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(name))) << name.toStdString();
    for (const QString& name : kept) {
        const QFileInfo info(elsewhere.filePath(name));
        EXPECT_TRUE(info.exists() || info.isSymLink()) << name.toStdString();
    }
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "[S]\nk=2\n");
}

// ---- Two writers at once --------------------------------------------------

constexpr int kKeysPerWriter = 500;

// Waits until the file holds key, or the deadline passes.
bool WaitForKey(const QString& file, const QString& key) {
    // Polls every 5 ms, for up to a minute, for a key whose value equals its name, which is how
    // every key in these tests is written.
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (ReadIniString("Race", key, "", file) == key) return true;
        QThread::msleep(5);
    }
    return false;
}

// Writes prefix+from up to prefix+(to-1), one write each, with each value equal to its key, so
// that ExpectEveryKeyOnce can check each line by its two halves.
void WriteKeys(const QString& file, const QString& prefix, int from, int to) {
    for (int i = from; i < to; ++i) {
        const QString key = prefix + QString::number(i);
        WriteIniString("Race", key, key, file);
    }
}

// The second writer, started by TwoProcessesLoseNothing: single writes, then
// batches of ten.
KOVA_TEST_HELPER(SecondWriter) {
    const QString file = qEnvironmentVariable(kWriterFile);
    const QString prefix = qEnvironmentVariable(kWriterPrefix);
    RecordingUi ui;
    // Its first key is written before it waits, so the other writer, which waits for this key, can
    // see that it is running.
    WriteIniString("Race", prefix + "0", prefix + "0", file);
    // Both are writing from here on.
    if (!WaitForKey(file, qEnvironmentVariable(kWriterAwait, QStringLiteral("A0")))) return 1;
    // Keys 1 to 249 are written one at a time; the loop below writes 250 to 499 in 25 batches of
    // ten.
    WriteKeys(file, prefix, 1, kKeysPerWriter / 2);
    for (int i = kKeysPerWriter / 2; i < kKeysPerWriter; i += 10) {
        IniBatch batch(file);
        for (int j = i; j < i + 10; ++j)
            batch.WriteString("Race", prefix + QString::number(j), prefix + QString::number(j));
        if (!batch.Commit()) return 1;
    }
    // Exit code 0 only if no write showed a message; the parent checks the code.
    return ui.Messages.isEmpty() ? 0 : 1;
}

// Well formed after two writers of 500 keys each: the untouched head, one
// section, every key once, nothing else.
void ExpectEveryKeyOnce(const QByteArray& bytes) {
    const QList<QByteArray> lines = bytes.split('\n');
    // Three head lines, 1000 key lines, and the empty piece after the final line end: 1004 pieces.
    ASSERT_EQ(lines.size(), 3 + 2 * kKeysPerWriter + 1);
    EXPECT_EQ(lines[0], "; shared file");
    EXPECT_EQ(lines[1], "[Race]");
    EXPECT_EQ(lines[2], "Keep=me");
    EXPECT_EQ(lines.last(), "");
    QSet<QByteArray> seen;
    for (qsizetype i = 3; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> kv = lines[i].split('=');
        // Exactly two parts: a line with a stray '=', or two lines run together, fails here.
        ASSERT_EQ(kv.size(), 2) << lines[i].constData();
        EXPECT_EQ(kv[0], kv[1]);
        seen.insert(kv[0]);
    }
    // All of A0–A499 and B0–B499 must be present; with the key lines fixed at 1000, this also
    // rules out any key appearing twice.
    for (const char* prefix : {"A", "B"})
        for (int i = 0; i < kKeysPerWriter; ++i)
            EXPECT_TRUE(seen.contains(prefix + QByteArray::number(i))) << prefix << i;
}

// Starts the helper writing B keys and waits for its first one to land, then writes the A keys
// here while it runs; the helper in turn waits for A0.
TEST_F(IniFile, TwoProcessesLoseNothing) {
    Put("; shared file\n[Race]\nKeep=me\n");
    QProcess other;
    QProcessEnvironment env;
    env.insert(kWriterFile, path);
    env.insert(kWriterPrefix, "B");
    StartTestHelper(other, "SecondWriter", env);
    ASSERT_TRUE(other.waitForStarted(30000));
    ASSERT_TRUE(WaitForKey(path, "B0"));
    RecordingUi ui;
    WriteKeys(path, "A", 0, kKeysPerWriter);
    ASSERT_TRUE(other.waitForFinished(300000));
    EXPECT_EQ(other.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(other.exitCode(), 0);
    EXPECT_TRUE(ui.Messages.isEmpty());
    ExpectEveryKeyOnce(Bytes());
}

// ---- A folder that takes no new file --------------------------------------

// A folder its user may not write, with profile files in it that they may
// (a copy installed by root, its files given to the user). Root may write
// anywhere, so when the tests run as root the writers are helpers run as
// nobody (setpriv, from util-linux): root owns the folder, nobody the files.
// Anyone else runs them as themselves, in a folder they made read-only.
class ReadOnlyFolder : public IniFile {
protected:
    static constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;

    // Root ignores folder permission bits, so as root the folder stays 0755 and the writers run as
    // uid 65534 instead; anyone else gets a folder without any write bit.
    ReadOnlyFolder() { EXPECT_EQ(::chmod(QFile::encodeName(dir.Path()).constData(), root ? 0755 : 0555), 0); }
    // Gives write permission back, so the folder's entries can be removed when it is cleaned up.
    ~ReadOnlyFolder() override { ::chmod(QFile::encodeName(dir.Path()).constData(), 0755); }

    // A file the writers may write, holding bytes.
    void PutWritable(const QByteArray& bytes) {
        ::chmod(QFile::encodeName(dir.Path()).constData(), 0755);
        // The folder is made writable just long enough to create the file, then closed again.
        Put(bytes);
        ::chmod(QFile::encodeName(dir.Path()).constData(), root ? 0755 : 0555);
        const QByteArray file = QFile::encodeName(path);
        ASSERT_EQ(::chmod(file.constData(), 0644), 0);
        // As root the file goes to uid and gid 65534, so the helpers, running as that user, may
        // write the file but not the root-owned folder.
        if (root) ASSERT_EQ(::chown(file.constData(), kNobody, kNobody), 0);
    }
    // Starts a helper as a writer without root's rights.
    void StartWriter(QProcess& process, const char* helper, QProcessEnvironment env = QProcessEnvironment()) {
        env.insert(kWriterFile, path);
        // setpriv switches the real and effective user and group to 65534 and drops supplementary
        // groups before the helper runs.
        const QStringList runner =
            root ? QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"} : QStringList{};
        StartTestHelper(process, helper, env, runner);
    }
    static void ExpectFinishedWell(QProcess& process) {
        ASSERT_TRUE(process.waitForFinished(300000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }
    ino_t Inode() const {
        struct stat st;
        // 0 stands for a missing file, so a comparison with a real inode fails.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }
    QStringList Entries() const {
        // Hidden and system entries are included, so any temporary or extra file shows up.
        return QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

// Writes that keep, grow and shrink the file, then a new file beside it;
// every failure on standard error.
KOVA_TEST_HELPER(InPlaceWriter) {
    const QString file = qEnvironmentVariable(kWriterFile);
    RecordingUi ui;
    // 2 replaces 1 at the same length. The batch below grows Title from 100 to 300 bytes and adds
    // a section, committed at its closing brace, and then Title shrinks to "short".
    WriteIniLong("Main", "Position", 2, file);
    {
        IniBatch batch(file);
        batch.WriteString("Main", "Title", QString(300, u'w'));
        batch.WriteLong("New", "Key", 1);
    }
    WriteIniString("Main", "Title", "short", file);
    // 1 marks a message from the in-place writes, which must all succeed.
    if (!ui.Messages.isEmpty()) return 1;
    // No new file can be made there.
    WriteIniLong("Main", "Position", 2, QFileInfo(file).dir().filePath("new.ini"));
    return ui.Messages.size() == 1 ? 0 : 2;
}

TEST_F(ReadOnlyFolder, WritableFilesAreWrittenInPlace) {
    PutWritable("; settings\r\n[Main]\r\nPosition=1\r\nTitle=" + QByteArray(100, 't') + "\r\n");
    const ino_t inode = Inode();
    QProcess writer;
    StartWriter(writer, "InPlaceWriter");
    ASSERT_TRUE(writer.waitForStarted(30000));
    ExpectFinishedWell(writer);
    // All three edits are there, with the new section in the file's CRLF style; the unchanged
    // inode shows the file was written in place and not replaced.
    EXPECT_EQ(Bytes(), "; settings\r\n[Main]\r\nPosition=2\r\nTitle=short\r\n[New]\r\nKey=1\r\n");
    EXPECT_EQ(Inode(), inode);
    EXPECT_EQ(Entries(), QStringList{"test.ini"});  // no temporary file, no new file
    EXPECT_EQ(ReadIniString("Main", "Title", "", path), "short");
}

TEST_F(ReadOnlyFolder, TwoWritersInPlaceLoseNothing) {
    PutWritable("; shared file\n[Race]\nKeep=me\n");
    QProcess a, b;
    // Starts a and b as helpers with prefixes A and B, each waiting for the other's first key, so
    // both are running before either goes on.
    for (auto [process, prefix, other] : {std::tuple{&a, "A", "B0"}, std::tuple{&b, "B", "A0"}}) {
        QProcessEnvironment env;
        env.insert(kWriterPrefix, prefix);
        env.insert(kWriterAwait, other);
        StartWriter(*process, "SecondWriter", env);
        ASSERT_TRUE(process->waitForStarted(30000));
    }
    ExpectFinishedWell(a);
    ExpectFinishedWell(b);
    ExpectEveryKeyOnce(Bytes());
    EXPECT_EQ(Entries(), QStringList{"test.ini"});
}

// A writer that rewrites a file in place, as a folder that takes no new file
// makes it: under the file's lock, from the start. What a reader finds must
// be the file before or after a write, never part of each.
TEST_F(IniFile, AReadNeverSeesHalfOfAWriteInPlace) {
    // The key stands first in one version and last in the other: a file half
    // written from its start holds it in neither half.
    const QByteArray filler = QByteArray(79, ';') + '\n';
    // Both versions are 8 + 80 × 1000 = 80008 bytes, so a write from offset 0 replaces every byte
    // without changing the size.
    const QByteArray versions[2] = {"[S]\nk=a\n" + filler.repeated(1000), filler.repeated(1000) + "[S]\nk=b\n"};
    Put(versions[0]);
    std::atomic<int> reads{0};
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 1; i <= 20; ++i) {
            // One read between writes at least, so that the reader is never shut out.
            const int before = reads.load();
            // Opened without O_TRUNC, so the file keeps its size and a reader never sees it
            // emptied; the exclusive lock is taken next.
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
            ::flock(fd, LOCK_EX);
            const QByteArray& bytes = versions[i % 2];
            // Pieces of 4096 bytes with a yield between, so a reader gets many chances to run in
            // mid-write: 80008 bytes make 19 full pieces and a last one of 2184.
            for (qsizetype at = 0; at < bytes.size(); at += 4096) {
                (void)!::pwrite(fd, bytes.constData() + at, size_t(std::min<qsizetype>(4096, bytes.size() - at)),
                                off_t(at));
                std::this_thread::yield();
            }
            ::close(fd);  // and with it the lock
            while (reads.load() == before) std::this_thread::yield();
        }
        // Set after the twentieth write, ending the reader's loop.
        done = true;
    });
    int torn = 0;
    while (!done) {
        const QString value = ReadIniString("S", "k", "", path);
        // Any value other than "a" or "b", the empty default included, counts as torn;
        // incrementing reads also lets the waiting writer go on.
        if (value != "a" && value != "b") ++torn;
        ++reads;
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "of " << reads.load() << " reads";
}

}  // namespace
