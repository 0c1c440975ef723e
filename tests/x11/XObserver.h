#pragma once
// A second, independent connection to the test's X server: it reads what the
// window manager publishes (work area, client list, window states) and plays
// other clients (a panel, a compositor, a pager) without going through the
// code under test.

#include <xcb/xcb.h>

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/Platform.h"

class XObserver {
public:
    XObserver();
    ~XObserver();
    XObserver(const XObserver&) = delete;
    XObserver& operator=(const XObserver&) = delete;

    bool Connected() const { return c_ != nullptr; }
    xcb_connection_t* Connection() const { return c_; }
    xcb_window_t Root() const { return root_; }
    int ScreenNumber() const { return screen_; }

    xcb_atom_t Atom(const char* name);
    QString AtomName(xcb_atom_t atom);

    std::vector<uint32_t> Property(xcb_window_t window, const char* name, xcb_atom_t type = XCB_ATOM_ANY);
    std::vector<QString> AtomNames(xcb_window_t window, const char* name);
    // The NUL-separated strings of an 8-bit property (WM_CLASS: instance, class).
    std::vector<QString> Strings(xcb_window_t window, const char* name);
    bool HasState(xcb_window_t window, const char* state);

    // The current desktop's work area as left, top, right, bottom.
    PixelRect WorkArea();
    uint32_t CurrentDesktop();
    std::vector<xcb_window_t> ClientList();
    std::vector<xcb_window_t> Stacking();

    // The window's rectangle on the screen, without and with the frame.
    std::optional<PixelRect> Geometry(xcb_window_t window);
    std::optional<PixelRect> FrameGeometry(xcb_window_t window);
    bool Viewable(xcb_window_t window);
    // In the window manager's client list and viewable.
    bool Managed(xcb_window_t window);
    // The window's pixels in rect (window coordinates), opaque RGB; null when
    // they cannot be read.
    QImage Pixels(xcb_window_t window, const QRect& rect);
    bool Iconic(xcb_window_t window);  // WM_STATE Iconic or _NET_WM_STATE_HIDDEN

    // A client message to the root window, as a pager would send it.
    void SendToRoot(xcb_window_t window, const char* type, std::vector<uint32_t> data);
    void SetRootAtoms(const char* property, const std::vector<xcb_atom_t>& atoms);
    void SetWindows(xcb_window_t window, const char* property, const std::vector<xcb_window_t>& windows);
    void SetCardinals(xcb_window_t window, const char* property, const std::vector<uint32_t>& values);
    void SetText(xcb_window_t window, const char* property, const QByteArray& utf8);
    void DeleteProperty(xcb_window_t window, const char* property);

    // A mapped window with the given strut values (12, or empty for none),
    // typed as a dock: another panel on the desktop.
    xcb_window_t CreatePanel(const PixelRect& rect, const std::vector<uint32_t>& strut);
    // A dock app (initial state withdrawn): the window manager takes it into
    // a dock of its own, which holds a strip of the screen with no client
    // behind it, as a window manager's own task bar does.
    xcb_window_t CreateDockApp(uint16_t size);
    // A window that owns the given selection (e.g. _NET_WM_CM_S0, as a compositor does).
    xcb_window_t OwnSelection(const char* selection);
    // A RandR 1.5 monitor; takeOutput gives it the screen's first output, so
    // the automatic monitor of that output goes away while it lasts.
    void SetMonitor(const char* name, const PixelRect& rect, bool primary, bool takeOutput);
    void DeleteMonitor(const char* name);
    // A plain black window over everything at rect, out of the window
    // manager's hands: it covers what lies below until destroyed.
    xcb_window_t CreateCover(const PixelRect& rect);
    void Destroy(xcb_window_t window);
    void Flush();

private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    int screen_ = 0;
};

// Waits, processing Qt events, until pred holds; false after the deadline
// (multiplied by KOVA_X11_TIMEOUT_SCALE).
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 20000);

std::ostream& operator<<(std::ostream& os, const PixelRect& r);
