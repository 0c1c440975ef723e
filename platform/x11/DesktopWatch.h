#pragma once
// Tells when another window manager or a compositing manager takes over the
// screen, or goes: the window manager's and the compositor's manager
// selections (WM_S<n>, _NET_WM_CM_S<n>) change owner, or the window manager
// publishes a new _NET_SUPPORTING_WM_CHECK; and when the screen's size or its
// monitors change (RandR's screen-change event, which the toolkit asks for
// itself). It listens to the events that reach the toolkit's own connection,
// so it costs nothing while nothing happens. Several events of one change
// make one call for each kind, from the event loop. It also passes on, as
// they come, the changes of root-window properties that a waiter names (the
// window manager's work area and desktop geometry).

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QTimer>
#include <functional>
#include <vector>

#include "platform/Platform.h"

class DesktopWatch : public QAbstractNativeEventFilter {
public:
    DesktopWatch(xcb_connection_t* c, xcb_window_t root, int screen, xcb_atom_t supportingWmCheck);
    ~DesktopWatch() override;
    DesktopWatch(const DesktopWatch&) = delete;
    DesktopWatch& operator=(const DesktopWatch&) = delete;

    void SetHandler(std::function<void(DesktopChange)> changed) { changed_ = std::move(changed); }
    // Called, from the event loop, when one of the toolkit's windows has been
    // mapped: the window manager has placed it.
    void SetMappedHandler(std::function<void(xcb_window_t)> mapped) { mapped_ = std::move(mapped); }
    // Called, from the event loop, when one of atoms on the root window
    // changes; the root's property changes are asked for here.
    void SetRootPropertyHandler(std::vector<xcb_atom_t> atoms, std::function<void()> changed);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t supportingWmCheck_;
    xcb_atom_t windowManager_ = XCB_ATOM_NONE;  // WM_S<n>
    xcb_atom_t compositor_ = XCB_ATOM_NONE;     // _NET_WM_CM_S<n>
    uint8_t xfixesEvent_ = 0;                   // 0: no XFixes on this server
    uint8_t randrEvent_ = 0;                    // 0: no RandR on this server
    bool managersChanged_ = false;
    bool monitorsChanged_ = false;
    std::vector<xcb_window_t> mappedWindows_;
    std::vector<xcb_atom_t> rootAtoms_;
    std::function<void()> rootChanged_;
    QTimer pending_;
    std::function<void(DesktopChange)> changed_;
    std::function<void(xcb_window_t)> mapped_;
};
