/*
 * Tests for choosing and filling the program's writable folder. InstalledProgram builds a
 * temporary tree with the executable's folder at usr/bin and shipped data in usr/share/kova. Env
 * then describes it with no KovaHome, that bin folder, a config home and a home folder, none of
 * which exist yet. PrepareProgramFolder must pick a folder and copy the shipped skins and text
 * files into it without overwriting anything. ResolveProgramFolder only picks the folder and
 * creates it.
 */
#include "common/ProgramFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/support/TempFolder.h"

namespace {

// Parent folders are made first, so any nested path takes one call. The ASSERT inside returns from
// this helper only, not from the calling test.
void Put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Get(const QString& path) {
    QFile f(path);
    // A missing file reads as <missing>, so a failed comparison shows it was absent rather than
    // empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// An installed program: prefix/bin/kova with its data in prefix/share/kova.
class InstalledProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        bin = root.filePath("usr/bin");
        share = root.filePath("usr/share/kova");
        QDir().mkpath(bin);
        Put(share + "/Skin/Default.kvs", "[Main]\nSize=0\n");
        Put(share + "/Skin/Small.kvs", "[Main]\nSize=1\n");
        Put(share + "/Skin/notes.txt", "not a skin");
        Put(share + "/ReadMe.txt", "manual");
        Put(share + "/update.txt", "history");
        // Shipped files are read-only; the copies must still be the user's to edit.
        for (const char* f : {"/Skin/Default.kvs", "/Skin/Small.kvs", "/ReadMe.txt", "/update.txt"})
            QFile::setPermissions(share + f, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    // The empty first field means no KovaHome; bin stands for the executable's folder.
    ProgramFolderEnvironment Env() const { return {QString(), bin, root.filePath("config"), root.filePath("home")}; }

    QTemporaryDir root;
    QString bin, share;
};

TEST_F(InstalledProgram, FirstStartCreatesAndFillsTheConfigFolder) {
    const QString folder = PrepareProgramFolder(Env());
    EXPECT_EQ(folder, root.filePath("config/kova"));
    EXPECT_EQ(Get(folder + "/Skin/Default.kvs"), "[Main]\nSize=0\n");
    EXPECT_EQ(Get(folder + "/Skin/Small.kvs"), "[Main]\nSize=1\n");
    // Only .kvs files are copied from the skin folder.
    EXPECT_FALSE(QFileInfo::exists(folder + "/Skin/notes.txt"));
    EXPECT_EQ(Get(folder + "/ReadMe.txt"), "manual");
    EXPECT_EQ(Get(folder + "/update.txt"), "history");
    // SetUp made the source read-only, so the copy must not keep those permissions.
    EXPECT_TRUE(QFile::permissions(folder + "/Skin/Default.kvs") & QFileDevice::WriteOwner);
}

TEST_F(InstalledProgram, AFolderMadeByHandGetsTheShippedFilesAndKeepsItsOwn) {
    const QString folder = root.filePath("config/kova");
    Put(folder + "/Program.ini", "[Main]\nCount=0\n");
    // A folder that already exists is still topped up, and its own files stay.
    EXPECT_EQ(PrepareProgramFolder(Env()), folder);
    EXPECT_EQ(Get(folder + "/Program.ini"), "[Main]\nCount=0\n");
    EXPECT_EQ(Get(folder + "/Skin/Default.kvs"), "[Main]\nSize=0\n");
    EXPECT_EQ(Get(folder + "/Skin/Small.kvs"), "[Main]\nSize=1\n");
    EXPECT_EQ(Get(folder + "/ReadMe.txt"), "manual");
    EXPECT_EQ(Get(folder + "/update.txt"), "history");
}

TEST_F(InstalledProgram, AnUpgradeAddsNewFilesAndNeverOverwritesTheUsers) {
    const QString folder = PrepareProgramFolder(Env());
    Put(folder + "/Skin/Default.kvs", "[Main]\nSize=1\n; mine\n");
    Put(folder + "/ReadMe.txt", "my notes");
    Put(folder + "/Skin/Mine.kvs", "mine");
    // The new version ships another skin and a new manual.
    Put(share + "/Skin/Aurora.kvs", "[Main]\nMode=1\n");
    Put(share + "/ReadMe.txt", "new manual");
    // The second run adds Aurora.kvs and leaves the user's edited and added files alone. The
    // sorted listing proves nothing else came or went.
    EXPECT_EQ(PrepareProgramFolder(Env()), folder);
    EXPECT_EQ(Get(folder + "/Skin/Aurora.kvs"), "[Main]\nMode=1\n");
    EXPECT_EQ(Get(folder + "/Skin/Default.kvs"), "[Main]\nSize=1\n; mine\n");
    EXPECT_EQ(Get(folder + "/Skin/Mine.kvs"), "mine");
    EXPECT_EQ(Get(folder + "/ReadMe.txt"), "my notes");
    EXPECT_EQ(QDir(folder + "/Skin").entryList(QDir::Files, QDir::Name),
              QStringList({"Aurora.kvs", "Default.kvs", "Mine.kvs", "Small.kvs"}));
}

TEST_F(InstalledProgram, EveryStartBringsBackAMissingShippedFile) {
    const QString folder = PrepareProgramFolder(Env());
    ASSERT_TRUE(QFile::remove(folder + "/Skin/Small.kvs"));
    ASSERT_TRUE(QFile::remove(folder + "/update.txt"));
    // Copying happens on each call, not only when the folder is first made.
    PrepareProgramFolder(Env());
    EXPECT_EQ(Get(folder + "/Skin/Small.kvs"), "[Main]\nSize=1\n");
    EXPECT_EQ(Get(folder + "/update.txt"), "history");
}

TEST_F(InstalledProgram, ResolvingAloneCopiesNothing) {
    const QString folder = ResolveProgramFolder(Env());
    EXPECT_EQ(folder, root.filePath("config/kova"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The folder exists but stays empty, so copying belongs to PrepareProgramFolder alone.
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST_F(InstalledProgram, FilesBesideTheExecutableComeFirst) {
    Put(bin + "/Skin/Blue.kvs", "blue");
    Put(bin + "/ReadMe.txt", "local manual");
    const QString folder = PrepareProgramFolder(Env());
    // A Skin folder beside the executable replaces the shared one, so Default.kvs and Small.kvs
    // are not copied. A file absent there, such as update.txt, still comes from share.
    EXPECT_EQ(QDir(folder + "/Skin").entryList(QDir::Files), QStringList{"Blue.kvs"});
    EXPECT_EQ(Get(folder + "/ReadMe.txt"), "local manual");
    EXPECT_EQ(Get(folder + "/update.txt"), "history");
}

TEST_F(InstalledProgram, ConfigHomeFallsBackToDotConfig) {
    ProgramFolderEnvironment env = Env();
    env.ConfigHome.clear();
    EXPECT_EQ(PrepareProgramFolder(env), root.filePath("home/.config/kova"));
    env.ConfigHome = "relative/config";  // not absolute: ignored
    EXPECT_EQ(PrepareProgramFolder(env), root.filePath("home/.config/kova"));
    EXPECT_TRUE(QFileInfo::exists(root.filePath("home/.config/kova/Skin/Default.kvs")));
}

TEST_F(InstalledProgram, KovaHomeWins) {
    ProgramFolderEnvironment env = Env();
    env.KovaHome = root.filePath("mine") + "/";
    // The trailing slash is dropped, and no config folder is made.
    EXPECT_EQ(PrepareProgramFolder(env), root.filePath("mine"));
    EXPECT_TRUE(QFileInfo::exists(root.filePath("mine/Skin/Default.kvs")));
    EXPECT_FALSE(QFileInfo::exists(root.filePath("config/kova")));
}

TEST_F(InstalledProgram, AnUnpackedCopyWhoseFolderIsWritableStillUsesTheConfigFolder) {
    ASSERT_TRUE(QFileInfo(bin).isWritable());
    EXPECT_EQ(PrepareProgramFolder(Env()), root.filePath("config/kova"));
    // Here bin holds no program files, so being writable alone does not make it the folder.
    // Nothing is written beside the executable.
    EXPECT_TRUE(QDir(bin).isEmpty());
}

TEST(ProgramFolder, WritablePortableFolderIsUsedAsItIs) {
    QTemporaryDir root;
    const QString portable = root.filePath("KOVA");
    Put(portable + "/Skin/Default.kvs", "x");
    Put(portable + "/KOVA.ini", "[Main]\n");
    EXPECT_EQ(PrepareProgramFolder({QString(), portable, root.filePath("config"), root.filePath("home")}), portable);
    // The folder that already holds skins and KOVA.ini comes back unchanged, and no config folder
    // is created.
    EXPECT_EQ(QDir(portable).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"KOVA.ini", "Skin"}));
    EXPECT_FALSE(QFileInfo::exists(root.filePath("config")));
}

TEST(ProgramFolder, APortableCopyFillsTheKovaHomeItIsGiven) {
    QTemporaryDir root;
    const QString portable = root.filePath("KOVA");
    Put(portable + "/Skin/Default.kvs", "x");
    Put(portable + "/ReadMe.txt", "manual");
    const QString home = root.filePath("elsewhere");
    EXPECT_EQ(PrepareProgramFolder({home, portable, QString(), root.filePath("home")}), home);
    EXPECT_EQ(Get(home + "/Skin/Default.kvs"), "x");
    EXPECT_EQ(Get(home + "/ReadMe.txt"), "manual");
    EXPECT_FALSE(QFileInfo::exists(home + "/update.txt"));  // not shipped: nothing to copy
}

TEST(ProgramFolder, ExistingKovaHomeIsLeftAsItIs) {
    TempFolder home;
    EXPECT_EQ(ProgramFolder(), QDir::cleanPath(home.Path()));
    EXPECT_TRUE(QDir(home.Path()).isEmpty());
}

TEST(ProgramFolder, PathJoin) {
    EXPECT_EQ(PathJoin("/home/u/kova", "KOVA.ini"), "/home/u/kova/KOVA.ini");
    // Joining onto the root gives one slash, not two.
    EXPECT_EQ(PathJoin("/", "KOVA.ini"), "/KOVA.ini");
}

TEST(ProgramFolder, ExecutableFolderHoldsThisProgram) {
    // The expected folder comes from the resolved /proc/self/exe, so links to the executable are
    // followed.
    EXPECT_EQ(ExecutableFolder(), QFileInfo(QFileInfo("/proc/self/exe").canonicalFilePath()).path());
}

}  // namespace
