#include "platform/linux/InstanceLock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/linux/LinuxPlatform.h"
#include "tests/platform/QtPrinters.h"
#include "tests/platform/ScopedEnv.h"

namespace {

// The test program doubles as the "other instance": run with
// KOVA_TEST_LOCK_HELPER=<mode>:<program name>[:<program to start>] it takes the
// lock, prints "locked" or "busy" and, by mode, ends at once (try), holds the
// lock until its standard input closes (hold), or first starts a program that
// outlives it (spawn). Without the variable this does nothing.
[[maybe_unused]] const bool kHelperRan = [] {
    const QByteArray request = qgetenv("KOVA_TEST_LOCK_HELPER");
    if (request.isEmpty()) return false;
    const QList<QByteArray> parts = request.split(':');
    if (parts.size() < 2) std::_Exit(2);
    LinuxPlatform platform;
    std::fputs(platform.AcquireInstanceLock(QString::fromUtf8(parts[1])) ? "locked\n" : "busy\n", stdout);
    std::fflush(stdout);
    if (parts[0] == "hold") {
        char buffer[64];
        while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
    } else if (parts[0] == "spawn" && parts.size() > 2) {
        if (!platform.StartProgram(QString::fromUtf8(parts[2]), {})) std::_Exit(3);
    }
    std::_Exit(0);
}();

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(runtime_.isValid()); }

    // Starts the helper; "hold" helpers keep running until Release().
    void StartHelper(QProcess& helper, const QByteArray& request) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KOVA_TEST_LOCK_HELPER", QString::fromUtf8(request));
        helper.setProcessEnvironment(env);
        helper.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(helper.waitForStarted(60000));
    }
    // The helper's answer, read with a generous deadline (a loaded machine).
    QByteArray Answer(QProcess& helper) {
        QDeadlineTimer deadline(60000);
        while (!helper.canReadLine() && !deadline.hasExpired())
            if (!helper.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) break;
        return helper.readLine().trimmed();
    }
    QByteArray TryInOtherProcess(const QByteArray& name) {
        QProcess helper;
        StartHelper(helper, "try:" + name);
        const QByteArray answer = Answer(helper);
        helper.waitForFinished(60000);
        return answer;
    }

    QTemporaryDir runtime_;
    ScopedEnv runtimeDir_{"XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit()};
    ScopedEnv display_{"DISPLAY", ":7"};
};

TEST_F(InstanceLockTest, LockFileIsPerUserAndDisplay) {
    EXPECT_EQ(InstanceLockPath("kova"), runtime_.path() + "/kova-:7.lock");
    {
        ScopedEnv screen("DISPLAY", "localhost:7.1");
        EXPECT_EQ(InstanceLockPath("kova"), runtime_.path() + "/kova-localhost:7.lock");
    }
    {
        ScopedEnv noRuntime = ScopedEnv::Unset("XDG_RUNTIME_DIR");
        ScopedEnv none = ScopedEnv::Unset("DISPLAY");
        const QString path = InstanceLockPath("kova");
        const QString folder = QStringLiteral("/tmp/kova-%1").arg(getuid());
        EXPECT_EQ(path, folder + "/kova-nodisplay.lock");
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);  // nobody else may plant the lock
    }
}

TEST_F(InstanceLockTest, AnotherProcessIsRefusedWhileWeHoldIt) {
    auto locks = std::make_unique<InstanceLocks>();
    ASSERT_TRUE(locks->Acquire("kova"));
    EXPECT_TRUE(locks->Acquire("kova"));  // asking again in the holder is no conflict
    EXPECT_EQ(TryInOtherProcess("kova"), "busy");
    EXPECT_EQ(TryInOtherProcess("vestamo"), "locked");  // one lock per program
    {
        ScopedEnv other("DISPLAY", ":8");
        EXPECT_EQ(TryInOtherProcess("kova"), "locked");  // another display runs its own bar
    }
    {
        ScopedEnv sameDisplay("DISPLAY", ":7.0");
        EXPECT_EQ(TryInOtherProcess("kova"), "busy");
    }
    locks.reset();
    EXPECT_EQ(TryInOtherProcess("kova"), "locked");
}

TEST_F(InstanceLockTest, TheLockEndsWithItsProcess) {
    QProcess holder;
    StartHelper(holder, "hold:kova");
    ASSERT_EQ(Answer(holder), "locked");
    InstanceLocks locks;
    EXPECT_FALSE(locks.Acquire("kova"));
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(60000));
    EXPECT_TRUE(locks.Acquire("kova"));
}

TEST_F(InstanceLockTest, ProgramsWeStartDoNotInheritTheLock) {
    // The started program writes its process id and lives on after the helper.
    QTemporaryDir work;
    const QString pidFile = work.filePath("pid");
    const QString script = work.filePath("linger.sh");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + ".tmp'\nmv '" + pidFile.toUtf8() + ".tmp' '" +
                pidFile.toUtf8() + "'\nexec sleep 60\n");
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QProcess helper;
    StartHelper(helper, "spawn:kova:" + script.toUtf8());
    EXPECT_EQ(Answer(helper), "locked");
    ASSERT_TRUE(helper.waitForFinished(60000));
    ASSERT_EQ(helper.exitCode(), 0);
    QDeadlineTimer deadline(60000);
    while (!QFileInfo::exists(pidFile) && !deadline.hasExpired()) QThread::msleep(20);
    QFile pidText(pidFile);
    ASSERT_TRUE(pidText.open(QIODevice::ReadOnly));
    const pid_t lingering = pid_t(pidText.readAll().trimmed().toInt());
    ASSERT_GT(lingering, 0);

    InstanceLocks locks;
    EXPECT_TRUE(locks.Acquire("kova"));
    kill(lingering, SIGTERM);
}

}  // namespace
