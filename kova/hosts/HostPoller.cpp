/*
 * Polls one host. The timer calls Round, which checks the entry, builds the Authorization header
 * and starts one HttpFetch per query. Each fetch's callback stores its result at the index of its
 * query, and the last callback to arrive calls FinishRound. FinishRound counts late rounds, turns
 * a failed answer into GoDown, and otherwise passes the bodies to TakeDirectAnswer or
 * TakeQueryAnswers, which feed each instance's HostReading through a NodeSampleBuilder. GoDown and
 * GoUp keep the host state, copy it onto the single instance of a direct host, and report only
 * changes of status. Round, the callbacks, FinishRound and Stop all share fetches_, results_ and
 * pending_.
 */
#include "kova/hosts/HostPoller.h"

#include <unistd.h>

#include <QUrl>
#include <algorithm>
#include <chrono>
#include <map>

#include "common/UiSeam.h"
#include "kova/hosts/Exposition.h"
#include "kova/hosts/PromQuery.h"
#include "kova/hosts/QueryAnswer.h"
#include "kova/hosts/SafeText.h"
#include "kova/hosts/SecretFile.h"

namespace {

QString Waiting() { return HostPoller::tr("応答を待っています"); }
// Rounds dropped in a row before the host counts as down: one late answer on
// a busy network is not an outage.
constexpr int kLateRoundsDown = 2;
// A round of a long interval waits at most this long for its answers.
constexpr int kDeadlineMs = 10000;
// A server selecting more instances than this has its first ones shown.
constexpr size_t kMaxInstances = 1000;

// The steady clock is used so that changing the wall clock does not bend the rates taken between
// readings.
double LocalSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void WriteLine(const QString& text) {
    const QByteArray line = (text + QLatin1Char('\n')).toLocal8Bit();
    (void)!::write(STDERR_FILENO, line.constData(), size_t(line.size()));
}

QByteArray InstanceKey(QByteArrayView job, QByteArrayView instance) {
    // A zero byte separates the two labels, so ("a","bc") and ("ab","c") give different keys as
    // long as neither label holds a zero byte.
    return job.toByteArray() + '\0' + instance.toByteArray();
}

}  // namespace

HostPoller::HostPoller(const HostEntry& entry, QNetworkAccessManager* network, const QString& folder, QObject* parent)
    : QObject(parent), entry_(entry), network_(network), folder_(folder) {
    state_.Reason = Waiting();
    timer_.setInterval(entry_.Interval);
    connect(&timer_, &QTimer::timeout, this, &HostPoller::Round);
    // A direct host has its one instance from the start; a Prometheus host gets its instances from
    // the first answer.
    if (!entry_.IsPrometheus()) {
        HostInstance self;
        self.Name = entry_.DisplayName();
        self.State.Reason = Waiting();
        instances_.push_back(std::move(self));
    }
}

// Stop cancels any fetch still open and schedules it for deletion; these fetches' callbacks
// capture this.
HostPoller::~HostPoller() { Stop(); }

void HostPoller::Start() {
    timer_.start();
    // The first round runs at once instead of after one Interval.
    Round();
}

void HostPoller::Stop() {
    timer_.stop();
    // The list is taken out and pending_ set to zero before any Cancel, so the poller holds no
    // fetch while they are being cancelled.
    const std::vector<HttpFetch*> open = std::move(fetches_);
    fetches_.clear();
    pending_ = 0;
    for (HttpFetch* f : open) {
        f->Cancel();
        f->deleteLater();
    }
}

void HostPoller::PollOnce() { Round(); }

std::vector<HostGauge> HostPoller::QueriedGauges() const {
    std::vector<HostGauge> gauges;
    for (int g = 0; g < kHostGaugeCount; ++g)
        if (entry_.Gauges[size_t(g)]) gauges.push_back(HostGauge(g));
    return gauges;
}

QStringList HostPoller::Queries() const {
    if (!entry_.IsPrometheus()) return {entry_.URL};
    QStringList queries{PromQuery::UpQuery(entry_.Match)};
    for (HostGauge g : QueriedGauges()) queries << PromQuery::GaugeQuery(g, entry_.Match);
    return queries;
}

std::optional<QByteArray> HostPoller::Authorization(QString* problem) {
    // The header is built once and kept. FinishRound clears it after a 401 or 403 so that the file
    // is read again.
    if (authorization_) return authorization_;
    // Without a TokenFile the value is an empty header, which still counts as success.
    if (entry_.TokenFile.isEmpty()) return authorization_ = QByteArray();
    const Secret secret = SecretFile::Read(entry_.TokenFile, folder_);
    if (!secret.Ok()) {
        *problem = secret.Problem;
        return std::nullopt;
    }
    if (entry_.User.isEmpty())
        authorization_ = QByteArrayLiteral("Bearer ") + secret.Value;
    else
        authorization_ = QByteArrayLiteral("Basic ") + (entry_.User.toUtf8() + ':' + secret.Value).toBase64();
    return authorization_;
}

void HostPoller::Round() {
    if (!fetches_.empty()) {
        // Still waiting when the next round is due: that one is dropped as
        // missed. Each drop reports at once, and the last ends the round.
        const std::vector<HttpFetch*> open = fetches_;
        for (HttpFetch* f : open)
            if (f->Open()) f->Drop(tr("次の取得までに応答がありませんでした"));
    }
    if (!network_) return;
    QString problem = HostList::Problem(entry_);
    std::optional<QByteArray> authorization;
    if (problem.isEmpty()) authorization = Authorization(&problem);
    // A problem with the entry or a secret that cannot be read puts the host down without sending
    // any request.
    if (!authorization) {
        GoDown(problem);
        emit updated();
        return;
    }
    const QStringList queries = Queries();
    // There is one slot per query, filled by the query's index, so results stay in Queries() order
    // whatever order they arrive in.
    results_.assign(size_t(queries.size()), HttpFetch::Result{});
    pending_ = int(queries.size());
    const QByteArray accept =
        entry_.IsPrometheus() ? QByteArrayLiteral("application/json") : QByteArrayLiteral("text/plain;version=0.0.4");
    // An interval of 60000 ms gives a 10000 ms deadline; an interval of 5000 ms passes 0, and the
    // next round's drop ends a slow fetch.
    const int deadline = entry_.Interval > kDeadlineMs ? kDeadlineMs : 0;
    for (int i = 0; i < queries.size(); ++i) {
        const QUrl url = entry_.IsPrometheus() ? PromQuery::QueryUrl(QUrl(entry_.URL), queries[i]) : QUrl(entry_.URL);
        fetches_.push_back(new HttpFetch(
            *network_, url, *authorization, accept, deadline,
            [this, i](const HttpFetch::Result& r) {
                results_[size_t(i)] = r;
                // The round ends when the last callback brings pending_ down to zero.
                if (--pending_ == 0) FinishRound();
            },
            this));
    }
}

void HostPoller::FinishRound() {
    for (HttpFetch* f : fetches_) f->deleteLater();
    fetches_.clear();
    // results_ is moved out so that the next Round starts with fresh slots.
    const std::vector<HttpFetch::Result> results = std::move(results_);
    results_.clear();
    const double now = LocalSeconds();
    // One late result makes the whole round a miss, and its other answers are thrown away. The
    // first such round keeps the state; the second in a row puts the host down with the count 2.
    if (std::any_of(results.begin(), results.end(), [](const HttpFetch::Result& r) { return r.Late; })) {
        ++misses_;
        if (++lateRounds_ >= kLateRoundsDown)
            GoDown(tr("応答がありません（%1 回続けて間に合いませんでした）").arg(lateRounds_));
        emit updated();
        return;
    }
    // A round with no late answer resets the count, even when it fails below.
    lateRounds_ = 0;
    for (const HttpFetch::Result& r : results) {
        // The first failed result decides the reason, and the rest are not looked at.
        if (r.Ok) continue;
        QString why = r.Problem;
        // A Prometheus server says what was wrong in its answer.
        if (entry_.IsPrometheus() && !r.Body.isEmpty()) {
            const QueryAnswer::Answer a = QueryAnswer::Parse(r.Body);
            if (!a.Ok && a.ServerError) why = tr("%1、%2").arg(r.Problem, a.Error);
        }
        // A refused secret may have been changed: it is read again next round.
        if (r.Status == 401 || r.Status == 403) authorization_.reset();
        GoDown(why);
        emit updated();
        return;
    }
    if (entry_.IsPrometheus()) {
        std::vector<QByteArray> bodies;
        bodies.reserve(results.size());
        for (const HttpFetch::Result& r : results) bodies.push_back(r.Body);
        TakeQueryAnswers(bodies, now);
    } else {
        // A direct host sends one query, so the first result is its whole answer.
        TakeDirectAnswer(results.front().Body, now);
    }
}

void HostPoller::TakeDirectAnswer(QByteArrayView body, double localSeconds) {
    NodeSampleBuilder builder;
    const std::optional<Exposition::ParseError> error = Exposition::Parse(body, [&](const Exposition::Sample& s) {
        builder.Add(
            s.Name, [&s](QByteArrayView label) { return s.LabelValue(label); }, s.Value);
    });
    if (error)
        GoDown(tr("応答を読めません（%1 行目: %2）").arg(error->Line).arg(error->What));
    else if (builder.Empty())
        GoDown(tr("node_exporter のメトリクスがありません"));
    else if (!instances_.empty()) {
        instances_.front().Reading.Update(builder.Take(), localSeconds);
        GoUp();
    }
    emit updated();
}

void HostPoller::TakeQueryAnswers(const std::vector<QByteArray>& bodies, double localSeconds) {
    const std::vector<HostGauge> gauges = QueriedGauges();
    std::vector<QueryAnswer::Answer> answers;
    answers.reserve(bodies.size());
    for (const QByteArray& body : bodies) {
        answers.push_back(QueryAnswer::Parse(body));
        if (!answers.back().Ok) {
            GoDown(answers.back().Error);
            emit updated();
            return;
        }
    }
    // The expected count is one answer for the up query plus one per queried gauge; with three
    // gauges that is four.
    if (answers.size() != gauges.size() + 1) {
        GoDown(tr("Prometheus の応答の数が問い合わせと合いません"));
        emit updated();
        return;
    }

    struct Seen {
        QString Name;
        bool Up = false;
        NodeSampleBuilder Builder;
    };
    std::map<QByteArray, Seen> seen;
    // The up answer alone decides which instances exist. It is capped at kMaxInstances, and a
    // repeated job/instance pair keeps its first series.
    for (const QueryAnswer::Series& s : answers.front().Result) {
        if (seen.size() >= kMaxInstances) break;
        const QByteArrayView instance = s.Label("instance");
        auto [it, added] = seen.try_emplace(InstanceKey(s.Label("job"), instance));
        if (!added) continue;
        it->second.Name = QString::fromUtf8(instance);
        // An instance counts as up only when its up value is exactly 1.
        it->second.Up = s.Value == 1;
    }
    for (size_t k = 0; k < gauges.size(); ++k) {
        const QByteArray implied = PromQuery::ImpliedMetric(gauges[k]);
        for (const QueryAnswer::Series& s : answers[k + 1].Result) {
            // Series of instances missing from the up answer are dropped.
            const auto it = seen.find(InstanceKey(s.Label("job"), s.Label("instance")));
            if (it == seen.end()) continue;
            QByteArrayView metric = s.Label("__name__");
            // A series without __name__ is filed under the metric its gauge's query implies.
            if (metric.isEmpty()) metric = implied;
            it->second.Builder.Add(
                metric, [&s](QByteArrayView label) { return s.Label(label); }, s.Value);
        }
    }

    if (seen.empty()) {
        // The server is there, but a Match that selects nothing is worth saying.
        GoDown(tr("ラベル条件に合うターゲットがありません"));
        if (!instances_.empty()) {
            instances_.clear();
            emit instancesChanged();
        }
        emit updated();
        return;
    }

    // The instances in the order of their names; each keeps its readings.
    std::vector<std::pair<QString, QByteArray>> order;
    for (const auto& [key, s] : seen) order.emplace_back(s.Name, key);
    // Sorting is by name and then by key, so instances with the same name keep a fixed order.
    std::sort(order.begin(), order.end());
    bool changed = order.size() != instances_.size();
    // changed is set only when the keys or their order differ, so the same set in the same order
    // emits no instancesChanged.
    for (size_t n = 0; n < order.size() && !changed; ++n) changed = instances_[n].Key != order[n].second;
    std::vector<HostInstance> next;
    next.reserve(order.size());
    for (size_t n = 0; n < order.size(); ++n) {
        const QByteArray& key = order[n].second;
        const auto old =
            std::find_if(instances_.begin(), instances_.end(), [&](const HostInstance& i) { return i.Key == key; });
        if (old != instances_.end()) {
            // The instance is moved over whole so that its HostReading keeps the last reading for
            // rates; the shell left behind in instances_ is replaced below.
            next.push_back(std::move(*old));
        } else {
            HostInstance fresh;
            fresh.Key = key;
            fresh.Name = order[n].first;
            fresh.State.Reason = Waiting();
            next.push_back(std::move(fresh));
        }
    }
    for (HostInstance& i : next) {
        Seen& s = seen.at(i.Key);
        QString change;
        if (s.Up) {
            i.Reading.Update(s.Builder.Take(), localSeconds);
            change = SetState(i.State, HostStatus::Up, QString());
        } else {
            // A target that is not up loses its reading, so its rates start afresh once it is
            // back.
            i.Reading.Reset();
            change = SetState(i.State, HostStatus::Down,
                              tr("Prometheus がこのターゲットを読めていません（up が 1 ではありません）"));
        }
        if (!change.isEmpty())
            Report(QStringLiteral("%1: host \"%2\" instance \"%3\"")
                       .arg(AppTitle(), SafeExcerpt(entry_.DisplayName(), 60), SafeExcerpt(i.Name, 60)) +
                   change);
    }
    instances_ = std::move(next);
    // The server answered, so the host is up even when some of its instances are down.
    GoUp();
    if (changed) emit instancesChanged();
    emit updated();
}

QString HostPoller::Who() const {
    const QUrl url(entry_.URL);
    return QStringLiteral("%1: host \"%2\" (%3)")
        .arg(AppTitle(), SafeExcerpt(entry_.DisplayName(), 60),
             SafeExcerpt(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery), 80));
}

void HostPoller::Report(const QString& line) const {
    if (report_) WriteLine(line);
}

void HostPoller::GoDown(const QString& reason) {
    const QString change = SetState(state_, HostStatus::Down, reason);
    if (!change.isEmpty()) Report(Who() + change);
    // Every reading is cleared, so the first rates after recovery are not taken against a base
    // from before the outage.
    for (HostInstance& i : instances_) i.Reading.Reset();
    if (!entry_.IsPrometheus() && !instances_.empty()) instances_.front().State = state_;
}

void HostPoller::GoUp() {
    const QString change = SetState(state_, HostStatus::Up, QString());
    if (!change.isEmpty()) Report(Who() + change);
    if (!entry_.IsPrometheus() && !instances_.empty()) instances_.front().State = state_;
}

QString HostPoller::SetState(HostState& state, HostStatus status, const QString& reason) {
    const HostStatus before = state.Status;
    state.Status = status;
    // The reason is kept only while down, and it is updated even when the status stays the same.
    state.Reason = status == HostStatus::Up ? QString() : reason;
    if (before == status) return QString();
    if (status == HostStatus::Down) return QStringLiteral(" is down: ") + reason;
    if (before == HostStatus::Down) return QStringLiteral(" is back");
    // Waiting to Up reports nothing, while Waiting to Down and Up to Down report " is down", and
    // Down to Up reports " is back".
    return QString();  // the first answer after the start goes without a word
}
