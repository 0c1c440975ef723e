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

// One minute bounds every wait on the private bus and the mock, and every blocking call to the
// mock, so a slow or loaded machine does not fail a test.
constexpr int kDeadlineMs = 60000;

// Returns at once for a process that has ended; otherwise asks it to end, waits up to ten seconds,
// and only then kills it and waits again.
void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

// One private bus and one mock logind serve the whole suite; each test starts
// from the template's fresh state. The test setup installs python3-dbusmock
// and dbus-daemon: a missing one fails every test of the suite.
class LogindTest : public ::testing::Test {
protected:
    // Start's error is kept rather than asserted here, so each test's SetUp reports why the suite
    // cannot run.
    static void SetUpTestSuite() {
        s_ = new Shared;
        s_->error = s_->Start();
    }
    // Deleting Shared runs its destructor, which stops the mock before the bus it is registered
    // on.
    static void TearDownTestSuite() {
        delete s_;
        s_ = nullptr;
    }

    // Reset brings the mock back to the logind template's fresh state, dropping sessions and
    // methods added by earlier tests. The log size is taken after that, so Calls sees only what
    // this test caused.
    void SetUp() override {
        ASSERT_TRUE(s_ && s_->error.isEmpty()) << qPrintable(s_ ? s_->error : QStringLiteral("no suite set-up"));
        Mock("Reset", {});
        QFile f(s_->log);
        logStart_ = f.open(QIODevice::ReadOnly) ? f.size() : 0;
    }

    // Calls a method of dbusmock's control interface on the logind object.
    void Mock(const QString& method, const QVariantList& args) {
        // Goes to dbusmock's own control interface on the logind object, not to the interface of
        // logind that the platform uses.
        QDBusMessage msg = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                          "org.freedesktop.DBus.Mock", method);
        msg.setArguments(args);
        // Sent over the suite's watch connection to the private bus, blocking for at most
        // kDeadlineMs.
        const QDBusMessage reply = s_->watch.call(msg, QDBus::Block, kDeadlineMs);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
    }
    // Makes a Manager method refuse, as logind or polkit would.
    void Refuse(const QString& method, const QString& signature) {
        // The empty out signature gives the method no reply value; its code raises an error named
        // AccessDenied, which the refusal test expects to find in SessionResult.Error.
        Mock("AddMethod", {"org.freedesktop.login1.Manager", method, signature, "",
                           "raise dbus.exceptions.DBusException('Access denied', "
                           "name='org.freedesktop.DBus.Error.AccessDenied')"});
    }
    // The calls the mock has logged in this test, without their time stamps.
    QStringList Calls() const {
        QFile f(s_->log);
        QStringList calls;
        // A log that cannot be opened, or is shorter than logStart_, yields no calls.
        if (!f.open(QIODevice::ReadOnly) || !f.seek(logStart_)) return calls;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty()) calls << QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
        return calls;
    }
    // Keeps only the Manager requests these tests check, in the order logged. Lines holding "
    // raised: " are left out, and the refusal test still expects each refused call listed exactly
    // once.
    QStringList ManagerRequests() const {
        QStringList requests;
        for (const QString& call : Calls())
            if ((call.startsWith("TerminateSession") || call.startsWith("Reboot") || call.startsWith("PowerOff") ||
                 call.startsWith("GetSessionByPID")) &&
                !call.contains(" raised: "))
                requests << call;
        return requests;
    }

    // Fields live for the whole suite. The destructor body stops both processes before the members
    // are destroyed.
    struct Shared {
        QTemporaryDir dir;
        QProcess bus;
        QProcess mock;
        QString address;
        QString log;
        // Constructed with an empty name and not connected; Start replaces it with a connection to
        // the private bus.
        QDBusConnection watch{QString()};
        std::unique_ptr<ScopedEnv> systemBus;
        QString error;

        // Empty when the bus and the mock are up; else what went wrong.
        QString Start() {
            if (!dir.isValid()) return QStringLiteral("no temporary folder");
            // A session-type daemon serves as the private "system" bus; --print-address writes its
            // address as the first line, and --nofork keeps it a child that Stop can end.
            bus.start("dbus-daemon", {"--session", "--print-address", "--nofork"});
            if (!bus.waitForStarted(kDeadlineMs)) return QStringLiteral("dbus-daemon cannot be started");
            QDeadlineTimer deadline(kDeadlineMs);
            // One deadline covers both this wait for the address and the later wait for the mock's
            // name.
            while (!bus.canReadLine() && bus.state() == QProcess::Running && !deadline.hasExpired())
                bus.waitForReadyRead(100);
            address = QString::fromUtf8(bus.readLine().trimmed());
            if (address.isEmpty()) return QStringLiteral("the private bus gave no address");
            // Set in this process before any LinuxPlatform exists, so every platform request in
            // the suite reaches this bus.
            systemBus = std::make_unique<ScopedEnv>("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());

            // Debian's python3-dbusmock belongs to the system's Python.
            log = dir.filePath("logind.log");
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The mock started with --system connects to whatever bus this variable names, here
            // the private one.
            env.insert("DBUS_SYSTEM_BUS_ADDRESS", address);
            mock.setProcessEnvironment(env);
            mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            mock.start("/usr/bin/python3", {"-m", "dbusmock", "--system", "--template", "logind", "-l", log});
            if (!mock.waitForStarted(kDeadlineMs)) return QStringLiteral("/usr/bin/python3 cannot be started");

            // Named, so the destructor can drop it by that name before the bus goes away.
            watch = QDBusConnection::connectToBus(address, "kova-test-logind-watch");
            if (!watch.isConnected()) return watch.lastError().message();
            // Polls every 20 ms until the mock owns the logind name, the mock exits, or the
            // deadline passes.
            while (!watch.interface()->isServiceRegistered("org.freedesktop.login1") &&
                   mock.state() == QProcess::Running && !deadline.hasExpired())
                QThread::msleep(20);
            if (!watch.interface()->isServiceRegistered("org.freedesktop.login1"))
                return QStringLiteral("the mock logind never came (is python3-dbusmock installed?)");
            return {};
        }
        ~Shared() {
            QDBusConnection::disconnectFromBus("kova-test-logind-watch");
            Stop(mock);
            Stop(bus);
        }
    };
    static inline Shared* s_ = nullptr;
    qint64 logStart_ = 0;
};

TEST_F(LogindTest, LogOffEndsTheSessionOfTheEnvironment) {
    // With XDG_SESSION_ID set, the session is ended directly and no GetSessionByPID request is
    // made.
    ScopedEnv session("XDG_SESSION_ID", "c7");
    LinuxPlatform p;
    const SessionResult r = p.ExitSession(SessionExit::LogOff);
    EXPECT_TRUE(r.Ok) << qPrintable(r.Error);
    EXPECT_EQ(ManagerRequests(), QStringList({"TerminateSession \"c7\""}));
}

TEST_F(LogindTest, LogOffAsksLogindForOurOwnSession) {
    ScopedEnv session = ScopedEnv::Unset("XDG_SESSION_ID");
    // Adds a session c9 on seat0 for this user, so GetSessionByPID has a real session object to
    // answer with.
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
    // The logged True is the interactive flag, which lets polkit ask the user instead of refusing.
    EXPECT_EQ(ManagerRequests(), QStringList({"Reboot True"}));
    const SessionResult off = p.ExitSession(SessionExit::PowerOff);
    EXPECT_TRUE(off.Ok) << qPrintable(off.Error);
    EXPECT_EQ(ManagerRequests(), QStringList({"Reboot True", "PowerOff True"}));
}

TEST_F(LogindTest, ARefusalIsAFailureWithItsReason) {
    ScopedEnv session("XDG_SESSION_ID", "c7");
    Refuse("TerminateSession", "s");
    Refuse("Reboot", "b");
    Refuse("PowerOff", "b");
    LinuxPlatform p;
    for (SessionExit how : {SessionExit::LogOff, SessionExit::Reboot, SessionExit::PowerOff}) {
        SCOPED_TRACE(int(how));
        const SessionResult r = p.ExitSession(how);
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(r.Error.contains("AccessDenied")) << qPrintable(r.Error);
    }
    // Every refused request still reaches the mock once, in the order made.
    EXPECT_EQ(ManagerRequests(), QStringList({"TerminateSession \"c7\"", "Reboot True", "PowerOff True"}));
}

TEST(Logind, NoBusIsAFailure) {
    QTemporaryDir dir;
    // Names a socket path inside an empty temporary folder, so no bus answers; this test needs
    // neither the fixture nor the mock.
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
