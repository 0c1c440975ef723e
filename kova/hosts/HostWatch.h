#pragma once
// What the bar sees of other hosts: the groups of gauges to show after the
// local meters, each with a title, a state and plain figures, and two
// signals. It reads Hosts.ini when made; with no host in it nothing more is
// made, not even the network access.
//
// Use: make one, connect groupsChanged (lay the groups out again) and
// figuresChanged (draw them), Start(); Groups() gives what to draw. A group
// that is not up shows its gauges grey with "—" and Reason in its title's
// tooltip. Never blocks: every request is asynchronous.

#include <QObject>
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "kova/hosts/HostFigures.h"
#include "kova/hosts/HostList.h"
#include "kova/hosts/HostPoller.h"

class QNetworkAccessManager;

// One group of gauges on the bar: a host read directly, or one instance a
// Prometheus host selects. A Prometheus host that has not told its instances
// yet (or never could) stands as one group of its own.
struct HostGroup {
    int Host = 0;      // the host's place in Hosts.ini, from 0 ([Host1])
    QString Title;     // the host's name, or the instance's
    QString Instance;  // the instance label; empty for a direct host or a server with none known
    HostState State;   // a server that is away takes its instances with it
    HostFigures Figures;
    std::array<bool, kHostGaugeCount> Shown{};  // the gauges the host shows, per Hosts.ini
};

class HostWatch : public QObject {
    Q_OBJECT
public:
    explicit HostWatch(const QString& hostsFile = HostList::DefaultPath(), QObject* parent = nullptr);
    ~HostWatch() override;

    bool Empty() const { return hosts_.empty(); }
    // Whether the network access was made (never without a host).
    bool Networking() const { return network_ != nullptr; }
    // Polls every host at its interval from now on.
    void Start();
    void Stop();
    std::vector<HostGroup> Groups() const;
    // The pollers, in the order of Hosts.ini.
    const std::vector<std::unique_ptr<HostPoller>>& Pollers() const { return pollers_; }

signals:
    // Groups came or went: lay them out again.
    void groupsChanged();
    // New figures or states: draw them.
    void figuresChanged();

private:
    QList<HostEntry> hosts_;
    QString folder_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::vector<std::unique_ptr<HostPoller>> pollers_;
};
