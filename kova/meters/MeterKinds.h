#pragma once
// The one table of meter kinds, in the standard order of the gauges along the
// bar. A row says everything the rest of KOVA needs to know about a kind: the
// name the meter order in KOVA.ini stores, its profile file, its menu item and
// timer, its gauges' default titles and colours, whether it has warning
// levels and a unit, where it runs, whether the machine has anything for it to
// show, and what makes a meter of it. The bar, its menu, the options dialog's
// order page and the default order of a new folder all go through it.
//
// Adding a kind:
//  1. A source in the platform: a plain struct that Platform answers, read by
//     platform/linux from files kept open, and played by platform/fake.
//  2. A meter class derived from MeterBase, constructed with its MeterKind
//     alone: its constructor calls SetSections (RowSections for fixed
//     gauges, else the devices' names) and LoadSettings, its destructor
//     SaveSettings (keys of its own go in SaveKindSettings). It samples in
//     Sample, one read per tick for all its gauges, and answers SampledUsed
//     from that sample; Used(i) reads afresh, for dialogs. Figures(i) gives
//     the tooltip from the same sample, never a second read. With an alert
//     rule in its row, AlertMeasure(i) gives what the level is compared with
//     (°C, a charge) and AlertText the tooltip's line; the base class draws
//     a gauge past its level in its AlertColor. GaugeTitle and DefaultTitle
//     change what a gauge is titled.
//  3. Its row in MeterKinds.cpp, at the place of its MeterKind (a kind beyond
//     those below also takes a MeterKind and one more in kMeterKindCount),
//     with Create set to &MakeMeter<cYourKind>. Until then it is offered nowhere:
//     no menu item, no line on the options dialog's order page, no place in
//     a new folder's order, and its name in an order is an unknown one.
//  4. Its settings dialog, a SettingsForm, and its line in the table of
//     kova/dialogs/Dialogs.cpp.
// The tests that list the menu's items name its item; the text-fit test
// takes its dialog at both skin sizes; BM_FullTick_Real_EveryKind and
// bench/syscalls.py --every-kind count it once it is built.
// Nothing else changes: the kinds before it keep their behaviour and files.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/mFunction.h"

class Meter;
class QObject;

enum class MeterKind : int32_t {
    Resource = 0,
    Memory = 1,
    Cpu = 2,
    Drive = 3,
    Network = 4,
    Sensor = 5,
    Battery = 6,
    Disk = 7,
};
inline constexpr size_t kMeterKindCount = 8;

// The families a kind runs on.
enum class MeterPlatforms : uint8_t {
    Every,          // wherever KOVA runs
    Windows9xOnly,  // reads the 95/98/Me resource library
    LinuxOnly,      // reads /proc and /sys; Linux reports the NT family
};

// Which way a gauge's warning level ("Alert") runs.
enum class AlertRule : uint8_t {
    None,       // the kind has no level
    AtOrBelow,  // the gauge warns while its measure is at or below the level (free space, charge)
    AtOrAbove,  // while it is at or above it (temperature)
};

// The defaults of a gauge. A kind with a fixed set of gauges lists each with
// its section; a kind with a gauge per device found (a drive) lists one with
// no section: its sections are the devices' names. A gauge without a title of
// its own is titled by its section.
struct MeterGaugeDefaults {
    const char* Section;  // nullptr: the device's name
    const char* Title;    // nullptr: the section's name
    int32_t GraphColor;
};

struct MeterKindInfo {
    MeterKind Kind;
    const char* Name;         // UTF-8, as the meter order stores it: "メモリー"
    const char* FileName;     // the profile file in the program folder: "Memory.ini"
    const char* MenuCaption;  // its settings item in the bar's menu: "メモリー(&M)"
    const char* MenuName;     // that item's object name: "mnuMemory"
    const char* TimerName;    // the object name of the bar's timer of the kind: "tmrMemory"
    std::span<const MeterGaugeDefaults> Gauges;
    AlertRule Alert;     // None: no "Alert" key in its sections
    int32_t AlertColor;  // the graph colour of a gauge past its level, until the user sets one
    bool HasUnit;        // a [Status] section whose "Byte" is the unit its byte counts are shown in
    MeterPlatforms Platforms;
    // Whether this machine has anything for the kind to show, for the default
    // order of a new folder; nullptr: always.
    bool (*Present)();
    // nullptr until the kind's class is built: such a kind is offered nowhere.
    Meter* (*Create)(QObject* parent);
};

template <typename M>
Meter* MakeMeter(QObject* parent) {
    return new M(parent);
}

// Every kind, in the standard order (that of MeterKind).
std::span<const MeterKindInfo> MeterKinds();
const MeterKindInfo& MeterKindOf(MeterKind kind);
// The kind a name of the meter order stands for, built or not; nullptr for an unknown name.
const MeterKindInfo* FindMeterKind(const QString& name, std::span<const MeterKindInfo> kinds = MeterKinds());
QString MeterKindName(MeterKind kind);
// What the user is shown for a name of the meter order: the kind's name in the
// language of the interface; an unknown name as it stands. The stored name
// never changes with the language.
QString MeterKindCaption(const QString& name);

// A new meter of the named kind (it reads its profile file); nullptr for an
// unknown name and for a kind not built yet.
Meter* CreateMeter(const QString& kindName, QObject* parent = nullptr);

// Whether a built kind may be used on platform: its menu item is enabled and
// the options dialog offers it. Kinds for every platform run everywhere; the
// resource meter on the 95/98/Me family; the Linux-only kinds on NT, which is
// what Linux reports.
bool MeterKindRunsOn(const MeterKindInfo& kind, PlatformFamily platform);

// The meter order of a new folder, in the standard order: on the 95/98/Me
// family and on NT every kind that runs there, the Linux-only ones only where
// the machine has something for them to show (asked of the current platform);
// on other platforms none.
QStringList DefaultMeterOrderNames(PlatformFamily platform, std::span<const MeterKindInfo> kinds = MeterKinds());
// The same joined by single blanks, as a fresh KOVA.ini gets it.
QString DefaultMeterOrder(PlatformFamily platform, std::span<const MeterKindInfo> kinds = MeterKinds());

// The bar's meter slots for an order: one for each kind other than the
// Linux-only ones that runs on platform (4 on the 95/98/Me family, 3 on NT,
// none elsewhere), and one more for each name of a built Linux-only kind in
// order. Names beyond the slots are left out. An order of the older kinds
// alone thus gets the slots it always had.
int32_t MeterSlotCount(PlatformFamily platform, const QStringList& order,
                       std::span<const MeterKindInfo> kinds = MeterKinds());
