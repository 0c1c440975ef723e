/*
 * Reports three memory gauges, physical memory, page file and virtual memory, each as the used
 * percentage of its total. The kSubMeters table pairs each gauge's caption with pointers to the
 * available and total fields of MemoryStatus. On a tick, Sample stores one status in sample_, and
 * SampledUsed and Figures then read every gauge from that one copy. Used and the byte-count
 * accessors query the platform afresh on each call. UsedOf serves both paths and gives 0 for an
 * index out of range or a failed read.
 */
#include "kova/meters/cMemory.h"

#include "platform/Platform.h"

namespace {
// Memory sizes today run to gigabytes, so the unit list of the drive meter
// (bytes, KB, MB, GB) serves here too.
constexpr int32_t kLastUnit = 3;

struct SubMeter {
    const char* Caption;  // as the settings dialog names the gauge
    // Pointers to members let one table row pick both fields, so UsedOf, Figures and Count index
    // the row instead of switching on i.
    uint64_t MemoryStatus::*Available;
    uint64_t MemoryStatus::*Total;
};

constexpr SubMeter kSubMeters[] = {
    {QT_TRANSLATE_NOOP("cMemory", "物理メモリ"), &MemoryStatus::AvailPhys, &MemoryStatus::TotalPhys},
    {QT_TRANSLATE_NOOP("cMemory", "ﾍﾟｰｼﾞﾌｧｲﾙ"), &MemoryStatus::AvailPageFile, &MemoryStatus::TotalPageFile},
    {QT_TRANSLATE_NOOP("cMemory", "仮想メモリ"), &MemoryStatus::AvailVirtual, &MemoryStatus::TotalVirtual},
};
// Equals the three rows of kSubMeters; Used, UsedOf and Figures check i against it before reading
// the table.
constexpr int32_t kCount = 3;
}  // namespace

cMemory::cMemory(QObject* parent) : MeterBase(MeterKind::Memory, parent) {
    SetSections(RowSections());
    LoadSettings();
}

cMemory::~cMemory() { SaveSettings(); }

namespace {
int32_t UsedOf(const MemoryStatus& status, int32_t i) {
    if (i < 0 || i >= kCount || !status.Ok) return 0;
    return MeterMath::UsedPercent(status.*kSubMeters[i].Available, status.*kSubMeters[i].Total);
}
}  // namespace

int32_t cMemory::Used(int32_t i) {
    if (i < 0 || i >= kCount) return 0;
    return UsedOf(CurrentPlatform().GetMemoryStatus(), i);
}

void cMemory::Sample() { sample_ = CurrentPlatform().GetMemoryStatus(); }

int32_t cMemory::SampledUsed(int32_t i) { return UsedOf(sample_, i); }

QString cMemory::Figures(int32_t i) const {
    if (i < 0 || i >= kCount) return QString();
    const QString caption = tr(kSubMeters[i].Caption);
    if (!sample_.Ok) return caption + QLatin1Char('\n') + tr("取得できませんでした");
    return caption + QLatin1Char('\n') +
           ByteFigures(sample_.*kSubMeters[i].Available, sample_.*kSubMeters[i].Total, displayUnit_,
                       Shown(i).value_or(0));
}

float cMemory::Count(uint64_t MemoryStatus::*field) {
    const MemoryStatus status = CurrentPlatform().GetMemoryStatus();
    // A failed read returns 0, the same figure as a real zero count.
    if (!status.Ok) return 0.0f;
    return MeterMath::InUnit(status.*field, displayUnit_, kLastUnit);
}

float cMemory::AvailPhys() { return Count(&MemoryStatus::AvailPhys); }
float cMemory::AvailVirtual() { return Count(&MemoryStatus::AvailVirtual); }
float cMemory::AvailPageFile() { return Count(&MemoryStatus::AvailPageFile); }
float cMemory::TotalPhys() { return Count(&MemoryStatus::TotalPhys); }
float cMemory::TotalPageFile() { return Count(&MemoryStatus::TotalPageFile); }
float cMemory::TotalVirtual() { return Count(&MemoryStatus::TotalVirtual); }

int32_t cMemory::StatusByte() const { return displayUnit_; }

void cMemory::SetStatusByte(int32_t value) {
    if (value >= 0 && value <= kLastUnit) displayUnit_ = value;
}
