/*
 * Maps node_exporter metric names to kinds and folds samples into a NodeSample. Scalar figures
 * keep their first value through SetOnce. Processor counters are summed, with a per-processor
 * bitmask of modes so that repeats are skipped. Root file system figures are collected per device
 * as candidates. Links and sensors are appended to vectors and found again through hashes that map
 * a name to an index. Each collection is bounded: 8192 processors, 16 root devices, 4096 links and
 * 1024 sensors. Take chooses the root file system and resets the builder for the next reading.
 */
#include "kova/hosts/NodeSample.h"

#include <charconv>
#include <cstring>

namespace {

enum class Metric {
    MemTotal,
    MemAvailable,
    SwapTotal,
    SwapFree,
    Cpu,
    FsSize,
    FsFree,
    FsAvail,
    Time,
    Received,
    Sent,
    Speed,
    Up,
    Celsius,
    Critical,
    Max,
    Zone,
};

struct Known {
    const char* Name;
    Metric Kind;
};

constexpr Known kMetrics[] = {
    {"node_memory_MemTotal_bytes", Metric::MemTotal},
    {"node_memory_MemAvailable_bytes", Metric::MemAvailable},
    {"node_memory_SwapTotal_bytes", Metric::SwapTotal},
    {"node_memory_SwapFree_bytes", Metric::SwapFree},
    {"node_cpu_seconds_total", Metric::Cpu},
    {"node_filesystem_size_bytes", Metric::FsSize},
    {"node_filesystem_free_bytes", Metric::FsFree},
    {"node_filesystem_avail_bytes", Metric::FsAvail},
    {"node_time_seconds", Metric::Time},
    {"node_network_receive_bytes_total", Metric::Received},
    {"node_network_transmit_bytes_total", Metric::Sent},
    {"node_network_speed_bytes", Metric::Speed},
    {"node_network_up", Metric::Up},
    {"node_hwmon_temp_celsius", Metric::Celsius},
    {"node_hwmon_temp_crit_celsius", Metric::Critical},
    {"node_hwmon_temp_max_celsius", Metric::Max},
    {"node_thermal_zone_temp", Metric::Zone},
};

std::optional<Metric> Lookup(QByteArrayView name) {
    // Cheap rejection of the many metrics that do not start with "node_".
    if (!name.startsWith("node_")) return std::nullopt;
    for (const Known& k : kMetrics)
        if (size_t(name.size()) == std::strlen(k.Name) && std::memcmp(name.data(), k.Name, size_t(name.size())) == 0)
            return k.Kind;
    return std::nullopt;
}

// The modes of node_cpu_seconds_total, one bit each; the first two are what
// the local meter counts as idle.
constexpr const char* kModes[] = {"idle", "iowait", "user", "nice", "system", "irq", "softirq", "steal"};
// Bit 15 stands for every mode not in kModes. Bits 0 to 7 are the positions in kModes.
constexpr uint16_t kOtherMode = 1u << 15;
constexpr size_t kMaxProcessors = 8192;

int ModeBit(QByteArrayView mode) {
    for (int i = 0; i < int(std::size(kModes)); ++i)
        if (mode == kModes[i]) return i;
    return -1;
}

std::optional<size_t> ProcessorNumber(QByteArrayView cpu) {
    if (cpu.isEmpty()) return 0;  // a sum over the processors has no cpu label
    size_t n = 0;
    const auto [end, ec] = std::from_chars(cpu.data(), cpu.data() + cpu.size(), n);
    // "3" gives 3. "cpu3", "12a" and "9000" give nullopt, so those samples are tracked by name in
    // otherCpuModes_ instead.
    if (ec != std::errc() || end != cpu.data() + cpu.size() || n >= kMaxProcessors) return std::nullopt;
    return n;
}

void SetOnce(std::optional<double>& slot, double value) {
    if (!slot) slot = value;
}
void SetOnce(double& slot, double value) {
    // Double slots are unknown while they hold NaN, so the first value that arrives wins.
    if (std::isnan(slot)) slot = value;
}

}  // namespace

bool NodeSampleBuilder::Uses(QByteArrayView metric) { return Lookup(metric).has_value(); }

void NodeSampleBuilder::Add(QByteArrayView metric, const LabelOf& label, double value) {
    const std::optional<Metric> kind = Lookup(metric);
    if (!kind) return;
    // used_ is set for any known metric, even when the sample is then dropped, for example a link
    // "lo".
    used_ = true;
    switch (*kind) {
        case Metric::MemTotal:
            return SetOnce(s_.MemTotal, value);
        case Metric::MemAvailable:
            return SetOnce(s_.MemAvailable, value);
        case Metric::SwapTotal:
            return SetOnce(s_.SwapTotal, value);
        case Metric::SwapFree:
            return SetOnce(s_.SwapFree, value);
        case Metric::Cpu:
            return AddCpu(label, value);
        case Metric::FsSize:
            return AddRoot(0, label, value);
        case Metric::FsFree:
            return AddRoot(1, label, value);
        case Metric::FsAvail:
            return AddRoot(2, label, value);
        case Metric::Time:
            return SetOnce(s_.Time, value);
        case Metric::Received:
        case Metric::Sent:
        case Metric::Speed:
        case Metric::Up: {
            NodeSample::Link* link = LinkFor(label("device"));
            if (!link) return;
            if (*kind == Metric::Received) SetOnce(link->Received, value);
            if (*kind == Metric::Sent) SetOnce(link->Sent, value);
            // A negative speed is the kernel's "unknown" (-1 Mbit/s) scaled.
            if (*kind == Metric::Speed && value > 0) SetOnce(link->Speed, value);
            // -1 means not yet seen. A value of 1 is stored as 1, and any other value is stored as
            // 0.
            if (*kind == Metric::Up && link->Up < 0) link->Up = value == 1 ? 1 : 0;
            return;
        }
        case Metric::Celsius:
        case Metric::Critical:
        case Metric::Max:
        case Metric::Zone: {
            // Zone sensors are named "thermal/" plus their type. hwmon sensors are named chip,
            // then "/", then sensor, so the same pair from Celsius, Critical and Max lands on one
            // Sensor.
            const QByteArray name = *kind == Metric::Zone
                                        ? QByteArray("thermal/") + label("type").toByteArray()
                                        : label("chip").toByteArray() + '/' + label("sensor").toByteArray();
            NodeSample::Sensor* sensor = SensorFor(name);
            if (!sensor) return;
            if (*kind == Metric::Celsius || *kind == Metric::Zone) SetOnce(sensor->Celsius, value);
            if (*kind == Metric::Critical) SetOnce(sensor->Critical, value);
            if (*kind == Metric::Max) SetOnce(sensor->Max, value);
            return;
        }
    }
}

void NodeSampleBuilder::AddCpu(const LabelOf& label, double value) {
    const int bit = ModeBit(label("mode"));
    const QByteArrayView cpu = label("cpu");
    uint16_t* seen = nullptr;
    if (const std::optional<size_t> n = ProcessorNumber(cpu)) {
        // The vector grows to the highest processor number plus one. For example, cpu="7" makes 8
        // slots, and an absent cpu label uses slot 0.
        if (*n >= cpuModes_.size()) cpuModes_.resize(*n + 1, 0);
        seen = &cpuModes_[*n];
    } else {
        // At most kMaxProcessors distinct non-numeric cpu labels are tracked. Samples beyond that
        // are not counted.
        if (otherCpuModes_.size() >= qsizetype(kMaxProcessors)) return;
        seen = &otherCpuModes_[cpu.toByteArray()];
    }
    // Modes other than the known ones count once per processor together: a
    // future mode is still time spent, and a repeated one is not counted twice.
    const uint16_t mask = bit >= 0 ? uint16_t(1u << bit) : kOtherMode;
    // For example, a second cpu="0", mode="idle" sample finds bit 0 already set and is ignored.
    if (*seen & mask) return;
    *seen |= mask;
    s_.CpuAll = s_.CpuAll.value_or(0) + value;
    // Bits 0 and 1 are idle and iowait, which together make CpuIdle.
    if (bit == 0 || bit == 1) s_.CpuIdle = s_.CpuIdle.value_or(0) + value;
}

void NodeSampleBuilder::AddRoot(int field, const LabelOf& label, double value) {
    // Only series with the mountpoint label "/" are candidates.
    if (label("mountpoint") != "/") return;
    const QByteArrayView device = label("device");
    RootCandidate* found = nullptr;
    for (RootCandidate& r : roots_)
        if (r.Device == device) found = &r;
    if (!found) {
        // At most 16 devices are tracked. A new device beyond that is dropped.
        if (roots_.size() >= 16) return;
        roots_.push_back({device.toByteArray(), {}});
        found = &roots_.back();
    }
    // field 0 is Size, 1 is Free and 2 is Avail, matching the calls from Add.
    double* fields[] = {&found->Space.Size, &found->Space.Free, &found->Space.Avail};
    SetOnce(*fields[field], value);
}

NodeSample::Link* NodeSampleBuilder::LinkFor(QByteArrayView device) {
    // An empty device label and the loopback "lo" give no link.
    if (device.isEmpty() || device == "lo") return nullptr;
    const QByteArray key = device.toByteArray();
    // The hash stores indexes rather than pointers, because push_back can move the vector's
    // elements.
    if (const auto it = links_.constFind(key); it != links_.cend()) return &s_.Links[*it];
    if (links_.size() >= 4096) return nullptr;
    links_.insert(key, s_.Links.size());
    s_.Links.push_back({key});
    return &s_.Links.back();
}

NodeSample::Sensor* NodeSampleBuilder::SensorFor(const QByteArray& name) {
    if (const auto it = sensors_.constFind(name); it != sensors_.cend()) return &s_.Sensors[*it];
    if (sensors_.size() >= 1024) return nullptr;
    sensors_.insert(name, s_.Sensors.size());
    s_.Sensors.push_back({name});
    return &s_.Sensors.back();
}

NodeSample NodeSampleBuilder::Take() {
    // The root file system is the first device mounted on "/" that has all three figures.
    for (const RootCandidate& r : roots_) {
        // Candidates are checked in the order their device first arrived. If none has all three
        // figures, Root stays unset.
        if (!std::isnan(r.Space.Size) && !std::isnan(r.Space.Free) && !std::isnan(r.Space.Avail)) {
            s_.Root = r.Space;
            break;
        }
    }
    NodeSample out = std::move(s_);
    *this = NodeSampleBuilder();
    return out;
}
