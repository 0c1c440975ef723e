/*
 * Tests for the file helpers: existence, path quoting, extension stripping, wildcard search, skin
 * listing and shell open through the fake platform. FindFilesTest rebuilds one fixed folder for
 * every test, and DirectoryOrder makes each expected list follow the file system's own listing
 * order rather than a sorted one.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <filesystem>

#include "common/mFileOperation.h"
#include "platform/fake/FakePlatform.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(FileOperation, FileExistsForFilesAndFolders) {
    TempFolder dir;
    dir.Write("a.txt", "x");
    QDir(dir.Path()).mkdir("sub");
    EXPECT_TRUE(FileExists(dir.File("a.txt")));
    EXPECT_TRUE(FileExists(dir.File("sub")));
    EXPECT_TRUE(FileExists(dir.Path()));
    EXPECT_FALSE(FileExists(dir.File("b.txt")));
    // An empty path counts as missing.
    EXPECT_FALSE(FileExists(""));
}

TEST(FileOperation, QuotePath) {
    // The limit lies between 260 and 261 characters. Up to 260, a path with a space is quoted and
    // a plain one is returned as it is. From 261 on, the result is empty whether or not it would
    // be quoted.
    const QString longName = "/" + QString(258, 'a');  // 259 characters
    struct Case {
        QString path;
        QString quoted;
    } cases[] = {
        {"/opt/Program Files/x", "\"/opt/Program Files/x\""},
        {"/usr/bin/x", "/usr/bin/x"},
        {"", ""},
        {"/a b" + QString(QChar(0)) + "c d", "\"/a b\""},             // the text ends at the first NUL
        {" " + QString(259, 'a'), "\" " + QString(259, 'a') + "\""},  // 260: still quoted
        {QString(260, 'a'), QString(260, 'a')},
        {QString(261, 'a'), ""},  // fills the whole buffer: nothing comes back
        {" " + QString(300, 'a'), ""},
        {longName, longName},
    };
    // The length goes into the failure message because several rows differ only in size.
    for (const Case& c : cases) EXPECT_EQ(QuotePath(c.path), c.quoted) << c.path.size();
}

TEST(FileOperation, RemoveExtension) {
    struct Case {
        const char* path;
        const char* result;
    } cases[] = {
        {"Default.kvs", "Default"},
        {"a.b.kvs", "a.b"},
        {"Default", "Default"},
        {"/home/u/my.skins/Default", "/home/u/my.skins/Default"},  // a dot in a folder is no extension
        {"/home/u/my.skins/Blue.kvs", "/home/u/my.skins/Blue"},
        {"name.", "name"},
        {".kvs", ""},
        {"", ""},
    };
    // Only a dot after the last slash counts. A trailing dot is dropped, and a name that is only
    // an extension becomes empty.
    for (const Case& c : cases) EXPECT_EQ(RemoveExtension(c.path), c.result) << c.path;
}

class FindFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Folder.kvs is a directory, so the expected results show FindFiles matching folders too.
        // old.kvs.bak and x.kvsx check that *.kvs must end the name.
        for (const char* name : {"Default.kvs", "Blue.KVS", "notes.txt", "old.kvs.bak", "x.kvsx"}) dir.Write(name, "");
        QDir(dir.Path()).mkdir("Folder.kvs");
    }
    // The names in the order the directory hands them out.
    QStringList DirectoryOrder(const QStringList& wanted) const {
        QStringList order;
        // Walks the real directory and keeps the wanted names in the order it meets them.
        for (const auto& e : std::filesystem::directory_iterator(dir.Path().toStdString())) {
            const QString n = QString::fromStdString(e.path().filename().string());
            if (wanted.contains(n)) order << n;
        }
        return order;
    }
    TempFolder dir;
};

TEST_F(FindFilesTest, MatchesWithoutRegardToCaseInDirectoryOrderAndAppends) {
    QStringList names{"kept"};
    // The count covers only the new names: three of them, with Blue.KVS included despite its case.
    // They go after the entry already there.
    EXPECT_EQ(FindFiles(dir.Path(), "*.kvs", names), 3);
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(names.first(), "kept");
    EXPECT_EQ(names.mid(1), DirectoryOrder({"Default.kvs", "Blue.KVS", "Folder.kvs"}));
}

TEST_F(FindFilesTest, Wildcards) {
    struct Case {
        const char* pattern;
        QStringList found;
    } cases[] = {
        {"*.txt", {"notes.txt"}},
        {"NOTES.TXT", {"notes.txt"}},
        {"????.kvs", {"Blue.KVS"}},
        {"*.kvs*", {"Default.kvs", "Blue.KVS", "Folder.kvs", "old.kvs.bak", "x.kvsx"}},
        {"d*", {"Default.kvs"}},
        {"*.*", {"Default.kvs", "Blue.KVS", "notes.txt", "old.kvs.bak", "x.kvsx", "Folder.kvs"}},
        {"*.ini", {}},
    };
    for (const Case& c : cases) {
        QStringList names;
        EXPECT_EQ(FindFiles(dir.Path(), c.pattern, names), c.found.size()) << c.pattern;
        EXPECT_EQ(names, DirectoryOrder(c.found)) << c.pattern;
    }
}

TEST_F(FindFilesTest, NothingFoundLeavesTheListAlone) {
    QStringList names{"a", "b"};
    EXPECT_EQ(FindFiles(dir.Path(), "*.ini", names), 0);
    // A folder that does not exist behaves like one with no matches.
    EXPECT_EQ(FindFiles(dir.File("missing"), "*.kvs", names), 0);
    EXPECT_EQ(names, QStringList({"a", "b"}));
}

TEST_F(FindFilesTest, PatternMayNameASubfolder) {
    dir.Write("Skin/Red.kvs", "");
    QStringList names;
    // Only the file name is appended, without the Skin/ part of the pattern.
    EXPECT_EQ(FindFiles(dir.Path(), "Skin/*.KVS", names), 1);
    EXPECT_EQ(names, QStringList{"Red.kvs"});
}

TEST_F(FindFilesTest, ListSkinNames) {
    const QStringList skins = ListSkinNames(dir.Path());
    QStringList expected;
    for (const QString& n : DirectoryOrder({"Default.kvs", "Blue.KVS", "Folder.kvs"}))
        expected << n.left(n.indexOf('.'));
    EXPECT_EQ(skins, expected);
    EXPECT_TRUE(ListSkinNames(dir.File("missing")).isEmpty());
}

TEST(FileOperation, ShellOpenGoesToThePlatform) {
    ScopedFakePlatform fake;
    fake->ShellOpenResult = 42;
    EXPECT_EQ(ShellOpen("/home/u/kova/ReadMe.txt"), 42);
    fake->ShellOpenResult = 0;
    EXPECT_EQ(ShellOpen("/nowhere"), 0);
    EXPECT_EQ(fake->ShellOpened, QStringList({"/home/u/kova/ReadMe.txt", "/nowhere"}));
}

}  // namespace
