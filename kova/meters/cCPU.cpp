#include "kova/meters/cCPU.h"

#include <algorithm>
#include <limits>

#include "common/mFunction.h"
#include "common/mIniFile.h"
#include "platform/Platform.h"

namespace {
// a − b over the full 64-bit counts, wrapping rather than overflowing.
int64_t Difference(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

const QString kUsageValue = QStringLiteral("KERNEL\\CPUUsage");

// One read of the 95/98/Me statistic under key; what cannot be read is 0.
int32_t ReadStatistic(const QString& key) { return CurrentPlatform().ReadDynDataDword(key, kUsageValue).value_or(0); }

const QString kMain = QStringLiteral("Main");
const QString kPerProcessor = QStringLiteral("PerProcessor");
}  // namespace

cCPU::cCPU(QObject* parent) : MeterBase(MeterKind::Cpu, parent) {
    perProcessor_ = ReadIniBool(kMain, kPerProcessor, false, FilePath());
    perProcessorStored_ = !ReadIniString(kMain, kPerProcessor, QString(), FilePath()).isEmpty();
    QStringList sections = RowSections();
    if (perProcessor_) {
        // The processors online now; this reading is also the first one the
        // usage of the first tick is measured from.
        const ProcessorTimes times = CurrentPlatform().GetProcessorTimes();
        for (const ProcessorTime& p : times.Processors) numbers_.push_back(p.Number);
        kept_.resize(numbers_.size());
        TakeProcessorTimes(times);
        // Every processor's gauge reads and writes the one section.
        if (!numbers_.empty()) sections = QStringList(static_cast<qsizetype>(numbers_.size()), sections.front());
    }
    SetSections(sections);
    LoadSettings();
    if (PlatformId != PlatformFamily::NT) StartCPUUsage();
}

cCPU::~cCPU() {
    SaveSettings();
    if (PlatformId != PlatformFamily::NT) EndCPUUsage();
}

void cCPU::SaveKindSettings(IniBatch& ini) {
    if (perProcessor_ || perProcessorStored_) ini.WriteBool(kMain, kPerProcessor, perProcessor_);
}

bool cCPU::HasProcessorFigures() { return !CurrentPlatform().GetProcessorTimes().Processors.empty(); }

int32_t cCPU::StartCPUUsage() {
    ReadStatistic(QStringLiteral("PerfStats\\StartStat"));
    return 0;
}

int32_t cCPU::Win9xGetCPUUsage() { return ReadStatistic(QStringLiteral("PerfStats\\StatData")); }

int32_t cCPU::EndCPUUsage() {
    ReadStatistic(QStringLiteral("PerfStats\\StopStat"));
    return 0;
}

int32_t cCPU::Used(int32_t i) {
    if (!numbers_.empty()) {
        Sample();
        return SampledUsed(i);
    }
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

void cCPU::Sample() {
    if (!numbers_.empty()) TakeProcessorTimes(CurrentPlatform().GetProcessorTimes());
}

void cCPU::TakeProcessorTimes(const ProcessorTimes& times) {
    // Both lists run by processor number.
    auto now = times.Processors.begin();
    for (size_t k = 0; k < numbers_.size(); ++k) {
        while (now != times.Processors.end() && now->Number < numbers_[k]) ++now;
        Kept& kept = kept_[k];
        if (now == times.Processors.end() || now->Number != numbers_[k]) {
            // Taken offline: no figure until it is back.
            kept = Kept{};
            continue;
        }
        if (kept.Ok) {
            const auto idle = CounterGrowth(static_cast<uint64_t>(kept.Idle), static_cast<uint64_t>(now->IdleTime));
            const auto total = CounterGrowth(static_cast<uint64_t>(kept.Total), static_cast<uint64_t>(now->TotalTime));
            // A processor's iowait, and so its idle time, may go back a little:
            // that span has no figure, and the gauge keeps the one before.
            if (idle && total && *total > 0) {
                const double busy = 100.0 - static_cast<double>(*idle) / static_cast<double>(*total) * 100.0;
                kept.Usage = static_cast<int32_t>(std::clamp(RoundHalfEven(busy), 0.0, 100.0));
            }
        }
        kept.Ok = true;
        kept.Idle = now->IdleTime;
        kept.Total = now->TotalTime;
    }
}

int32_t cCPU::SampledUsed(int32_t i) {
    if (numbers_.empty()) return Used(i);
    return i >= 0 && static_cast<size_t>(i) < kept_.size() ? kept_[i].Usage : 0;
}

QString cCPU::GaugeTitle(int32_t i) const {
    if (numbers_.empty() || i < 0 || static_cast<size_t>(i) >= numbers_.size()) return Title(i);
    return Title(i) + QString::number(numbers_[i]);
}

QString cCPU::Figures(int32_t i) const {
    const QString caption = numbers_.empty() || i < 0 || static_cast<size_t>(i) >= numbers_.size()
                                ? QStringLiteral("CPU")
                                : QStringLiteral("CPU%1").arg(numbers_[i]);
    return caption + QLatin1Char('\n') + tr("使用率：%1%").arg(Shown(i).value_or(0));
}
