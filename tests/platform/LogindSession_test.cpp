// Session exit against python3-dbusmock's logind on a private bus. The
// machine's own system bus is never used: every request goes to the bus that
// DBUS_SYSTEM_BUS_ADDRESS names, which these tests set before any call.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "platform/linux/LinuxPlatform.h"
#include "tests/platform/QtPrinters.h"
#include "tests/platform/ScopedEnv.h"

namespace {

// One minute: each process start, probe and reply waits at most this long. It also bounds the
// whole of SetUp's two waits together.
constexpr int kDeadlineMs = 60000;

// A Python that has dbusmock; empty when none has.
QString PythonWithDbusMock() {
    // The python found on PATH is tried first, then the system one. A probe that times out,
    // crashes or fails the import moves on to the next.
    for (const QString& python : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        QProcess probe;
        probe.start(python, {"-c", "import dbusmock"});
        if (probe.waitForFinished(kDeadlineMs) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return python;
    }
    return {};
}

// Sends the polite terminate first and kills only after ten seconds; a process that has already
// ended is left as it is.
void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

class LogindTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        const QString python = PythonWithDbusMock();
        if (python.isEmpty()) GTEST_SKIP() << "python3-dbusmock is not installed";

        // --print-address writes the bus address as the first line of output, and --nofork keeps
        // the daemon as this child QProcess so TearDown can stop it.
        bus_.start("dbus-daemon", {"--session", "--print-address", "--nofork"});
        if (!bus_.waitForStarted(kDeadlineMs)) GTEST_SKIP() << "dbus-daemon cannot be started";
        // One deadline covers both the wait for the address and the wait for the mock's name
        // below.
        QDeadlineTimer deadline(kDeadlineMs);
        // Waits in 100 ms steps until a whole line arrives, the daemon exits or time runs out.
        // readLine may then return nothing, which skips the test.
        while (!bus_.canReadLine() && bus_.state() == QProcess::Running && !deadline.hasExpired())
            bus_.waitForReadyRead(100);
        address_ = QString::fromUtf8(bus_.readLine().trimmed());
        if (address_.isEmpty()) GTEST_SKIP() << "the private bus gave no address";
        // Set in this process for the fixture's lifetime, so the platform's system-bus connection
        // reaches the private bus.
        systemBus_ = std::make_unique<ScopedEnv>("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8());

        log_ = dir_.filePath("logind.log");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The mock gets the address in its own environment as well, because --system puts dbusmock
        // on whatever bus that variable names.
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", address_);
        mock_.setProcessEnvironment(env);
        mock_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // -l logs every call to the mock into this file, one per line after a time stamp; Calls
        // reads it back.
        mock_.start(python, {"-m", "dbusmock", "--system", "--template", "logind", "-l", log_});
        ASSERT_TRUE(mock_.waitForStarted(kDeadlineMs));

        // A named connection of the test's own, used to wait for the mock and to drive it.
        // TearDown closes it by that name.
        watch_ = QDBusConnection::connectToBus(address_, "kova-test-logind-watch");
        ASSERT_TRUE(watch_.isConnected()) << qPrintable(watch_.lastError().message());
        // Polls every 20 ms, because a started process has not necessarily claimed the logind name
        // yet.
        while (!watch_.interface()->isServiceRegistered("org.freedesktop.login1") &&
               mock_.state() == QProcess::Running && !deadline.hasExpired())
            QThread::msleep(20);
        ASSERT_TRUE(watch_.interface()->isServiceRegistered("org.freedesktop.login1")) << "the mock logind never came";
    }

    void TearDown() override {
        // The test's connection goes first, then the mock, then the daemon that both of them use.
        QDBusConnection::disconnectFromBus("kova-test-logind-watch");
        Stop(mock_);
        Stop(bus_);
    }

    // Calls a method of dbusmock's control interface on the logind object.
    void Mock(const QString& method, const QVariantList& args) {
        QDBusMessage msg = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                          "org.freedesktop.DBus.Mock", method);
        msg.setArguments(args);
        const QDBusMessage reply = watch_.call(msg, QDBus::Block, kDeadlineMs);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
    }
    // Makes a Manager method refuse, as logind or polkit would.
    void Refuse(const QString& method, const QString& signature) {
        // AddMethod replaces the Manager method with one whose Python body raises AccessDenied;
        // the empty string is the output signature.
        Mock("AddMethod", {"org.freedesktop.login1.Manager", method, signature, "",
                           "raise dbus.exceptions.DBusException('Access denied', "
                           "name='org.freedesktop.DBus.Error.AccessDenied')"});
    }
    // The calls the mock has logged, without their time stamps.
    QStringList Calls() const {
        QFile f(log_);
        QStringList calls;
        // A log that cannot be opened yields no calls rather than a failure.
        if (!f.open(QIODevice::ReadOnly)) return calls;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty()) calls << QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
        return calls;
    }
    // Keeps only the Manager calls these tests check. It skips lines with " raised: " so that a
    // refused call is counted once.
    QStringList ManagerRequests() const {
        QStringList requests;
        for (const QString& call : Calls())
            if ((call.startsWith("TerminateSession") || call.startsWith("Reboot") || call.startsWith("PowerOff") ||
                 call.startsWith("GetSessionByPID")) &&
                !call.contains(" raised: "))
                requests << call;
        return requests;
    }

    QTemporaryDir dir_;
    QProcess bus_;
    QProcess mock_;
    QString address_;
    QString log_;
    // Starts as an unconnected connection with an empty name until SetUp replaces it.
    QDBusConnection watch_{QString()};
    std::unique_ptr<ScopedEnv> systemBus_;
};

TEST_F(LogindTest, LogOffEndsTheSessionOfTheEnvironment) {
    // With XDG_SESSION_ID set, that id is ended directly, and GetSessionByPID is never asked.
    ScopedEnv session("XDG_SESSION_ID", "c7");
    LinuxPlatform p;
    const SessionResult r = p.ExitSession(SessionExit::LogOff);
    EXPECT_TRUE(r.Ok) << qPrintable(r.Error);
    EXPECT_EQ(ManagerRequests(), QStringList({"TerminateSession \"c7\""}));
}

TEST_F(LogindTest, LogOffAsksLogindForOurOwnSession) {
    ScopedEnv session = ScopedEnv::Unset("XDG_SESSION_ID");
    // Registers session c9 for this user, then makes GetSessionByPID answer with its object path.
    // The platform must ask with its own pid and end the id taken from the path.
    Mock("AddSession", {"c9", "seat0", uint(getuid()), "kova", true});
    Mock("AddMethod",
         {"org.freedesktop.login1.Manager", "GetSessionByPID", "u", "o", "ret = '/org/freedesktop/login1/session/c9'"});
    LinuxPlatform p;
    const SessionResult r = p.ExitSession(SessionExit::LogOff);
    EXPECT_TRUE(r.Ok) << qPrintable(r.Error);
    EXPECT_EQ(ManagerRequests(),
              QStringList({QStringLiteral("GetSessionByPID %1").arg(getpid()), "TerminateSession \"c9\""}));
}

TEST_F(LogindTest, LogOffWithoutASessionEndsNothing) {
    // The stock mock has no GetSessionByPID: logind knows no session for us.
    ScopedEnv session = ScopedEnv::Unset("XDG_SESSION_ID");
    LinuxPlatform p;
    const SessionResult r = p.ExitSession(SessionExit::LogOff);
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Error.isEmpty());
    EXPECT_EQ(ManagerRequests(), QStringList());
}

TEST_F(LogindTest, RebootAndPowerOffAreInteractiveRequests) {
    LinuxPlatform p;
    const SessionResult reboot = p.ExitSession(SessionExit::Reboot);
    EXPECT_TRUE(reboot.Ok) << qPrintable(reboot.Error);
    // True is logind's interactive flag; the mock logs the boolean argument as Python writes it.
    EXPECT_EQ(ManagerRequests(), QStringList({"Reboot True"}));
    const SessionResult off = p.ExitSession(SessionExit::PowerOff);
    EXPECT_TRUE(off.Ok) << qPrintable(off.Error);
    EXPECT_EQ(ManagerRequests(), QStringList({"Reboot True", "PowerOff True"}));
}

TEST_F(LogindTest, ARefusalIsAFailureWithItsReason) {
    ScopedEnv session("XDG_SESSION_ID", "c7");
    // The signatures match the real methods: TerminateSession takes a string, and Reboot and
    // PowerOff take a boolean.
    Refuse("TerminateSession", "s");
    Refuse("Reboot", "b");
    Refuse("PowerOff", "b");
    LinuxPlatform p;
    for (SessionExit how : {SessionExit::LogOff, SessionExit::Reboot, SessionExit::PowerOff}) {
        SCOPED_TRACE(int(how));
        const SessionResult r = p.ExitSession(how);
        EXPECT_FALSE(r.Ok);
        // The D-Bus error name must reach the reason text.
        EXPECT_TRUE(r.Error.contains("AccessDenied")) << qPrintable(r.Error);
    }
    EXPECT_EQ(ManagerRequests(), QStringList({"TerminateSession \"c7\"", "Reboot True", "PowerOff True"}));
}

TEST(Logind, NoBusIsAFailure) {
    QTemporaryDir dir;
    // Points the system bus at a socket path inside an empty temporary directory, so every
    // connection fails; no mock or fixture is needed.
    ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(dir.filePath("no-bus")));
    ScopedEnv session("XDG_SESSION_ID", "c7");
    LinuxPlatform p;
    for (SessionExit how : {SessionExit::LogOff, SessionExit::Reboot, SessionExit::PowerOff}) {
        const SessionResult r = p.ExitSession(how);
        EXPECT_FALSE(r.Ok);
        EXPECT_FALSE(r.Error.isEmpty());
    }
}

}  // namespace
