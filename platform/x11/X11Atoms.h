/*
 * KOVA_X11_ATOM_LIST applies the macro it is given to every atom name, so the one list produces
 * both the fields of X11Atoms and the code that interns them. Adding an atom takes only a new
 * X(...) line; its field and its intern request then follow from it.
 */
#pragma once
// Every X11 atom KOVA touches, named in this one list and interned together in
// one round trip when the desktop is first reached.

#include <xcb/xcb.h>

// Each entry must be a valid identifier: it serves as the field name as it stands, and turned into
// a string it serves as the atom's name on the server.
#define KOVA_X11_ATOM_LIST(X)           \
    X(_NET_SUPPORTED)                   \
    X(_NET_SUPPORTING_WM_CHECK)         \
    X(_NET_WORKAREA)                    \
    X(_NET_DESKTOP_GEOMETRY)            \
    X(_NET_CURRENT_DESKTOP)             \
    X(_NET_CLIENT_LIST)                 \
    X(_NET_CLIENT_LIST_STACKING)        \
    X(_NET_SHOWING_DESKTOP)             \
    X(_NET_ACTIVE_WINDOW)               \
    X(_NET_MOVERESIZE_WINDOW)           \
    X(_NET_FRAME_EXTENTS)               \
    X(_NET_WM_DESKTOP)                  \
    X(_NET_WM_NAME)                     \
    X(_NET_WM_STRUT)                    \
    X(_NET_WM_STRUT_PARTIAL)            \
    X(_NET_WM_WINDOW_OPACITY)           \
    X(_NET_WM_WINDOW_TYPE)              \
    X(_NET_WM_WINDOW_TYPE_DESKTOP)      \
    X(_NET_WM_WINDOW_TYPE_DOCK)         \
    X(_NET_WM_WINDOW_TYPE_TOOLBAR)      \
    X(_NET_WM_WINDOW_TYPE_MENU)         \
    X(_NET_WM_WINDOW_TYPE_UTILITY)      \
    X(_NET_WM_WINDOW_TYPE_SPLASH)       \
    X(_NET_WM_WINDOW_TYPE_DIALOG)       \
    X(_NET_WM_WINDOW_TYPE_NOTIFICATION) \
    X(_NET_WM_WINDOW_TYPE_NORMAL)       \
    X(_NET_WM_STATE)                    \
    X(_NET_WM_STATE_STICKY)             \
    X(_NET_WM_STATE_SKIP_TASKBAR)       \
    X(_NET_WM_STATE_SKIP_PAGER)         \
    X(_NET_WM_STATE_ABOVE)              \
    X(_NET_WM_STATE_HIDDEN)             \
    X(_NET_WM_STATE_MAXIMIZED_VERT)     \
    X(_NET_WM_STATE_MAXIMIZED_HORZ)     \
    X(_NET_WM_STATE_FULLSCREEN)         \
    X(WM_STATE)                         \
    X(_MOTIF_WM_HINTS)                  \
    X(UTF8_STRING)                      \
    X(WM_CHANGE_STATE)

struct X11Atoms {
// Each field starts at XCB_ATOM_NONE and keeps that value when interning fails.
#define KOVA_X11_ATOM_FIELD(name) xcb_atom_t name = XCB_ATOM_NONE;
    KOVA_X11_ATOM_LIST(KOVA_X11_ATOM_FIELD)
#undef KOVA_X11_ATOM_FIELD

    static X11Atoms Intern(xcb_connection_t* connection);
    // The selection a compositing manager owns on screen n: _NET_WM_CM_S<n>.
    static xcb_atom_t CompositorSelection(xcb_connection_t* connection, int screen);
};
