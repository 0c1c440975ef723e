/*
 * Exercises the skin file reader and writer. LoadSkinFile turns an INI-style text file into a
 * SkinSettingsRecord and fills any absent key with the record's default. It finds sections and
 * keys in any letter case. SaveSkinFile writes a new file in a fixed section and key order. Saving
 * over an existing file rewrites the known keys where they stand, keeps unknown keys, sections and
 * comment lines, and appends missing keys to their sections and missing sections at the end. The
 * shipped skins must survive a load and save unchanged to the byte.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "common/ProgramFolder.h"
#include "common/mSkinFile.h"
#include "tests/support/TempFolder.h"

namespace {

// The twelve keys as the editor lays out a new file.
const QByteArray NewDefaultSkin =
    "[Main]\nSize=0\nMode=0\nFader=True\nTransparency=128\nClear=True\n"
    "[TitleBar]\nTitle=True\nBackColor=14898176\nForeColor=16777215\n"
    "[BackGround]\nBackColor=0\n"
    "[Outer]\nFrame=True\nColor=14898176\n"
    "[Version]\nSkinVer=0.20\n";

// A missing file yields the default values, and loading must not create the file. Mode Standard
// and Size Large are the values the writer stores as 0, as the new-file and overwrite tests show.
TEST(SkinFile, MissingFileGivesEveryDefault) {
    TempFolder dir;
    const SkinSettingsRecord s = LoadSkinFile(dir.File("Skin/Nothing.kvs"));
    EXPECT_EQ(s.Mode, SkinMode::Standard);
    EXPECT_EQ(s.Size, SkinSize::Large);
    EXPECT_TRUE(s.Fader);
    EXPECT_EQ(s.Transparency, 128);
    EXPECT_TRUE(s.Clear);
    EXPECT_TRUE(s.TitleBar);
    EXPECT_EQ(s.TitleBackColor, 14898176);
    EXPECT_EQ(s.TitleForeColor, 16777215);
    EXPECT_EQ(s.BackColor, 0);
    EXPECT_TRUE(s.OuterFrame);
    EXPECT_EQ(s.FrameColor, 14898176);
    EXPECT_FALSE(QFileInfo::exists(dir.File("Skin/Nothing.kvs")));
}

// Lower-case section names and keys, and the upper-case MODE, are all found. Values are taken as
// read with no clamping: Size 7 becomes a SkinSize with no named value, and "false" and "0" both
// read as false.
TEST(SkinFile, EveryKeyIsReadFromItsOwnPlace) {
    TempFolder dir;
    dir.Write("s.kvs",
              "[main]\nMODE=1\nsize=7\nfader=false\ntransparency=300\nclear=0\n"
              "[titlebar]\ntitle=False\nbackcolor=255\nforecolor=-2147483633\n"
              "[background]\nbackcolor=65280\n"
              "[outer]\nframe=0\ncolor=16711680\n");
    const SkinSettingsRecord s = LoadSkinFile(dir.File("s.kvs"));
    SkinSettingsRecord expected;
    expected.Mode = SkinMode::Phantom;
    expected.Size = static_cast<SkinSize>(7);
    expected.Fader = false;
    expected.Transparency = 300;  // carried unchanged: the bar decides what to do with it
    expected.Clear = false;
    expected.TitleBar = false;
    expected.TitleBackColor = 255;
    expected.TitleForeColor = -2147483633;
    expected.BackColor = 65280;
    expected.OuterFrame = false;
    expected.FrameColor = 16711680;
    EXPECT_EQ(s, expected);
}

// An empty value reads as true, like the default, and so does any nonzero number such as "-3". "0"
// and False in any letter case read as false.
TEST(SkinFile, BooleanTexts) {
    struct Case {
        const char* text;
        bool clear;
    } cases[] = {{"", true}, {"0", false}, {"1", true}, {"True", true}, {"FALSE", false}, {"-3", true}};
    TempFolder dir;
    for (const Case& c : cases) {
        // The same file is rewritten each round, so each case loads a file holding only its own
        // Clear key.
        dir.Write("b.kvs", QByteArray("[Main]\nClear=") + c.text + "\n");
        EXPECT_EQ(LoadSkinFile(dir.File("b.kvs")).Clear, c.clear) << "Clear=" << c.text;
    }
}

// A default record saved where no file exists must give exactly the NewDefaultSkin bytes: LF line
// ends and SkinVersionText as SkinVer.
TEST(SkinFile, NewFileComesOutInTheEditorsLayout) {
    TempFolder dir;
    SaveSkinFile(dir.File("New.kvs"), SkinSettingsRecord{}, SkinVersionText());
    EXPECT_EQ(dir.Read("New.kvs"), NewDefaultSkin);
}

TEST(SkinFile, TitleBandOffStoresButtonFaceColours) {
    TempFolder dir;
    SkinSettingsRecord s;
    s.TitleBar = false;
    s.TitleBackColor = s.TitleForeColor = -2147483633;
    SaveSkinFile(dir.File("Off.kvs"), s, QStringLiteral("0.20"));
    const QByteArray bytes = dir.Read("Off.kvs");
    EXPECT_TRUE(bytes.contains("[TitleBar]\nTitle=False\nBackColor=-2147483633\nForeColor=-2147483633\n"))
        << bytes.constData();
    // The record loaded back compares equal, so the negative colours round-trip as signed decimal
    // text.
    EXPECT_EQ(LoadSkinFile(dir.File("Off.kvs")), s);
}

TEST(SkinFile, SavingOverAFileKeepsItsOwnKeysAndPlaces) {
    TempFolder dir;
    // The comment line, the unknown Author key and the [Extra] section must survive. The
    // lower-case backcolor key must be updated in place, not added a second time.
    dir.Write("Mine.kvs", "; my skin\n[Main]\nMode=1\nAuthor=me\nSize=1\n[Extra]\nk=v\n[TitleBar]\nbackcolor=1\n");
    SkinSettingsRecord s;
    s.Mode = SkinMode::Standard;
    s.Size = SkinSize::Large;
    s.TitleBackColor = 255;
    SaveSkinFile(dir.File("Mine.kvs"), s, QStringLiteral("0.20"));
    EXPECT_EQ(dir.Read("Mine.kvs"),
              QByteArray("; my skin\n[Main]\nMode=0\nAuthor=me\nSize=0\nFader=True\nTransparency=128\nClear=True\n"
                         "[Extra]\nk=v\n"
                         "[TitleBar]\nbackcolor=255\nTitle=True\nForeColor=16777215\n"
                         "[BackGround]\nBackColor=0\n[Outer]\nFrame=True\nColor=14898176\n[Version]\nSkinVer=0.20\n"));
}

// Chopping that many bytes off the end removes exactly the [Version] section, because
// NewDefaultSkin ends with it.
TEST(SkinFile, VersionSectionDoesNotMatterForLoading) {
    TempFolder dir;
    dir.Write("with.kvs", NewDefaultSkin);
    QByteArray without = NewDefaultSkin;
    without.chop(QByteArray("[Version]\nSkinVer=0.20\n").size());
    dir.Write("without.kvs", without);
    EXPECT_EQ(LoadSkinFile(dir.File("with.kvs")), LoadSkinFile(dir.File("without.kvs")));
}

TEST(SkinFile, PathAndVersionText) {
    EXPECT_EQ(SkinFilePath("/home/u/kova/Skin", "Blue"), "/home/u/kova/Skin/Blue.kvs");
    // SkinFilePath joins the folder and the name with one slash and appends .kvs. It does not look
    // for an existing separator or extension.
    EXPECT_EQ(SkinFilePath("/home/u/kova/Skin/", "Blue"), "/home/u/kova/Skin//Blue.kvs");  // nothing removed
    EXPECT_EQ(SkinFilePath("Skin", "a.b"), "Skin/a.b.kvs");
    EXPECT_EQ(SkinVersionText(), "0.20");
}

// The shipped skins are written exactly as the editor would write them, so
// Vestamo can open and save them without reshuffling a byte.
TEST(SkinFile, ShippedSkinsAreInTheEditorsLayout) {
    // When no Default.kvs sits beside the test executable, the skins folder is found relative to
    // this source file instead.
    QString folder = PathJoin(ExecutableFolder(), "Skin");
    if (!QFileInfo::exists(PathJoin(folder, "Default.kvs")))
        folder = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath("../../skins");
    const QStringList skins = QDir(folder).entryList({"*.kvs"}, QDir::Files);
    ASSERT_TRUE(skins.contains("Default.kvs")) << folder.toStdString();
    ASSERT_GE(skins.size(), 3);
    TempFolder dir;
    for (const QString& name : skins) {
        QFile f(PathJoin(folder, name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray shipped = f.readAll();
        // Each skin is saved to a fresh file in the temporary folder. The comparison therefore
        // checks the new-file layout, not an in-place rewrite.
        SaveSkinFile(dir.File(name), LoadSkinFile(f.fileName()), SkinVersionText());
        EXPECT_EQ(dir.Read(name), shipped) << name.toStdString();
    }
    // Default.kvs must also hold exactly the default record.
    EXPECT_EQ(LoadSkinFile(PathJoin(folder, "Default.kvs")), SkinSettingsRecord{});
}

}  // namespace
