#pragma once
// A node_exporter for the dialogs' tests, on a free port of 127.0.0.1 in this
// process: every request gets the same answer, the recorded one of this
// machine unless told otherwise.

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

// A port of 127.0.0.1 that nothing listens on.
inline int ClosedPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 1;
}

class MetricsServer : public QTcpServer {
public:
    MetricsServer() {
        QFile f(QStringLiteral(KOVA_HOSTS_FIXTURES "/node_exporter.txt"));
        if (f.open(QIODevice::ReadOnly)) body_ = f.readAll();
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // The request's head is all there is; the answer goes once it ends.
                    request_ += s->readAll();
                    if (!request_.contains("\r\n\r\n")) return;
                    request_.clear();
                    ++requests_;
                    s->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: text/plain; version=0.0.4\r\nConnection: close\r\n"
                        "Content-Length: " +
                        QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/metrics").arg(serverPort()); }
    int Requests() const { return requests_; }

private:
    QByteArray body_;
    QByteArray request_;
    int requests_ = 0;
};
