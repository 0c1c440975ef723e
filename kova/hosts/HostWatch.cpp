/*
 * Builds one HostPoller per entry of the hosts file, all sharing one QNetworkAccessManager that is
 * created on the first Start, and forwards each poller's updated and instancesChanged signals as
 * figuresChanged and groupsChanged. Groups flattens hosts and pollers into what the bar draws: one
 * group per direct host, and one per instance of a Prometheus host. Hosts and pollers share the
 * same index, so the position of a poller always names its host.
 */
#include "kova/hosts/HostWatch.h"

#include <QFileInfo>
#include <QNetworkAccessManager>

HostWatch::HostWatch(const QString& hostsFile, QObject* parent)
    : QObject(parent), hosts_(HostList::Load(hostsFile)), folder_(QFileInfo(hostsFile).absolutePath()) {}

HostWatch::~HostWatch() {
    // The pollers' requests go before the network access they run on.
    pollers_.clear();
}

void HostWatch::Start() {
    if (hosts_.empty()) return;
    // Pollers are made only once. A Start that follows a Stop only restarts the pollers that
    // already exist.
    if (!network_) {
        network_ = std::make_unique<QNetworkAccessManager>();
        for (const HostEntry& entry : hosts_) {
            auto poller = std::make_unique<HostPoller>(entry, network_.get(), folder_);
            connect(poller.get(), &HostPoller::updated, this, &HostWatch::figuresChanged);
            connect(poller.get(), &HostPoller::instancesChanged, this, &HostWatch::groupsChanged);
            pollers_.push_back(std::move(poller));
        }
    }
    for (const auto& p : pollers_) p->Start();
}

void HostWatch::Stop() {
    for (const auto& p : pollers_) p->Stop();
}

std::vector<HostGroup> HostWatch::Groups() const {
    std::vector<HostGroup> groups;
    for (int h = 0; h < int(hosts_.size()); ++h) {
        const HostEntry& entry = hosts_[h];
        HostGroup base;
        base.Host = h;
        base.Title = entry.DisplayName();
        base.Shown = entry.Gauges;
        // Before the first Start there are no pollers, so each host gives one group with a default
        // state and no figures.
        const HostPoller* poller = size_t(h) < pollers_.size() ? pollers_[size_t(h)].get() : nullptr;
        if (!poller) {
            groups.push_back(base);
            continue;
        }
        base.State = poller->State();
        // A direct host's figures come from its first instance. A Prometheus host that has no
        // instances yet stands as a single group with the server's state.
        if (!entry.IsPrometheus() || poller->Instances().empty()) {
            if (!entry.IsPrometheus()) base.Figures = poller->Instances().front().Reading.Figures();
            groups.push_back(base);
            continue;
        }
        for (const HostInstance& i : poller->Instances()) {
            HostGroup g = base;
            g.Title = i.Name;
            g.Instance = i.Name;
            // While the server is not up, each instance keeps the server's state from base and
            // gets no figures.
            if (poller->State().Up()) {
                g.State = i.State;
                g.Figures = i.Reading.Figures();
            }
            groups.push_back(std::move(g));
        }
    }
    return groups;
}
