#pragma once
// One GET of another machine's figures, asynchronous, with the rules every
// request of ours follows:
// - http and https only; TLS verified as Qt verifies it, errors never ignored;
// - a redirect is followed only within the same scheme, host and port, at
//   most three times: the request carries its authorization, which must
//   never reach another server or leave TLS;
// - the answer is capped: a Content-Length beyond the cap, or more bytes
//   than the cap as they stream in, ends the request;
// - an optional deadline; and the owner may drop the request at any time.

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

class HttpFetch : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxBytes = 4 * 1024 * 1024;
    static constexpr int kMaxRedirects = 3;

    struct Result {
        bool Ok = false;    // a whole 200 answer within the cap
        int Status = 0;     // the HTTP status; 0 when none came
        QByteArray Body;    // the answer, also of an error status (a server's own words)
        QString Problem;    // why not Ok, fit to show
        bool Late = false;  // dropped or timed out: no answer in time
    };
    using Done = std::function<void(const Result&)>;

    // Starts the request at once. done is called once, from the event loop or
    // from Drop, never from the constructor; it may delete this fetch only
    // with deleteLater. timeoutMs 0: no deadline of its own.
    HttpFetch(QNetworkAccessManager& network, const QUrl& url, const QByteArray& authorization,
              const QByteArray& accept, int timeoutMs, Done done, QObject* parent = nullptr);
    // An open request is aborted without a report.
    ~HttpFetch() override;

    // Ends an open request now as late, with why as the problem.
    void Drop(const QString& why);
    // Ends an open request now without a report.
    void Cancel();
    bool Open() const { return reply_ != nullptr; }
    // The bytes taken in so far (the body as it streams).
    qsizetype Received() const { return body_.size(); }

private:
    void Stop(const QString& why, bool late);
    void OnRedirected(const QUrl& target);
    void OnMetaData();
    void OnReadyRead();
    void OnFinished();

    QUrl origin_;
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    QTimer deadline_;
    Done done_;
    QString stopped_;  // why the request was ended here
    bool late_ = false;
};
