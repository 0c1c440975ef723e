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
