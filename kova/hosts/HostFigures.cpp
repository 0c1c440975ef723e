/*
 * Turns one NodeSample of a monitored host into gauge percentages and raw figures in HostFigures.
 * The HostMath functions compute the shares, each returning nullopt when its inputs cannot be
 * used. HostReading::Update recomputes memory, swap, the root file system and temperature from the
 * sample alone, while UpdateCpu and UpdateNetwork rate counters against the previous sample kept
 * in cpu_ and net_. A call with no stored earlier sample, as after Reset, therefore gives no CPU
 * or network gauge. Update returns the same figures_ object each time.
 */
#include "kova/hosts/HostFigures.h"

#include <algorithm>
#include <cmath>

#include "common/mFunction.h"

namespace HostMath {

namespace {
// Byte counts arrive as doubles; beyond 2^63 they are no count of this world.
bool Count(double v) { return std::isfinite(v) && v >= 0 && v < 9.2e18; }
}  // namespace

// The free share is rounded half to even, then taken from 100: 3 of 8 GiB available gives 37.5,
// rounded to 38, used 62. A zero total gives 0, and clipping available to total keeps the result
// from going below 0.
std::optional<int32_t> UsedShare(double available, double total) {
    if (!Count(available) || !Count(total)) return std::nullopt;
    if (total == 0) return 0;
    available = std::min(available, total);
    const double free = (available / 1048576.0 * 100.0) / (total / 1048576.0);
    return 100 - static_cast<int32_t>(RoundHalfEven(free));
}

// Used is size minus free (at least 0), taken as a share of used plus available and rounded up.
// Size 100, free 30, available 25: 7000 / 95 = 73 remainder 65, giving 74. The 128-bit sums keep
// used * 100 from overflowing.
std::optional<int32_t> DfUsedShare(double size, double free, double available) {
    if (!Count(size) || !Count(free) || !Count(available)) return std::nullopt;
    const uint64_t used = size > free ? uint64_t(size) - uint64_t(free) : 0;
    const unsigned __int128 total = (unsigned __int128)used + uint64_t(available);
    if (total == 0) return 0;
    const unsigned __int128 hundredfold = (unsigned __int128)used * 100;
    return static_cast<int32_t>(hundredfold / total + (hundredfold % total != 0 ? 1 : 0));
}

// A result outside 0 to 100, such as idle above all, gives 0 rather than being clamped.
std::optional<int32_t> BusyShare(double idleSeconds, double allSeconds) {
    if (!std::isfinite(idleSeconds) || !std::isfinite(allSeconds) || !(allSeconds > 0)) return std::nullopt;
    const double usage = RoundHalfEven(100.0 - idleSeconds / allSeconds * 100.0);
    return usage >= 0 && usage <= 100 ? static_cast<int32_t>(usage) : 0;
}

std::optional<int32_t> ShareOf(double value, double limit) {
    if (!std::isfinite(value) || !std::isfinite(limit) || !(limit > 0)) return std::nullopt;
    // Unlike BusyShare, this clamps: 120 of a limit of 100 gives 100.
    return static_cast<int32_t>(std::clamp(RoundHalfEven(value / limit * 100.0), 0.0, 100.0));
}

}  // namespace HostMath

using namespace HostMath;

const HostFigures& HostReading::Update(const NodeSample& sample, double localSeconds) {
    HostFigures& f = figures_;
    const auto gauge = [&f](HostGauge g) -> std::optional<int32_t>& { return f.Used[size_t(g)]; };

    f.MemTotal = sample.MemTotal.value_or(HostFigures::kUnknown);
    f.MemAvailable = sample.MemAvailable.value_or(HostFigures::kUnknown);
    gauge(HostGauge::Physical) = UsedShare(f.MemAvailable, f.MemTotal);
    f.SwapTotal = sample.SwapTotal.value_or(HostFigures::kUnknown);
    f.SwapFree = sample.SwapFree.value_or(HostFigures::kUnknown);
    gauge(HostGauge::PageFile) = UsedShare(f.SwapFree, f.SwapTotal);

    // The drive gauge and totals are reset first, so values from an earlier sample do not remain
    // when this one has no usable root.
    gauge(HostGauge::Drive).reset();
    f.RootTotal = f.RootAvail = HostFigures::kUnknown;
    if (sample.Root) {
        const NodeSample::Space& r = *sample.Root;
        gauge(HostGauge::Drive) = DfUsedShare(r.Size, r.Free, r.Avail);
        if (gauge(HostGauge::Drive)) {
            // The same used-plus-available total that DfUsedShare divides by.
            f.RootTotal = std::max(r.Size - r.Free, 0.0) + r.Avail;
            f.RootAvail = r.Avail;
        }
    }

    UpdateCpu(sample);
    UpdateNetwork(sample, localSeconds);

    const NodeSample::Sensor* hottest = nullptr;
    for (const NodeSample::Sensor& s : sample.Sensors)
        if (std::isfinite(s.Celsius) && (!hottest || s.Celsius > hottest->Celsius)) hottest = &s;
    gauge(HostGauge::Temperature).reset();
    f.Celsius = f.CelsiusLimit = HostFigures::kUnknown;
    f.Sensor.clear();
    if (hottest) {
        // The sensor's critical point, else its maximum, else 100 °C.
        f.CelsiusLimit = hottest->Critical > 0 ? hottest->Critical : hottest->Max > 0 ? hottest->Max : 100.0;
        f.Celsius = hottest->Celsius;
        f.Sensor = hottest->Name;
        gauge(HostGauge::Temperature) = ShareOf(f.Celsius, f.CelsiusLimit);
    }
    return f;
}

void HostReading::UpdateCpu(const NodeSample& sample) {
    std::optional<int32_t>& used = figures_.Used[size_t(HostGauge::Cpu)];
    // Missing counters also drop the base, so the next sample starts a fresh interval.
    if (!sample.CpuIdle || !sample.CpuAll) {
        cpu_.reset();
        used.reset();
        figures_.CpuBusy = HostFigures::kUnknown;
        return;
    }
    const CpuBase now{*sample.CpuIdle, *sample.CpuAll};
    if (cpu_) {
        // The counters are the machine's own clock: the seconds of all modes
        // pass with the time on every processor, so their sum stands for the
        // time that passed times the processors, read in the same instant as
        // the idle time. Unmoved counters are the same reading again (a
        // server that has not read the machine since): the figure stands.
        const double all = now.All - cpu_->All;
        const double idle = now.Idle - cpu_->Idle;
        // Returns before cpu_ is replaced, keeping the previous figure and base.
        if (all == 0 && idle == 0) return;
        if (all > 0 && idle >= 0 && idle <= all) {
            // Example: 8 s of all modes with 6 s idle gives 25.
            figures_.CpuBusy = 100.0 - idle / all * 100.0;
            used = BusyShare(idle, all);
        } else {
            // Counters that went back: the machine started again.
            used.reset();
            figures_.CpuBusy = HostFigures::kUnknown;
        }
    }
    // The base moves forward after every rated sample and after counters that went back, so the
    // next rate starts from here.
    cpu_ = now;
}

void HostReading::UpdateNetwork(const NodeSample& sample, double localSeconds) {
    std::optional<int32_t>& used = figures_.Used[size_t(HostGauge::Network)];
    const auto clear = [&] {
        used.reset();
        figures_.Received = figures_.Sent = figures_.LinkSpeed = HostFigures::kUnknown;
    };
    const NetBase now{sample.Links, sample.Time, localSeconds};
    // The first sample, or one without links, stores the base and shows nothing.
    if (sample.Links.empty() || !net_) {
        clear();
        net_ = now;
        return;
    }
    // The machine's clock when it says what it was; this machine's otherwise.
    const bool machineClock = sample.Time && net_->Time;
    const double seconds = machineClock ? *sample.Time - *net_->Time : localSeconds - net_->LocalSeconds;
    // An unchanged machine time is the same reading again, and the figures stand.
    if (machineClock && seconds == 0) return;  // the same reading again
    // A zero, negative or NaN interval clears the figures and restarts from this sample.
    if (!(seconds > 0)) {
        clear();
        net_ = now;
        return;
    }
    double received = 0, sent = 0, speed = 0, rated = 0;
    bool speedKnown = false;
    for (const NodeSample::Link& link : sample.Links) {
        // Links that are down, or that were absent from the previous sample, add nothing.
        if (link.Up == 0) continue;
        const auto before = std::find_if(net_->Links.begin(), net_->Links.end(),
                                         [&](const NodeSample::Link& b) { return b.Device == link.Device; });
        if (before == net_->Links.end()) continue;
        const double in = link.Received - before->Received;
        const double out = link.Sent - before->Sent;
        if (!(in >= 0 && out >= 0)) continue;  // counters that went back, or none
        received += in / seconds;
        sent += out / seconds;
        // Only links with a known speed add to the rated traffic, so the gauge compares like with
        // like: speed 1000, in 300 and out 200 over 2 s gives 250, or 25.
        if (link.Speed > 0) {
            speed += link.Speed;
            rated += (in + out) / seconds;
            speedKnown = true;
        }
    }
    figures_.Received = received;
    figures_.Sent = sent;
    figures_.LinkSpeed = speedKnown ? speed : HostFigures::kUnknown;
    used = speedKnown ? ShareOf(rated, speed) : std::nullopt;
    net_ = now;
}

void HostReading::Reset() {
    cpu_.reset();
    net_.reset();
    // Clears both bases and every figure; the next Update starts as if it were the first.
    figures_ = HostFigures{};
}
