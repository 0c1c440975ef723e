/*
 * Keeps one process-wide surface-dock maker; naming another replaces the earlier one.
 */
#include "platform/Dock.h"

namespace {
std::function<std::unique_ptr<Dock>()>& SurfaceDockMaker() {
    static std::function<std::unique_ptr<Dock>()> maker;
    return maker;
}
}  // namespace

void SetSurfaceDockMaker(std::function<std::unique_ptr<Dock>()> maker) { SurfaceDockMaker() = std::move(maker); }

std::unique_ptr<Dock> MakeSurfaceDock() {
    const auto& maker = SurfaceDockMaker();
    // A maker never named, or named empty, gives nullptr.
    return maker ? maker() : nullptr;
}
