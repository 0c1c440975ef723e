// A secret is read only from a file its owner alone may read, and only the
// one line of it.
#include "kova/hosts/SecretFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "tests/support/TempFolder.h"

namespace {

TEST(SecretFile, OnlyTheOwnersOwnRegularFile) {
    // An arbitrary uid standing for the running user.
    const uint32_t me = 1000;
    const struct {
        bool Regular;
        uint32_t Mode, Owner;
        bool Ok;
    } cases[] = {
        {true, 0100600, me, true},    {true, 0100400, me, true},   {true, 0100700, me, true},
        {true, 0100640, me, false},   {true, 0100604, me, false},  {true, 0100660, me, false},
        {true, 0100602, me, false},   {true, 0100610, me, false},  {true, 0100600, 0, false},
        {true, 0100600, 1001, false}, {false, 0010600, me, false},
    };
    // Problem judges the file type, mode, owner and current uid without touching the disk, and an
    // empty result means accepted. Only modes 0600, 0400 and 0700 owned by me pass. Any group or
    // other bit, root or another owner, or a FIFO type (0010000) is refused.
    for (const auto& c : cases)
        EXPECT_EQ(SecretFile::Problem(c.Regular, c.Mode, c.Owner, me).isEmpty(), c.Ok) << std::oct << c.Mode;
}

class SecretFileRead : public ::testing::Test {
protected:
    // Writes bytes into the temporary folder, sets their mode and returns the full path. A failing
    // chmod marks the test failed but still returns the path.
    QString Put(const char* name, const QByteArray& bytes, mode_t mode) {
        folder.Write(QLatin1String(name), bytes);
        const QString path = folder.File(QLatin1String(name));
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    }
    TempFolder folder;
};

TEST_F(SecretFileRead, ReadsTheLineOfAPrivateFile) {
    // The surrounding spaces and the line end are trimmed away from the value.
    Put("token", "  s3cr3t-token\n", 0600);
    // Relative to the folder given, as Hosts.ini's TokenFile is to the program folder.
    const Secret s = SecretFile::Read(QStringLiteral("token"), folder.Path());
    ASSERT_TRUE(s.Ok()) << s.Problem.toStdString();
    EXPECT_EQ(s.Value, "s3cr3t-token");
    // A CRLF line end is trimmed too. An absolute path needs no base folder, so an empty one is
    // passed.
    Put("readonly", "pw\r\n", 0400);
    EXPECT_EQ(SecretFile::Read(folder.File(QStringLiteral("readonly")), QString()).Value, "pw");
}

TEST_F(SecretFileRead, RefusesWhatOthersMayReadAndSaysNothingOfTheContent) {
    const struct {
        const char* Name;
        QByteArray Bytes;
        mode_t Mode;
        const char* Says;
    } cases[] = {
        {"shared", "s3cr3t", 0644, "所有者以外"},
        {"group", "s3cr3t", 0640, "所有者以外"},
        {"empty", "\n", 0600, "空です"},
        {"two_lines", "s3cr3t\nmore\n", 0600, "一行ではない"},
        {"tab", "s3\tcr3t", 0600, "制御文字"},
        {"long", QByteArray(SecretFile::kMaxBytes + 1, 'x'), 0600, "長すぎます"},
    };
    for (const auto& c : cases) {
        // Each file is refused with an empty Value and a Problem that names the fault.
        const Secret s = SecretFile::Read(Put(c.Name, c.Bytes, c.Mode), QString());
        EXPECT_FALSE(s.Ok()) << c.Name;
        EXPECT_TRUE(s.Value.isEmpty()) << c.Name;
        EXPECT_TRUE(s.Problem.contains(QString::fromUtf8(c.Says))) << c.Name << ": " << s.Problem.toStdString();
        // The Problem text must never quote the secret itself.
        EXPECT_FALSE(s.Problem.contains(QStringLiteral("s3cr3t"))) << c.Name;
    }
}

TEST_F(SecretFileRead, JudgesWhatALinkLeadsToAndNeverWaitsOnAPipe) {
    const QString shared = Put("shared", "s3cr3t", 0644);
    const QString link = folder.File(QStringLiteral("link"));
    // The link's target is 0644, so refusing the link shows that the target's mode is judged, not
    // the link's.
    ASSERT_EQ(::symlink(QFile::encodeName(shared).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_FALSE(SecretFile::Read(link, QString()).Ok());
    const QString fifo = folder.File(QStringLiteral("fifo"));
    // The FIFO has no writer, so a Read that opened it blindly would block and hang the test. It
    // must be refused as not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const Secret s = SecretFile::Read(fifo, QString());
    EXPECT_FALSE(s.Ok());
    EXPECT_TRUE(s.Problem.contains(QStringLiteral("通常のファイル")));
    // A missing file is refused as well.
    EXPECT_FALSE(SecretFile::Read(folder.File(QStringLiteral("missing")), QString()).Ok());
}

TEST_F(SecretFileRead, RefusesAFileOfAnotherUser) {
    // Root gives a private file away; anyone else finds one of root's.
    QString path = QStringLiteral("/etc/passwd");
    // Root would own /etc/passwd itself, so as root a private file is handed to uid 65534 instead.
    if (::geteuid() == 0) {
        path = Put("theirs", "s3cr3t", 0600);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
    const Secret s = SecretFile::Read(path, QString());
    EXPECT_FALSE(s.Ok());
    EXPECT_TRUE(s.Problem.contains(QStringLiteral("持ち物ではありません"))) << s.Problem.toStdString();
}

}  // namespace
