#include "kova/meters/cCPU.h"

#include <limits>

#include "common/mFunction.h"
#include "platform/Platform.h"

namespace {
// a − b over the full 64-bit counts, wrapping rather than overflowing.
int64_t Difference(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

const QString kUsageValue = QStringLiteral("KERNEL\\CPUUsage");

// One read of the 95/98/Me statistic under key; what cannot be read is 0.
int32_t ReadStatistic(const QString& key) { return CurrentPlatform().ReadDynDataDword(key, kUsageValue).value_or(0); }
}  // namespace

cCPU::cCPU(QObject* parent) : MeterBase(MeterKind::Cpu, QStringLiteral("CPU.ini"), false, false, parent) {
    SetSections({QStringLiteral("CPU")});
    LoadSettings();
    if (PlatformId != PlatformFamily::NT) StartCPUUsage();
}

cCPU::~cCPU() {
    SaveSettings();
    if (PlatformId != PlatformFamily::NT) EndCPUUsage();
}

QString cCPU::DefaultTitle(int32_t) const { return QStringLiteral("CPU"); }
int32_t cCPU::DefaultGraphColor(int32_t) const { return 255; }

int32_t cCPU::StartCPUUsage() {
    ReadStatistic(QStringLiteral("PerfStats\\StartStat"));
    return 0;
}

int32_t cCPU::Win9xGetCPUUsage() { return ReadStatistic(QStringLiteral("PerfStats\\StatData")); }

int32_t cCPU::EndCPUUsage() {
    ReadStatistic(QStringLiteral("PerfStats\\StopStat"));
    return 0;
}

int32_t cCPU::Used(int32_t) {
    if (PlatformId == PlatformFamily::Windows9x) return Win9xGetCPUUsage();
    if (PlatformId == PlatformFamily::NT) {
        const int32_t usage = NTGetCPUUsage();
        return usage >= 0 && usage <= 100 ? usage : 0;
    }
    return 0;
}

int32_t cCPU::NTGetCPUUsage() {
    const CpuTimes sample = CurrentPlatform().GetCpuTimes();
    if (!sample.Ok) return 0;  // the kept sample stays; the next reading spans both intervals
    int32_t result = 0;
    if (keptIdle_ != 0) {
        const int64_t elapsed = Difference(sample.CurrentTime, keptTime_);
        // A clock that has not moved gives no reading; keep the older sample.
        if (elapsed == 0) return 0;
        // The idle time is summed over all processors; one processor's share of it
        // is what the clock can be compared with.
        const double processors = sample.ProcessorCount > 0 ? sample.ProcessorCount : 1;
        const double idle = static_cast<double>(Difference(sample.IdleTime, keptIdle_)) / processors;
        const double usage = RoundHalfEven(100.0 - idle / static_cast<double>(elapsed) * 100.0);
        // Anything beyond the 32-bit range is as far outside 0 to 100 as -1.
        if (elapsed > 0 && usage >= std::numeric_limits<int32_t>::min() && usage <= std::numeric_limits<int32_t>::max())
            result = static_cast<int32_t>(usage);
        else
            result = -1;
    }
    keptIdle_ = sample.IdleTime;
    keptTime_ = sample.CurrentTime;
    return result;
}
