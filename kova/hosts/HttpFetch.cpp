/*
 * Wraps one QNetworkReply. The constructor checks the scheme and builds the request: the network
 * cache is bypassed, cookies are not loaded or saved automatically, and redirects wait for
 * approval. The slots then check each redirect, enforce the size cap as bytes arrive, and build
 * the Result. Every ending path (Stop, OnFinished, Cancel) clears reply_ first, disconnects and
 * schedules deletion, so a null reply_ means the request is over and later slot calls return
 * early. done_ is moved out before it is called, so it fires at most once and the callback may
 * deleteLater this object.
 */
#include "kova/hosts/HttpFetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "kova/hosts/SafeText.h"

namespace {

bool SameOrigin(const QUrl& a, const QUrl& b) {
    const auto defaultPort = [](const QUrl& u) { return u.scheme() == QLatin1String("https") ? 443 : 80; };
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort(a)) == b.port(defaultPort(b));
}

QString TooLarge() {
    // kMaxBytes is 4 * 1024 * 1024, so the argument is 4.
    return HttpFetch::tr("応答が大きすぎます（%1 MiB まで）").arg(HttpFetch::kMaxBytes / (1024 * 1024));
}

}  // namespace

HttpFetch::HttpFetch(QNetworkAccessManager& network, const QUrl& url, const QByteArray& authorization,
                     const QByteArray& accept, int timeoutMs, Done done, QObject* parent)
    : QObject(parent), origin_(url), done_(std::move(done)) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this,
            [this] { Stop(tr("応答がありません（%1 秒待ちました）").arg(deadline_.interval() / 1000.0), true); });
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        // Refused before anything is sent; reported from the event loop as promised.
        QTimer::singleShot(0, this, [this] {
            Result r;
            r.Problem = tr("http と https のほかは使いません");
            Done report = std::move(done_);
            if (report) report(r);
        });
        return;
    }
    QNetworkRequest request(url);
    // With this policy, Qt emits redirected and follows only after redirectAllowed is emitted,
    // which OnRedirected decides.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    if (!accept.isEmpty()) request.setRawHeader("Accept", accept);
    if (!authorization.isEmpty()) request.setRawHeader("Authorization", authorization);
    reply_ = network.get(request);
    // Qt keeps no more than this of an answer that is not read yet.
    reply_->setReadBufferSize(256 * 1024);
    connect(reply_, &QNetworkReply::redirected, this, &HttpFetch::OnRedirected);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &HttpFetch::OnMetaData);
    connect(reply_, &QNetworkReply::readyRead, this, &HttpFetch::OnReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &HttpFetch::OnFinished);
    // A timeoutMs of 0 or less leaves the deadline off.
    if (timeoutMs > 0) deadline_.start(timeoutMs);
}

HttpFetch::~HttpFetch() { Cancel(); }

void HttpFetch::Cancel() {
    // Clearing done_ first is what keeps a cancel silent.
    done_ = nullptr;
    deadline_.stop();
    if (QNetworkReply* reply = reply_) {
        reply_ = nullptr;
        // Disconnecting before abort keeps whatever signals abort raises away from this object's
        // slots, including OnFinished.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void HttpFetch::Drop(const QString& why) { Stop(why, true); }

void HttpFetch::Stop(const QString& why, bool late) {
    QNetworkReply* reply = reply_;
    if (!reply) return;
    reply_ = nullptr;
    deadline_.stop();
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    Result r;
    r.Problem = why;
    r.Late = late;
    body_.clear();
    // squeeze gives back the capacity of a body that may have grown close to the cap.
    body_.squeeze();
    Done report = std::move(done_);
    if (report) report(r);
}

void HttpFetch::OnRedirected(const QUrl& target) {
    // target may be relative. It is always resolved against origin_, the first URL, so every hop
    // is compared with the original scheme, host and port, not with the previous hop.
    const QUrl resolved = origin_.resolved(target);
    if (!SameOrigin(origin_, resolved)) {
        Stop(tr("別の相手へのリダイレクト（%1）には従いません")
                 .arg(SafeExcerpt(resolved.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery), 60)),
             false);
        return;
    }
    // The redirect response's own bytes are dropped, so only the final answer counts against the
    // cap.
    body_.clear();
    emit reply_->redirectAllowed();
}

void HttpFetch::OnMetaData() {
    if (!reply_) return;
    bool known = false;
    const qlonglong length = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    // A Content-Length that is absent or not a number leaves known false. The cap is then enforced
    // only by OnReadyRead.
    if (known && length > kMaxBytes) Stop(TooLarge(), false);
}

void HttpFetch::OnReadyRead() {
    if (!reply_) return;
    const qint64 available = reply_->bytesAvailable();
    // For example, 4,000,000 bytes held plus 300,000 available exceeds 4,194,304, so the request
    // ends before those bytes are read.
    if (body_.size() + available > kMaxBytes) {
        Stop(TooLarge(), false);
        return;
    }
    body_ += reply_->read(available);
}

void HttpFetch::OnFinished() {
    QNetworkReply* reply = reply_;
    if (!reply) return;
    // Remaining bytes are read before the answer is judged. That read may itself end the request
    // through Stop.
    OnReadyRead();
    if (!reply_) return;  // the last bytes went past the cap
    reply_ = nullptr;
    deadline_.stop();
    reply->disconnect(this);
    // deleteLater defers the deletion to the event loop, so the attributes below can still be read
    // from reply.
    reply->deleteLater();
    Result r;
    r.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status of 0 means no HTTP status arrived at all, so Qt's error text is the only
    // explanation.
    if (r.Status == 0) {
        r.Problem = tr("接続できません: %1").arg(SafeExcerpt(reply->errorString(), 120));
    } else if (r.Status != 200) {
        r.Problem =
            QStringLiteral("HTTP %1 %2")
                .arg(r.Status)
                .arg(SafeExcerpt(
                    QByteArrayView(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()), 40))
                .trimmed();
        // The body of an error status is kept, so the caller can show the server's own words.
        r.Body = std::move(body_);
    } else if (reply->error() != QNetworkReply::NoError) {
        // A 200 cut short.
        r.Problem = tr("応答が途中で切れました: %1").arg(SafeExcerpt(reply->errorString(), 120));
    } else {
        r.Ok = true;
        r.Body = std::move(body_);
    }
    // body_ is reset after the move, so Received() reads 0 once the request is over.
    body_ = QByteArray();
    Done report = std::move(done_);
    if (report) report(r);
}
