/*
 * Carries out RequestSessionExit through blocking method calls to logind, over a bus connection
 * that lives only for one request. A SystemBus object opens either the shared system bus or a
 * privately named connection to the address in the environment, and closes the named one when it
 * goes out of scope. Call builds and sends each message with a timeout, and ErrorText turns an
 * error reply into text. For log-off the session id is found first, from the environment or else
 * through GetSessionByPID and then that session's Id property, before TerminateSession is sent.
 */
#include "platform/linux/LogindSession.h"

#include <unistd.h>

#include <QAtomicInt>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

// A polkit prompt may stay open while the user types a password.
constexpr int kInteractiveTimeoutMs = 120000;
constexpr int kTimeoutMs = 25000;

// The system bus, or the one $DBUS_SYSTEM_BUS_ADDRESS names (tests run a
// private one there). A named connection is closed when this goes.
class SystemBus {
public:
    SystemBus() {
        const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
        if (address.isEmpty()) {
            bus_ = QDBusConnection::systemBus();
        } else {
            // The counter gives each connection its own name, so two SystemBus objects alive at
            // the same time never share one; fetchAndAddRelaxed keeps the numbers distinct across
            // threads.
            static QAtomicInt serial;
            name_ = QStringLiteral("kova-logind-%1").arg(serial.fetchAndAddRelaxed(1));
            bus_ = QDBusConnection::connectToBus(address, name_);
        }
    }
    ~SystemBus() {
        if (!name_.isEmpty()) QDBusConnection::disconnectFromBus(name_);
    }
    QDBusConnection& Bus() { return bus_; }

private:
    QString name_;
    // Starts as an unconnected connection under an empty name until the constructor replaces it.
    QDBusConnection bus_{QString()};
};

QString ErrorText(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // Gives the error name alone when the message is empty, else "name: message".
        return reply.errorMessage().isEmpty() ? reply.errorName()
                                              : reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
    }
    return {};
}

QDBusMessage Call(QDBusConnection& bus, const QString& path, const QString& interface, const QString& method,
                  const QVariantList& args, int timeoutMs = kTimeoutMs) {
    QDBusMessage msg = QDBusMessage::createMethodCall(kService, path, interface, method);
    msg.setArguments(args);
    // QDBus::Block waits for the reply without running the event loop; a timeout comes back as an
    // error message.
    return bus.call(msg, QDBus::Block, timeoutMs);
}

// This process's session id, or the reason there is none.
std::optional<QString> OwnSessionId(QDBusConnection& bus, QString& error) {
    const QString fromEnvironment = qEnvironmentVariable("XDG_SESSION_ID");
    // An id from the environment is used as it stands, without asking logind to confirm it.
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    // The pid is passed as uint because the logind method takes an unsigned 32-bit process id.
    const QDBusMessage byPid = Call(bus, kPath, kManager, QStringLiteral("GetSessionByPID"), {uint(getpid())});
    if (byPid.type() != QDBusMessage::ReplyMessage || byPid.arguments().isEmpty()) {
        error = ErrorText(byPid);
        return std::nullopt;
    }
    // The reply's first argument is the session's object path, and the id is then read from that
    // object's Id property.
    const QString path = byPid.arguments().constFirst().value<QDBusObjectPath>().path();
    if (path.isEmpty()) {
        error = QStringLiteral("logind named no session for this process");
        return std::nullopt;
    }
    const QDBusMessage id = Call(bus, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                 {QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Id")});
    if (id.type() != QDBusMessage::ReplyMessage || id.arguments().isEmpty()) {
        error = ErrorText(id);
        return std::nullopt;
    }
    // Properties.Get wraps the value in a variant, so it is unwrapped before being turned into
    // text.
    const QString value = id.arguments().constFirst().value<QDBusVariant>().variant().toString();
    if (value.isEmpty()) {
        error = QStringLiteral("the session of this process has no id");
        return std::nullopt;
    }
    return value;
}

}  // namespace

SessionResult RequestSessionExit(SessionExit how) {
    SystemBus system;
    QDBusConnection& bus = system.Bus();
    // A failed connection is reported at once, with the bus's own error text when it has any.
    if (!bus.isConnected()) {
        const QString reason = bus.lastError().message();
        return {false, reason.isEmpty() ? QStringLiteral("no system bus") : reason};
    }
    QDBusMessage reply;
    switch (how) {
        case SessionExit::LogOff: {
            QString error;
            const auto session = OwnSessionId(bus, error);
            if (!session) return {false, error.isEmpty() ? QStringLiteral("no session found") : error};
            reply = Call(bus, kPath, kManager, QStringLiteral("TerminateSession"), {*session});
            break;
        }
        case SessionExit::Reboot:
            // The true argument lets polkit ask the user, which is why the longer timeout is
            // passed here and for PowerOff.
            reply = Call(bus, kPath, kManager, QStringLiteral("Reboot"), {true}, kInteractiveTimeoutMs);
            break;
        case SessionExit::PowerOff:
            reply = Call(bus, kPath, kManager, QStringLiteral("PowerOff"), {true}, kInteractiveTimeoutMs);
            break;
        default:
            return {false, QStringLiteral("unknown request")};
    }
    // Any reply other than a method return, including a timeout or a refusal, counts as failure.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const QString reason = ErrorText(reply);
        return {false, reason.isEmpty() ? QStringLiteral("no reply from logind") : reason};
    }
    return {true, {}};
}
