#include "kova/meters/MeterKinds.h"

#include <QCoreApplication>
#include <array>

#include "kova/meters/cCPU.h"
#include "kova/meters/cDrive.h"
#include "kova/meters/cMemory.h"
#include "kova/meters/cResource.h"

namespace {

template <typename M>
Meter* Make(QObject* parent) {
    return new M(parent);
}

constexpr std::array<MeterKindInfo, 4> kKinds = {{
    {MeterKind::Resource, QT_TRANSLATE_NOOP("MeterKinds", "リソース"), true, &Make<cResource>},
    {MeterKind::Memory, QT_TRANSLATE_NOOP("MeterKinds", "メモリー"), false, &Make<cMemory>},
    {MeterKind::Cpu, QT_TRANSLATE_NOOP("MeterKinds", "CPU"), false, &Make<cCPU>},
    {MeterKind::Drive, QT_TRANSLATE_NOOP("MeterKinds", "ドライブ"), false, &Make<cDrive>},
}};

}  // namespace

std::span<const MeterKindInfo> MeterKinds() { return kKinds; }

const MeterKindInfo& MeterKindOf(MeterKind kind) { return kKinds[static_cast<size_t>(kind)]; }

const MeterKindInfo* FindMeterKind(const QString& name) {
    for (const MeterKindInfo& kind : kKinds)
        if (name == QString::fromUtf8(kind.Name)) return &kind;
    return nullptr;
}

QString MeterKindName(MeterKind kind) { return QString::fromUtf8(MeterKindOf(kind).Name); }

QString MeterKindCaption(const QString& name) {
    const MeterKindInfo* kind = FindMeterKind(name);
    return kind ? QCoreApplication::translate("MeterKinds", kind->Name) : name;
}

Meter* CreateMeter(const QString& kindName, QObject* parent) {
    const MeterKindInfo* kind = FindMeterKind(kindName);
    return kind ? kind->Create(parent) : nullptr;
}

QStringList DefaultMeterOrderNames(PlatformFamily platform) {
    QStringList names;
    const bool nineX = HasResourceMeter(platform);
    if (!nineX && platform != PlatformFamily::NT) return names;
    for (const MeterKindInfo& kind : kKinds)
        if (nineX || !kind.Windows9xOnly) names << QString::fromUtf8(kind.Name);
    return names;
}

QString DefaultMeterOrder(PlatformFamily platform) { return DefaultMeterOrderNames(platform).join(QLatin1Char(' ')); }
