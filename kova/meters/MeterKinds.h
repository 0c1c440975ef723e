#pragma once
// The one table of meter kinds, in the standard order of the gauges along the
// bar: the name the meter order in KOVA.ini stores, and what makes a meter of
// that kind. Everything that lists, names or creates meters goes through it.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>

#include "common/mFunction.h"

class Meter;
class QObject;

enum class MeterKind : int32_t { Resource = 0, Memory = 1, Cpu = 2, Drive = 3 };

struct MeterKindInfo {
    MeterKind Kind;
    const char* Name;  // UTF-8: "リソース", "メモリー", "CPU", "ドライブ"
    // Only the 95/98/Me family has the resource library this kind reads.
    bool Windows9xOnly;
    Meter* (*Create)(QObject* parent);
};

// Every kind, in the standard order.
std::span<const MeterKindInfo> MeterKinds();
const MeterKindInfo& MeterKindOf(MeterKind kind);
// The kind a name of the meter order stands for; nullptr for an unknown name.
const MeterKindInfo* FindMeterKind(const QString& name);
QString MeterKindName(MeterKind kind);
// What the user is shown for a name of the meter order: the kind's name in the
// language of the interface; an unknown name as it stands. The stored name
// never changes with the language.
QString MeterKindCaption(const QString& name);

// A new meter of the named kind (it reads its profile file); nullptr for an unknown name.
Meter* CreateMeter(const QString& kindName, QObject* parent = nullptr);

// The kinds a platform shows, in the standard order: all four on the 95/98/Me
// family, all but the resource meter on NT, none on other platforms.
QStringList DefaultMeterOrderNames(PlatformFamily platform);
// The same joined by single blanks, as a fresh KOVA.ini gets it.
QString DefaultMeterOrder(PlatformFamily platform);
