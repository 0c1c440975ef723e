/*
 * Maps a kind's display name to a new meter of that kind, parented to parent; any other name gives
 * nullptr, which callers must check.
 */
#include "kova/meters/Meter.h"

#include "kova/meters/cCPU.h"
#include "kova/meters/cDrive.h"
#include "kova/meters/cMemory.h"
#include "kova/meters/cResource.h"

Meter* CreateMeter(const QString& kindName, QObject* parent) {
    if (kindName == QStringLiteral("リソース")) return new cResource(parent);
    if (kindName == QStringLiteral("メモリー")) return new cMemory(parent);
    if (kindName == QStringLiteral("CPU")) return new cCPU(parent);
    if (kindName == QStringLiteral("ドライブ")) return new cDrive(parent);
    return nullptr;
}
