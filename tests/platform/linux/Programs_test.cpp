/*
 * Tests LinuxPlatform's StartProgram and ShellOpen by having them run shell scripts written into a
 * temporary folder, then reading what those scripts recorded. Each script writes its arguments,
 * one per NUL, to a ".tmp" file and then renames it, so AwaitFile only ever sees a finished
 * record. For ShellOpen, a script named xdg-open sits in a folder put first on PATH, so the tests
 * can see what path the opener receives and which exit code it ends with. ShellOpen answers above
 * 32 when it starts something and 0 when it cannot.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "common/CommandLine.h"
#include "platform/linux/LinuxPlatform.h"
#include "tests/platform/QtPrinters.h"
#include "tests/platform/ScopedEnv.h"

namespace {

// A folder with a program that writes its arguments, NUL-separated, to the
// file its first argument names.
class ProgramsTest : public ::testing::Test {
protected:
    // The recorder takes its output path as $1 and shifts it away, so the record holds only the
    // arguments under test. Its file name contains a space, so the program path itself must reach
    // the system as one piece.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        recorder_ = dir_.filePath("record args.sh");
        WriteFile(recorder_,
                  "#!/bin/sh\nout=\"$1\"\nshift\nprintf '%s\\0' \"$@\" > \"$out.tmp\"\nmv \"$out.tmp\" \"$out\"\n",
                  true);
    }
    // Adds the owner execute bits to whatever permissions the new file already has, so scripts can
    // be run directly through their #! line.
    void WriteFile(const QString& path, const QByteArray& bytes, bool executable) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        if (executable) {
            ASSERT_TRUE(f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser));
        }
    }
    // The file's content once it appears; empty after the deadline.
    static QByteArray AwaitFile(const QString& path) {
        // Polls every 20 ms for up to 60 s. A file that never appears yields an empty array, so
        // the test's comparisons fail instead of hanging.
        QDeadlineTimer deadline(60000);
        while (!QFileInfo::exists(path) && !deadline.hasExpired()) QThread::msleep(20);
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList Arguments(const QByteArray& record) {
        QStringList args;
        for (const QByteArray& a : record.split('\0')) args << QString::fromUtf8(a);
        // Each argument ends with a NUL, so the split always leaves one empty piece at the end.
        // For the arguments "a" and "", the record "a\0\0" splits into "a", "", "", and dropping
        // the last piece keeps the real empty argument. An empty record becomes an empty list.
        args.removeLast();  // after the final NUL
        return args;
    }

    QTemporaryDir dir_;
    QString recorder_;
};

// Each string contains shell syntax. If any of them passed through a shell, either the marker file
// would appear or the recorded list would differ. The "" and "*" entries also catch arguments that
// are dropped or expanded as globs.
TEST_F(ProgramsTest, HostileArgumentsArriveAsPlainText) {
    LinuxPlatform p;
    const QString out = dir_.filePath("args");
    const QString marker = dir_.filePath("pwned");
    const QStringList hostile = {"; rm -rf ~",
                                 "$(touch " + marker + ")",
                                 "`touch " + marker + "`",
                                 "| touch " + marker,
                                 "&& touch " + marker + " &",
                                 "> " + marker,
                                 "",
                                 "*",
                                 "'quoted' \"double\"",
                                 "line\nbreak",
                                 QString::fromUtf8("日本語 ﾃｽﾄ")};
    ASSERT_TRUE(p.StartProgram(recorder_, QStringList{out} + hostile));
    EXPECT_EQ(Arguments(AwaitFile(out)), hostile);
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(ProgramsTest, AnOptionTextSplitsIntoArgumentsNeverACommand) {
    LinuxPlatform p;
    const QString out = dir_.filePath("split");
    const QString marker = dir_.filePath("pwned");
    const QString option = "-x \"two words\" ; touch " + marker + " && echo $(touch " + marker + ")";
    // SplitCommandLine is expected to split on spaces, keep double-quoted text as one argument
    // without its quotes, and leave ;, && and $( as literal words.
    ASSERT_TRUE(p.StartProgram(recorder_, QStringList{out} + SplitCommandLine(option)));
    EXPECT_EQ(Arguments(AwaitFile(out)),
              QStringList({"-x", "two words", ";", "touch", marker, "&&", "echo", "$(touch", marker + ")"}));
    EXPECT_FALSE(QFileInfo::exists(marker));
}

// A missing path and an empty path both fail: StartProgram returns false and ShellOpen returns 0.
TEST_F(ProgramsTest, MissingProgramsFail) {
    LinuxPlatform p;
    EXPECT_FALSE(p.StartProgram(dir_.filePath("no such program"), {}));
    EXPECT_FALSE(p.StartProgram("", {}));
    EXPECT_EQ(p.ShellOpen(dir_.filePath("no such file")), 0);
    EXPECT_EQ(p.ShellOpen(""), 0);
}

TEST_F(ProgramsTest, ShellOpenStartsProgramsAndHandsDocumentsToTheOpener) {
    // A stand-in for the desktop's opener, first on PATH, records what it is given.
    const QString bin = dir_.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString opened = dir_.filePath("opened");
    WriteFile(bin + "/xdg-open",
              "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + opened.toUtf8() + ".tmp'\nmv '" + opened.toUtf8() + ".tmp' '" +
                  opened.toUtf8() + "'\n",
              true);
    // The xdg-open script's folder is placed ahead of the inherited PATH, so LinuxPlatform finds
    // this script first.
    ScopedEnv path("PATH", bin.toLocal8Bit() + ":" + qgetenv("PATH"));
    LinuxPlatform p;

    // A program is run itself, with no arguments.
    const QString ran = dir_.filePath("ran");
    const QString program = dir_.filePath("program.sh");
    WriteFile(
        program,
        "#!/bin/sh\necho \"$#\" > '" + ran.toUtf8() + ".tmp'\nmv '" + ran.toUtf8() + ".tmp' '" + ran.toUtf8() + "'\n",
        true);
    // The script records $#, so "0\n" shows the program was started directly, with no arguments
    // added.
    EXPECT_GT(p.ShellOpen(program), 32);
    EXPECT_EQ(AwaitFile(ran), "0\n");

    // A document with the executable bit (as on a FAT stick) is still a document.
    const QString document = dir_.filePath("ReadMe file.txt");
    // The file is written with execute bits yet holds text. It must still go to xdg-open as a
    // single argument: its full path.
    WriteFile(document, "KOVA\n", true);
    EXPECT_GT(p.ShellOpen(document), 32);
    const QStringList args = Arguments(AwaitFile(opened));
    ASSERT_EQ(args.size(), 1);
    EXPECT_EQ(args[0], document);
}

// The desktop's opener ends with 3 when nothing can open the file: the caller
// hears of it once the opener has ended, and never of an opener that succeeded.
TEST_F(ProgramsTest, AnOpenerThatCannotOpenTheDocumentIsReported) {
    const QString bin = dir_.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString opened = dir_.filePath("opened");
    // This opener exits with 3 for any path containing "unknown"; for any other path it creates
    // the opened file.
    WriteFile(bin + "/xdg-open",
              "#!/bin/sh\ncase \"$1\" in *unknown*) exit 3;; esac\ntouch '" + opened.toUtf8() + ".tmp'\nmv '" +
                  opened.toUtf8() + ".tmp' '" + opened.toUtf8() + "'\n",
              true);
    ScopedEnv path("PATH", bin.toLocal8Bit() + ":" + qgetenv("PATH"));
    LinuxPlatform p;
    const QString known = dir_.filePath("ReadMe.txt");
    const QString unknown = dir_.filePath("unknown.kvx");
    WriteFile(known, "KOVA\n", false);
    WriteFile(unknown, "?\n", false);

    int knownFailed = 0, unknownFailed = 0;
    EXPECT_GT(p.ShellOpen(known, [&] { ++knownFailed; }), 32);
    // Waiting for the known file to open gives its failure callback time to fire wrongly before
    // the checks below.
    AwaitFile(opened);
    ASSERT_TRUE(QFileInfo::exists(opened));
    EXPECT_GT(p.ShellOpen(unknown, [&] { ++unknownFailed; }), 32);
    QDeadlineTimer deadline(60000);
    while (unknownFailed == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(unknownFailed, 1);
    EXPECT_EQ(knownFailed, 0);
}

TEST_F(ProgramsTest, NoOpenerToStartFailsAtOnce) {
    const QString empty = dir_.filePath("no opener here");
    ASSERT_TRUE(QDir().mkpath(empty));
    const QString document = dir_.filePath("ReadMe.txt");
    WriteFile(document, "KOVA\n", false);
    // PATH names only an empty folder, so no xdg-open can be found. ShellOpen must return 0 at
    // once, and one round of event processing must not also call the callback.
    ScopedEnv path("PATH", empty.toLocal8Bit());
    LinuxPlatform p;
    bool failedLater = false;
    EXPECT_EQ(p.ShellOpen(document, [&] { failedLater = true; }), 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(failedLater) << "a failure to start is answered at once, not reported again";
}

}  // namespace
