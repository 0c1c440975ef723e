/*
 * Holds the current platform in a plain pointer set at start-up or by a test fixture, and looks up
 * interfaces and disks by name in one sample.
 */
#include "platform/Platform.h"

#include <cstdlib>

namespace {
Platform* gPlatform = nullptr;
}

Platform& CurrentPlatform() {
    if (!gPlatform) std::abort();  // start-up sets it before any window exists
    return *gPlatform;
}

void SetCurrentPlatform(Platform* platform) { gPlatform = platform; }

Platform* CurrentPlatformOrNull() { return gPlatform; }

// The first exact name match wins; the pointer holds only while the sample and its list stay
// unchanged.
const NetworkCounters* NetworkSample::Find(QStringView name) const {
    for (const NetworkCounters& i : Interfaces)
        if (i.Name == name) return &i;
    return nullptr;
}

const DiskActivity* DiskActivitySample::Find(QStringView name) const {
    for (const DiskActivity& d : Disks)
        if (d.Name == name) return &d;
    return nullptr;
}
