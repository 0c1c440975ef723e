#include "kova/meters/cMemory.h"

#include "platform/Platform.h"

namespace {
// Memory sizes today run to gigabytes, so the unit list of the drive meter
// (bytes, KB, MB, GB) serves here too.
constexpr int32_t kLastUnit = 3;

struct SubMeter {
    const char* Section;
    const char* Title;
    int32_t GraphColor;
    uint64_t MemoryStatus::*Available;
    uint64_t MemoryStatus::*Total;
};

constexpr SubMeter kSubMeters[] = {
    {"Physical", "Phys", 8421631, &MemoryStatus::AvailPhys, &MemoryStatus::TotalPhys},
    {"PageFile", "Page", 16711935, &MemoryStatus::AvailPageFile, &MemoryStatus::TotalPageFile},
    {"Virtual", "Virtual", 16744703, &MemoryStatus::AvailVirtual, &MemoryStatus::TotalVirtual},
};
constexpr int32_t kCount = 3;
}  // namespace

cMemory::cMemory(QObject* parent) : MeterBase(MeterKind::Memory, QStringLiteral("Memory.ini"), false, true, parent) {
    QStringList sections;
    for (const SubMeter& s : kSubMeters) sections << QString::fromLatin1(s.Section);
    SetSections(sections);
    LoadSettings();
}

cMemory::~cMemory() { SaveSettings(); }

QString cMemory::DefaultTitle(int32_t i) const {
    return i >= 0 && i < kCount ? QString::fromLatin1(kSubMeters[i].Title) : QString();
}

int32_t cMemory::DefaultGraphColor(int32_t i) const { return i >= 0 && i < kCount ? kSubMeters[i].GraphColor : 0; }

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

float cMemory::Count(uint64_t MemoryStatus::*field) {
    const MemoryStatus status = CurrentPlatform().GetMemoryStatus();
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
