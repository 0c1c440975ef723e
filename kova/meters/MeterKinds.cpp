/*
 * Holds the table of meter kinds, one row per MeterKind at the index of its value, and the lookups
 * built on it. Names from a stored meter order are resolved by FindMeterKind, which CreateMeter
 * and MeterKindCaption call. MeterKindRunsOn filters on whether a kind is built and on its
 * platform family. DefaultMeterOrderNames and MeterSlotCount both start from IsDefaultFamily, so
 * families other than 95/98/Me and NT get an empty order and no slots. A static_assert proves at
 * compile time that row i is kind i and has gauge defaults, which MeterKindOf relies on when it
 * indexes directly.
 */
#include "kova/meters/MeterKinds.h"

#include <QCoreApplication>
#include <QtGlobal>
#include <array>

#include "kova/meters/cBattery.h"
#include "kova/meters/cCPU.h"
#include "kova/meters/cDisk.h"
#include "kova/meters/cDrive.h"
#include "kova/meters/cMemory.h"
#include "kova/meters/cNetwork.h"
#include "kova/meters/cResource.h"
#include "kova/meters/cSensor.h"
#include "platform/Platform.h"

namespace {

constexpr int32_t kRed = 255;  // colours are 0x00BBGGRR

// Each row gives a section, a title and a graph colour in the 0x00BBGGRR layout noted above.
constexpr MeterGaugeDefaults kResourceGauges[] = {
    {"System", "System", 4227327},
    {"User", "User", 4227327},
    {"GDI", "GDI", 8421631},
};
constexpr MeterGaugeDefaults kMemoryGauges[] = {
    {"Physical", "Phys", 8421631},
    {"PageFile", "Page", 16711935},
    {"Virtual", "Virtual", 16744703},
};
constexpr MeterGaugeDefaults kCpuGauges[] = {{"CPU", "CPU", kRed}};
// The device kinds each have one row with no section and no title; their gauges take the names of
// the devices found.
constexpr MeterGaugeDefaults kDriveGauges[] = {{nullptr, nullptr, 16000000}};
constexpr MeterGaugeDefaults kNetworkGauges[] = {{nullptr, nullptr, 65280}};
constexpr MeterGaugeDefaults kSensorGauges[] = {{nullptr, nullptr, 33023}};
// Green: the title's white reads on it, where it would not on yellow.
constexpr MeterGaugeDefaults kBatteryGauges[] = {{nullptr, nullptr, 40960}};
constexpr MeterGaugeDefaults kDiskGauges[] = {{nullptr, nullptr, 12632064}};

// An interface a gauge would be given by default, up or not yet.
bool HasNetworkInterface() {
    // Only interfaces that cNetwork::Eligible accepts count, so a machine whose interfaces are all
    // refused gets no network meter in a new order.
    for (const NetworkInterface& i : CurrentPlatform().GetNetworkInterfaces())
        if (cNetwork::Eligible(i)) return true;
    return false;
}
// These probes ask the current platform when called, whatever family DefaultMeterOrderNames was
// given.
bool HasTemperatureSensor() { return !CurrentPlatform().GetTemperatureSensors().empty(); }
bool HasBattery() { return !CurrentPlatform().GetBatteries().empty(); }
bool HasDisk() { return !CurrentPlatform().GetDiskActivity().Disks.empty(); }

using enum AlertRule;
using enum MeterPlatforms;

// Name, file, menu caption, menu item, timer, gauges, alert rule, warning colour,
// unit, platforms, probe, factory.
// clang-format off
constexpr std::array<MeterKindInfo, kMeterKindCount> kKinds = {{
    {MeterKind::Resource, QT_TRANSLATE_NOOP("MeterKinds", "リソース"), "Resource.ini",
     QT_TRANSLATE_NOOP("MeterKinds", "リソース(&R)"), "mnuResource", "tmrResource", kResourceGauges,
     AtOrBelow, kRed, false, Windows9xOnly, nullptr, &MakeMeter<cResource>},
    {MeterKind::Memory, QT_TRANSLATE_NOOP("MeterKinds", "メモリー"), "Memory.ini",
     QT_TRANSLATE_NOOP("MeterKinds", "メモリー(&M)"), "mnuMemory", "tmrMemory", kMemoryGauges,
     None, kRed, true, Every, nullptr, &MakeMeter<cMemory>},
    {MeterKind::Cpu, QT_TRANSLATE_NOOP("MeterKinds", "CPU"), "CPU.ini",
     QT_TRANSLATE_NOOP("MeterKinds", "CPU(&C)"), "mnuCpu", "tmrCpu", kCpuGauges,
     None, kRed, false, Every, nullptr, &MakeMeter<cCPU>},
    {MeterKind::Drive, QT_TRANSLATE_NOOP("MeterKinds", "ドライブ"), "Drive.ini",
     QT_TRANSLATE_NOOP("MeterKinds", "ドライブ(&D)"), "mnuDrive", "tmrDrive", kDriveGauges,
     AtOrBelow, kRed, true, Every, nullptr, &MakeMeter<cDrive>},
    {MeterKind::Network, QT_TRANSLATE_NOOP("MeterKinds", "ネットワーク"), "Network.ini",
     QT_TRANSLATE_NOOP("MeterKinds", "ネットワーク(&N)"), "mnuNetwork", "tmrNetwork", kNetworkGauges,
     None, kRed, true, LinuxOnly, &HasNetworkInterface, &MakeMeter<cNetwork>},
    {MeterKind::Sensor, QT_TRANSLATE_NOOP("MeterKinds", "温度"), "Sensor.ini",
     QT_TRANSLATE_NOOP("MeterKinds", "温度(&T)"), "mnuSensor", "tmrSensor", kSensorGauges,
     AtOrAbove, kRed, false, LinuxOnly, &HasTemperatureSensor, &MakeMeter<cSensor>},
    {MeterKind::Battery, QT_TRANSLATE_NOOP("MeterKinds", "バッテリー"), "Battery.ini",
     QT_TRANSLATE_NOOP("MeterKinds", "バッテリー(&B)"), "mnuBattery", "tmrBattery", kBatteryGauges,
     AtOrBelow, kRed, false, LinuxOnly, &HasBattery, &MakeMeter<cBattery>},
    {MeterKind::Disk, QT_TRANSLATE_NOOP("MeterKinds", "ディスク"), "Disk.ini",
     QT_TRANSLATE_NOOP("MeterKinds", "ディスク(&K)"), "mnuDisk", "tmrDisk", kDiskGauges,
     None, kRed, true, LinuxOnly, &HasDisk, &MakeMeter<cDisk>},
}};
// clang-format on

constexpr bool InKindOrder() {
    // Moving a row out of enum order, or leaving a kind's gauge list empty, fails the build here.
    for (size_t i = 0; i < kKinds.size(); ++i)
        if (static_cast<size_t>(kKinds[i].Kind) != i || kKinds[i].Gauges.empty()) return false;
    return true;
}
static_assert(InKindOrder(), "the rows of the kinds follow MeterKind, each with its gauges' defaults");

// Only these families get a default order and meter slots; every other family gets none.
bool IsDefaultFamily(PlatformFamily platform) { return HasResourceMeter(platform) || platform == PlatformFamily::NT; }

}  // namespace

std::span<const MeterKindInfo> MeterKinds() { return kKinds; }

// Indexing is valid only for the eight enum values, which the static_assert ties to the rows.
const MeterKindInfo& MeterKindOf(MeterKind kind) { return kKinds[static_cast<size_t>(kind)]; }

const MeterKindInfo* FindMeterKind(const QString& name, std::span<const MeterKindInfo> kinds) {
    for (const MeterKindInfo& kind : kinds)
        if (name == QString::fromUtf8(kind.Name)) return &kind;
    return nullptr;
}

QString MeterKindName(MeterKind kind) { return QString::fromUtf8(MeterKindOf(kind).Name); }

QString MeterKindCaption(const QString& name) {
    const MeterKindInfo* kind = FindMeterKind(name);
    // The stored name doubles as the translation source text in the "MeterKinds" context, marked
    // by QT_TRANSLATE_NOOP in the table.
    return kind ? QCoreApplication::translate("MeterKinds", kind->Name) : name;
}

Meter* CreateMeter(const QString& kindName, QObject* parent) {
    const MeterKindInfo* kind = FindMeterKind(kindName);
    // Returns null when the name is unknown or the kind has no factory.
    return kind && kind->Create ? kind->Create(parent) : nullptr;
}

bool MeterKindRunsOn(const MeterKindInfo& kind, PlatformFamily platform) {
    // A kind with no factory runs nowhere, which keeps it off the menu, the options dialog and
    // default orders.
    if (!kind.Create) return false;
    switch (kind.Platforms) {
        case MeterPlatforms::Every:
            return true;
        case MeterPlatforms::Windows9xOnly:
            return HasResourceMeter(platform);
        case MeterPlatforms::LinuxOnly:
            return platform == PlatformFamily::NT;
    }
    // Reached only by a value outside the enum.
    return false;
}

QStringList DefaultMeterOrderNames(PlatformFamily platform, std::span<const MeterKindInfo> kinds) {
    QStringList names;
    if (!IsDefaultFamily(platform)) return names;
    for (const MeterKindInfo& kind : kinds)
        if (MeterKindRunsOn(kind, platform) && (!kind.Present || kind.Present())) names << QString::fromUtf8(kind.Name);
    return names;
}

QString DefaultMeterOrder(PlatformFamily platform, std::span<const MeterKindInfo> kinds) {
    return DefaultMeterOrderNames(platform, kinds).join(QLatin1Char(' '));
}

int32_t MeterSlotCount(PlatformFamily platform, const QStringList& order, std::span<const MeterKindInfo> kinds) {
    if (!IsDefaultFamily(platform)) return 0;
    int32_t count = 0;
    for (const MeterKindInfo& kind : kinds)
        if (kind.Platforms != MeterPlatforms::LinuxOnly && MeterKindRunsOn(kind, platform)) ++count;
    for (const QString& name : order) {
        const MeterKindInfo* kind = FindMeterKind(name, kinds);
        // Linux-only kinds add slots only through the order, once per occurrence: "メモリー CPU
        // ネットワーク" on NT gives 3 + 1 = 4.
        if (kind && kind->Platforms == MeterPlatforms::LinuxOnly && kind->Create) ++count;
    }
    return count;
}
