/*
 * Lists the monitors of an X screen as rectangles with a primary flag, through the RandR
 * extension. ReadMonitors learns the server's version and prefers the 1.5 monitor list; when that
 * is unavailable or empty, it builds the list from 1.2 outputs and their CRTCs. Servers older than
 * 1.2, or without RandR, give an empty list. Each reply is held in Reply, so it is freed on every
 * path out.
 */
#include "platform/x11/RandrMonitors.h"

#include <xcb/randr.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The RandR version the server speaks, as {major, minor}; {0, 0} without RandR.
std::pair<uint32_t, uint32_t> RandrVersion(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
    if (!ext || !ext->present) return {0, 0};
    // Asks for 1.5, the newest version used here; the server answers with the version it will
    // speak, at most that.
    const Reply<xcb_randr_query_version_reply_t> v(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    if (!v) return {0, 0};
    return {v->major_version, v->minor_version};
}

PixelRect RectOf(int16_t x, int16_t y, uint16_t width, uint16_t height) {
    // The sum is taken in 32 bits: x = 30000 with width 5000 gives Right 35000, which int16 could
    // not hold.
    return PixelRect{x, y, x + int32_t{width}, y + int32_t{height}};
}

std::vector<Monitor> FromMonitors(xcb_connection_t* c, xcb_window_t root) {
    std::vector<Monitor> monitors;
    // The 1 asks for active monitors only.
    const Reply<xcb_randr_get_monitors_reply_t> r(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
    if (!r) return monitors;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem; xcb_randr_monitor_info_next(&it))
        monitors.push_back({RectOf(it.data->x, it.data->y, it.data->width, it.data->height), it.data->primary != 0});
    return monitors;
}

std::vector<Monitor> FromOutputs(xcb_connection_t* c, xcb_window_t root) {
    std::vector<Monitor> monitors;
    const Reply<xcb_randr_get_screen_resources_current_reply_t> res(
        xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, root), nullptr));
    if (!res) return monitors;
    const Reply<xcb_randr_get_output_primary_reply_t> primary(
        xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, root), nullptr));
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(res.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(res.get());
    for (int i = 0; i < count; ++i) {
        const Reply<xcb_randr_get_output_info_reply_t> out(xcb_randr_get_output_info_reply(
            c, xcb_randr_get_output_info(c, outputs[i], res->config_timestamp), nullptr));
        // Disconnected outputs and outputs without a CRTC are skipped, and so is a CRTC of zero
        // size. Each remaining output costs two round trips, one after the other.
        if (!out || out->connection != XCB_RANDR_CONNECTION_CONNECTED || out->crtc == XCB_NONE) continue;
        const Reply<xcb_randr_get_crtc_info_reply_t> crtc(
            xcb_randr_get_crtc_info_reply(c, xcb_randr_get_crtc_info(c, out->crtc, res->config_timestamp), nullptr));
        if (!crtc || crtc->width == 0 || crtc->height == 0) continue;
        // Without a primary reply, no monitor is marked primary.
        monitors.push_back(
            {RectOf(crtc->x, crtc->y, crtc->width, crtc->height), primary && primary->output == outputs[i]});
    }
    return monitors;
}

}  // namespace

std::vector<Monitor> ReadMonitors(xcb_connection_t* c, xcb_window_t root) {
    if (!c || root == XCB_WINDOW_NONE) return {};
    const auto [major, minor] = RandrVersion(c);
    if (major > 1 || (major == 1 && minor >= 5)) {
        std::vector<Monitor> monitors = FromMonitors(c, root);
        // An empty 1.5 list falls back to outputs rather than reporting no monitors.
        if (!monitors.empty()) return monitors;
    }
    // For example, version 1.4 skips the monitor list and reads outputs, while 1.1 returns empty.
    if (major > 1 || (major == 1 && minor >= 2)) return FromOutputs(c, root);
    return {};
}
