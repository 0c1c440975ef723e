#pragma once
// The figures of another machine, worked out from its node_exporter metrics
// by the rules the local meters follow for this one, so that the same machine
// shows the same figure both ways.

#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>

#include "kova/hosts/NodeSample.h"

// The gauges a host can show, in the order they stand on the bar.
enum class HostGauge : int { Physical = 0, PageFile, Cpu, Drive, Network, Temperature };
inline constexpr int kHostGaugeCount = 6;

struct HostFigures {
    static constexpr double kUnknown = NodeSample::kUnknown;

    // Each gauge's share in percent; empty where the machine gives no such
    // figure (no swap counters, no sensors) or none yet: the processor and
    // the network need two readings.
    std::array<std::optional<int32_t>, kHostGaugeCount> Used{};

    // The figures behind the shares, for a tooltip; kUnknown where unknown.
    double MemTotal = kUnknown, MemAvailable = kUnknown;  // bytes
    double SwapTotal = kUnknown, SwapFree = kUnknown;
    double RootTotal = kUnknown, RootAvail = kUnknown;  // df's used + available, and available
    double CpuBusy = kUnknown;                          // percent, not rounded
    double Received = kUnknown, Sent = kUnknown;        // bytes per second over the links that are up
    double LinkSpeed = kUnknown;                        // bytes per second, of those whose speed is known
    double Celsius = kUnknown, CelsiusLimit = kUnknown;
    QByteArray Sensor;
};

// The shares, each as the local meter takes it.
namespace HostMath {
// Memory and page file: 100 − the available share rounded half to even; 0
// when the total is 0; available beyond the total counts as the total.
std::optional<int32_t> UsedShare(double available, double total);
// A file system by df's rule: used = size − free, of used + available, rounded up.
std::optional<int32_t> DfUsedShare(double size, double free, double available);
// The processor: 100 − the idle share of the time that passed, rounded half
// to even; a reading outside 0 to 100 shows 0. Empty when no time passed.
std::optional<int32_t> BusyShare(double idleSeconds, double allSeconds);
// value of limit in percent, rounded half to even, held within 0 to 100.
std::optional<int32_t> ShareOf(double value, double limit);
}  // namespace HostMath

// One machine's readings over time: the rates of the processor and of the
// network are taken against the reading before.
class HostReading {
public:
    // A new reading; localSeconds is this machine's monotonic clock when it
    // came, for rates where the machine does not say when it was read.
    const HostFigures& Update(const NodeSample& sample, double localSeconds);
    const HostFigures& Figures() const { return figures_; }
    // The machine was away: the figures go and the rates start afresh.
    void Reset();

private:
    void UpdateCpu(const NodeSample& sample);
    void UpdateNetwork(const NodeSample& sample, double localSeconds);

    struct CpuBase {
        double Idle, All;
    };
    struct NetBase {
        std::vector<NodeSample::Link> Links;
        std::optional<double> Time;
        double LocalSeconds;
    };
    std::optional<CpuBase> cpu_;
    std::optional<NetBase> net_;
    HostFigures figures_;
};
