#pragma once
// Servers the hosts' tests run on loopback: each started by the test on a
// free port of 127.0.0.1 with data of its own, never a service of the
// machine, and ended with the test. Waiting is by polling with a deadline.

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <functional>
#include <optional>

namespace hosttest {

// Runs the event loop until condition holds; false at the deadline.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
    return true;
}

inline int FreePort() {
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

// One GET, waited for; empty when it fails or takes too long.
inline std::optional<QByteArray> Get(const QUrl& url, int timeoutMs = 15000) {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    const bool done = WaitFor([reply] { return reply->isFinished(); }, timeoutMs);
    std::optional<QByteArray> body;
    if (done && reply->error() == QNetworkReply::NoError) body = reply->readAll();
    reply->abort();
    delete reply;
    return body;
}

class ServerProcess {
public:
    ~ServerProcess() { Kill(); }

    // Starts program with arguments, "{port}" in them standing for a free
    // port; true once the port takes connections. logFile gets its output.
    bool Start(const QString& program, const QStringList& arguments, const QString& logFile, int timeoutMs = 60000) {
        program_ = program;
        arguments_ = arguments;
        log_ = logFile;
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = FreePort();
            if (Launch(timeoutMs)) return true;
            Kill();
        }
        return false;
    }
    // Starts it again on the same port.
    bool Restart(int timeoutMs = 60000) { return Launch(timeoutMs); }
    void Kill() {
        if (process_.state() == QProcess::NotRunning) return;
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished(10000);
    }
    int Port() const { return port_; }
    QString Url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path); }
    // The end of its output, for a failure message.
    std::string LogTail() const {
        QFile f(log_);
        if (!f.open(QIODevice::ReadOnly)) return std::string();
        const QByteArray all = f.readAll();
        return all.right(2000).toStdString();
    }
    std::string Problem() const { return program_.toStdString() + ": " + problem_ + "\n" + LogTail(); }

private:
    bool Launch(int timeoutMs) {
        QStringList args;
        for (QString a : arguments_) args << a.replace(QStringLiteral("{port}"), QString::number(port_));
        process_.setStandardOutputFile(log_, QIODevice::Append);
        process_.setStandardErrorFile(log_, QIODevice::Append);
        process_.start(program_, args);
        if (!process_.waitForStarted(10000)) {
            problem_ = "does not start (scripts/install-deps.sh installs it): " + process_.errorString().toStdString();
            return false;
        }
        const bool listening = WaitFor(
            [this] {
                if (process_.state() == QProcess::NotRunning) return true;
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, quint16(port_));
                return probe.waitForConnected(200);
            },
            timeoutMs);
        if (process_.state() == QProcess::NotRunning) {
            problem_ = "ended at its start";
            return false;
        }
        if (!listening) problem_ = "does not listen";
        return listening;
    }

    QString program_;
    QStringList arguments_;
    QString log_;
    QProcess process_;
    int port_ = 0;
    std::string problem_;
};

}  // namespace hosttest
