#pragma once
// Property reads and writes and client messages on an xcb connection: the
// small vocabulary the desktop code speaks. Reads of windows that vanished
// answer empty; writes to them are dropped without an X error reaching Qt.

#include <xcb/xcb.h>

#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Ewmh {

// 32-bit values of a property of the given type (XCB_ATOM_ANY for any);
// empty when the property is absent, of another format, or the window is gone.
std::vector<uint32_t> Get32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                            xcb_atom_t type = XCB_ATOM_ANY);
// The same in two halves, so that many reads share one round trip: send
// every request first, then take the replies.
xcb_get_property_cookie_t Request32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                    xcb_atom_t type = XCB_ATOM_ANY);
std::vector<uint32_t> Reply32(xcb_connection_t* c, xcb_get_property_cookie_t cookie);
std::optional<uint32_t> GetCardinal(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property);
std::vector<xcb_window_t> GetWindows(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property);
std::vector<xcb_atom_t> GetAtoms(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property);
// The bytes of an 8-bit property of the given type; empty when it is absent.
QByteArray GetString(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
bool Contains(const std::vector<xcb_atom_t>& atoms, xcb_atom_t atom);

void SetCardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, const std::vector<uint32_t>& values);
void SetAtoms(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, const std::vector<xcb_atom_t>& atoms);
// 32-bit values of a property whose type is an atom of its own (_MOTIF_WM_HINTS).
void Set32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
           const std::vector<uint32_t>& values);
// Removes the property; a window that is already gone is no error.
void DeleteProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property);

// A client message about window (the root itself for a message about the
// whole desktop), sent to the root window where the window manager listens.
void SendToRoot(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                const std::array<uint32_t, 5>& data);

// The _NET_WM_STATE message actions.
constexpr uint32_t StateRemove = 0;
constexpr uint32_t StateAdd = 1;
// Source indication for requests a pager or task list makes on the user's behalf.
constexpr uint32_t SourcePager = 2;
// ICCCM WM_STATE values.
constexpr uint32_t IconicState = 3;

// _MOTIF_WM_HINTS of a fixed-size window with a title bar and a border that
// offers the given buttons: flags, functions, decorations, input mode, status.
// Both functions and decorations are given, so that a window manager that
// reads either hides the buttons (Qt hints the functions only).
std::array<uint32_t, 5> MotifWmHints(bool close, bool minimize, bool maximize);

struct WindowInfo {
    bool Exists = false;
    uint8_t MapState = XCB_MAP_STATE_UNMAPPED;
    bool OverrideRedirect = false;
};
WindowInfo GetWindowInfo(xcb_connection_t* c, xcb_window_t window);

// Maps a window; a window that is already gone is no error.
void MapWindow(xcb_connection_t* c, xcb_window_t window);
// Takes a mapped top-level window out of the window manager's hands (ICCCM's
// withdrawal: unmapped, and told so by a synthetic UnmapNotify on the root),
// so that it reads the window's properties afresh when it is mapped again.
void WithdrawWindow(xcb_connection_t* c, xcb_window_t root, xcb_window_t window);

// Round trip: the server has handled every request sent before it returns.
void Sync(xcb_connection_t* c);

}  // namespace Ewmh
