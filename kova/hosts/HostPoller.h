#pragma once
// One host of the list, polled at its interval: a node_exporter read
// directly (one GET a round), or a Prometheus server asked for every
// instance its Match selects (one query per gauge a round, and one for the
// instances' state). A round still open when the next is due is dropped and
// counted as a miss; two misses in a row, an error or nonsense put the host
// down, and the next good answer brings it back. Each change of a host or
// instance between up and down is one line on standard error.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <optional>
#include <vector>

#include "kova/hosts/HostFigures.h"
#include "kova/hosts/HostList.h"
#include "kova/hosts/HttpFetch.h"

class QNetworkAccessManager;

enum class HostStatus { Waiting, Up, Down };

struct HostState {
    HostStatus Status = HostStatus::Waiting;
    QString Reason;  // why it is down, or "応答を待っています" while waiting; fit to show
    bool Up() const { return Status == HostStatus::Up; }
};

// A machine behind a host: the host itself when read directly, or one
// instance of a Prometheus host.
struct HostInstance {
    QString Name;    // the instance label, or the host's own name
    QByteArray Key;  // what tells the instances of a server apart: job and instance
    HostState State;
    HostReading Reading;
};

class HostPoller : public QObject {
    Q_OBJECT
public:
    // network is used from the first round on, not owned; folder is where a
    // relative TokenFile is found.
    HostPoller(const HostEntry& entry, QNetworkAccessManager* network, const QString& folder,
               QObject* parent = nullptr);
    ~HostPoller() override;

    const HostEntry& Entry() const { return entry_; }
    // The host's own state: the exporter's, or the Prometheus server's.
    const HostState& State() const { return state_; }
    // One for a direct host; those the server knows of for a Prometheus host,
    // in the order of their names (kept while the server is away).
    const std::vector<HostInstance>& Instances() const { return instances_; }
    // Rounds dropped for time since the poller was made.
    int64_t Misses() const { return misses_; }

    // A round now, then one every Interval.
    void Start();
    void Stop();
    // One round now; a round still open is dropped first.
    void PollOnce();
    // Lines on standard error for changes between up and down (on by default).
    void SetReportChanges(bool report) { report_ = report; }

    // What a round asks: the URL of a direct host, or a Prometheus host's
    // queries, the state of the instances first.
    QStringList Queries() const;
    // A round's answers as the network delivers them, in the order of
    // Queries(); localSeconds is this machine's monotonic clock.
    void TakeDirectAnswer(QByteArrayView body, double localSeconds);
    void TakeQueryAnswers(const std::vector<QByteArray>& bodies, double localSeconds);

signals:
    // A round ended: answered, failed or dropped.
    void updated();
    // Instances came or went (a Prometheus host).
    void instancesChanged();

private:
    void Round();
    void FinishRound();
    void GoDown(const QString& reason);
    void GoUp();
    // Sets state; what to add to the line on standard error when the change
    // deserves one, else empty.
    static QString SetState(HostState& state, HostStatus status, const QString& reason);
    QString Who() const;
    void Report(const QString& line) const;
    // The Authorization header's value (empty without a TokenFile); none, with
    // the problem, when the secret cannot be read.
    std::optional<QByteArray> Authorization(QString* problem);
    std::vector<HostGauge> QueriedGauges() const;

    HostEntry entry_;
    QNetworkAccessManager* network_;
    QString folder_;
    HostState state_;
    std::vector<HostInstance> instances_;
    QTimer timer_;
    std::vector<HttpFetch*> fetches_;
    std::vector<HttpFetch::Result> results_;
    int pending_ = 0;
    int64_t misses_ = 0;
    int lateRounds_ = 0;  // dropped in a row
    std::optional<QByteArray> authorization_;
    bool report_ = true;
};
