/*
 * Connects once, lists the registry's globals over one roundtrip and reports whether the layer
 * shell was among them, closing the connection again before returning.
 */
#include "platform/wayland/LayerShellProbe.h"

#include <wayland-client.h>

#include <cstring>

namespace {

void Global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    // Only the interface name counts; the global's name and version are ignored.
    if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) *static_cast<bool*>(data) = true;
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

}  // namespace

LayerShellAnswer AskLayerShell() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return LayerShellAnswer::NoCompositor;
    bool offered = false;
    static const wl_registry_listener listener = {Global, GlobalRemove};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &offered);
    // A failed roundtrip answers NoCompositor even where the layer shell was already announced.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered) return LayerShellAnswer::NoCompositor;
    return offered ? LayerShellAnswer::Offered : LayerShellAnswer::NotOffered;
}
