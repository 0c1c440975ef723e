/*
 * Reads and writes X properties and sends client messages over the caller's xcb connection. Reads
 * go through Request32 and Reply32, so Get32 and its typed wrappers share one path that turns a
 * missing reply into an empty result. Writes and window requests go through Check, which waits for
 * each request's outcome and drops any error, so every setter costs a round trip. Each entry point
 * returns early and sends nothing when the connection is null or the window or property is none.
 */
#include "platform/x11/Ewmh.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Ewmh {

namespace {
// Checked void requests keep errors for vanished windows away from Qt's event
// queue, where they would be logged as warnings.
void Check(xcb_connection_t* c, xcb_void_cookie_t cookie) { std::free(xcb_request_check(c, cookie)); }
}  // namespace

// Only the first 4096 values are fetched, and any beyond them stay on the server unreported;
// delete is 0, so reading never removes the property.
xcb_get_property_cookie_t Request32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    // 4096 longs hold any client list or work-area table a desktop will have.
    return xcb_get_property(c, 0, window, property, type, 0, 4096);
}

// Frees both the reply and any error; a null reply, as for a window that is gone, yields an empty
// vector.
std::vector<uint32_t> Reply32(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    std::vector<uint32_t> values;
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, &error);
    std::free(error);
    if (!reply) return values;
    // A property of another format, or an absent one (type none), gives no values.
    if (reply->format == 32 && reply->type != XCB_ATOM_NONE) {
        // The value length is in bytes, so 16 bytes of format 32 become 4 values.
        const int length = xcb_get_property_value_length(reply) / 4;
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + length);
    }
    std::free(reply);
    return values;
}

std::vector<uint32_t> Get32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    if (!c || window == XCB_WINDOW_NONE || property == XCB_ATOM_NONE) return {};
    return Reply32(c, Request32(c, window, property, type));
}

// Only the first value is kept, and an absent or empty property gives nullopt, so a stored 0 stays
// distinct from none.
std::optional<uint32_t> GetCardinal(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    const std::vector<uint32_t> values = Get32(c, window, property, XCB_ATOM_CARDINAL);
    if (values.empty()) return std::nullopt;
    return values.front();
}

std::vector<xcb_window_t> GetWindows(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    return Get32(c, window, property, XCB_ATOM_WINDOW);
}

std::vector<xcb_atom_t> GetAtoms(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    return Get32(c, window, property, XCB_ATOM_ATOM);
}

// Fetches at most 1024 longs, which is 4096 bytes of text, and needs format 8 and exactly the type
// asked for; anything else gives empty.
QByteArray GetString(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    if (!c || window == XCB_WINDOW_NONE || property == XCB_ATOM_NONE) return {};
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), &error);
    std::free(error);
    if (!reply) return {};
    QByteArray text;
    if (reply->format == 8 && reply->type == type)
        text =
            QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return text;
}

// XCB_ATOM_NONE never counts as found, so an atom the server did not intern cannot match a zero in
// the list.
bool Contains(const std::vector<xcb_atom_t>& atoms, xcb_atom_t atom) {
    return atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

// REPLACE mode leaves the property holding exactly these values; an empty vector leaves it present
// with no values.
void SetCardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, const std::vector<uint32_t>& values) {
    if (!c || window == XCB_WINDOW_NONE || property == XCB_ATOM_NONE) return;
    Check(c, xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_CARDINAL, 32,
                                         static_cast<uint32_t>(values.size()), values.data()));
}

void SetAtoms(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, const std::vector<xcb_atom_t>& atoms) {
    if (!c || window == XCB_WINDOW_NONE || property == XCB_ATOM_NONE) return;
    Check(c, xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32,
                                         static_cast<uint32_t>(atoms.size()), atoms.data()));
}

// For example, close alone gives flags 3, functions 4|32 = 36 and decorations 2|8|16 = 26. Move,
// border and title are offered whatever the arguments.
std::array<uint32_t, 5> MotifWmHints(bool close, bool minimize, bool maximize) {
    enum : uint32_t { HintsFunctions = 1, HintsDecorations = 2 };
    enum : uint32_t { FuncMove = 4, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32 };
    enum : uint32_t { DecorBorder = 2, DecorTitle = 8, DecorMenu = 16, DecorMinimize = 32, DecorMaximize = 64 };
    uint32_t functions = FuncMove;
    uint32_t decorations = DecorBorder | DecorTitle;
    if (close) {
        functions |= FuncClose;
        decorations |= DecorMenu;
    }
    if (minimize) {
        functions |= FuncMinimize;
        decorations |= DecorMinimize;
    }
    if (maximize) {
        functions |= FuncMaximize;
        decorations |= DecorMaximize;
    }
    return {HintsFunctions | HintsDecorations, functions, decorations, 0, 0};
}

void Set32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
           const std::vector<uint32_t>& values) {
    if (!c || window == XCB_WINDOW_NONE || property == XCB_ATOM_NONE) return;
    Check(c, xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, property, type, 32,
                                         static_cast<uint32_t>(values.size()), values.data()));
}

void DeleteProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    if (!c || window == XCB_WINDOW_NONE || property == XCB_ATOM_NONE) return;
    Check(c, xcb_delete_property_checked(c, window, property));
}

// The 32-byte buffer is zeroed so unused fields go out as zeros; propagate is off, and the mask is
// the substructure pair that EWMH names for messages to the root.
void SendToRoot(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                const std::array<uint32_t, 5>& data) {
    if (!c || type == XCB_ATOM_NONE) return;
    // xcb_send_event copies 32 bytes whatever the event type.
    char buffer[32];
    std::memset(buffer, 0, sizeof buffer);
    auto* event = reinterpret_cast<xcb_client_message_event_t*>(buffer);
    event->response_type = XCB_CLIENT_MESSAGE;
    event->format = 32;
    event->window = window;
    event->type = type;
    // All five data words are copied, so callers pass 0 for the ones they do not use.
    for (size_t i = 0; i < data.size(); ++i) event->data.data32[i] = data[i];
    Check(c, xcb_send_event_checked(c, 0, root,
                                    XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, buffer));
}

// A failed query, as for a window that is gone, leaves the defaults: Exists false, unmapped, not
// override-redirect.
WindowInfo GetWindowInfo(xcb_connection_t* c, xcb_window_t window) {
    WindowInfo info;
    if (!c || window == XCB_WINDOW_NONE) return info;
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error);
    std::free(error);
    if (!reply) return info;
    info.Exists = true;
    info.MapState = reply->map_state;
    info.OverrideRedirect = reply->override_redirect != 0;
    std::free(reply);
    return info;
}

void MapWindow(xcb_connection_t* c, xcb_window_t window) {
    if (!c || window == XCB_WINDOW_NONE) return;
    Check(c, xcb_map_window_checked(c, window));
}

// The real unmap goes first, then the synthetic UnmapNotify whose event field is the root; if the
// window is already gone, the errors of both are dropped.
void WithdrawWindow(xcb_connection_t* c, xcb_window_t root, xcb_window_t window) {
    if (!c || window == XCB_WINDOW_NONE) return;
    Check(c, xcb_unmap_window_checked(c, window));
    char buffer[32];
    std::memset(buffer, 0, sizeof buffer);
    auto* event = reinterpret_cast<xcb_unmap_notify_event_t*>(buffer);
    event->response_type = XCB_UNMAP_NOTIFY;
    event->event = root;
    event->window = window;
    Check(c, xcb_send_event_checked(c, 0, root,
                                    XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, buffer));
}

// GetInputFocus is used only because it has a reply, and waiting for it means every earlier
// request has been processed; the reply is freed unread.
void Sync(xcb_connection_t* c) {
    if (!c) return;
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace Ewmh
