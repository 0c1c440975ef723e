#pragma once
// What one reading of a machine's node_exporter metrics says, as the exporter
// reports it: sizes and counters, before any share or rate is worked out. The
// same record comes from /metrics read directly and from a Prometheus
// server's answers, so both roads give the same figures.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

struct NodeSample {
    static constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

    std::optional<double> MemTotal, MemAvailable, SwapTotal, SwapFree;
    // node_cpu_seconds_total summed over the processors: the modes the local
    // meter counts as idle (idle, iowait), and all modes.
    std::optional<double> CpuIdle, CpuAll;
    // The root file system ("/") as df sees it.
    struct Space {
        double Size = kUnknown, Free = kUnknown, Avail = kUnknown;
    };
    std::optional<Space> Root;
    // node_time_seconds: the machine's own clock when it was read.
    std::optional<double> Time;
    // Network interfaces other than the loopback.
    struct Link {
        QByteArray Device;
        double Received = kUnknown, Sent = kUnknown;  // byte counters
        double Speed = kUnknown;                      // bytes per second; unknown when the exporter gives none or < 0
        int Up = -1;                                  // node_network_up: 1, 0, or -1 when not reported
    };
    std::vector<Link> Links;
    // Temperature sensors: hwmon's, or thermal zones.
    struct Sensor {
        QByteArray Name;  // chip/sensor, or the zone's type
        double Celsius = kUnknown, Critical = kUnknown, Max = kUnknown;
    };
    std::vector<Sensor> Sensors;
};

// Gathers one machine's samples into a NodeSample. The first sample of a
// series counts; a series repeated in an answer is not counted twice.
class NodeSampleBuilder {
public:
    using LabelOf = std::function<QByteArrayView(QByteArrayView)>;

    // Whether the figures use a metric at all.
    static bool Uses(QByteArrayView metric);
    // One sample; label gives the value of a label of it (empty when absent).
    void Add(QByteArrayView metric, const LabelOf& label, double value);
    // Whether any sample the figures use arrived.
    bool Empty() const { return !used_; }
    NodeSample Take();

private:
    void AddCpu(const LabelOf& label, double value);
    void AddRoot(int field, const LabelOf& label, double value);
    NodeSample::Link* LinkFor(QByteArrayView device);
    NodeSample::Sensor* SensorFor(const QByteArray& name);

    NodeSample s_;
    bool used_ = false;
    // Modes seen per processor, by the processor's number; other labels by name.
    std::vector<uint16_t> cpuModes_;
    QHash<QByteArray, uint16_t> otherCpuModes_;
    struct RootCandidate {
        QByteArray Device;
        NodeSample::Space Space;
    };
    std::vector<RootCandidate> roots_;
    QHash<QByteArray, size_t> links_;
    QHash<QByteArray, size_t> sensors_;
};
