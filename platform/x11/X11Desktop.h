#pragma once
// The X11 desktop as KOVA uses it: the monitors, the work area and the bar's
// strut, the dock window type, top-most, whole-window opacity, the EWMH window
// commands, word of a new window manager or compositor, windows placed in
// device pixels, and child windows that show a picture.
// Every atom it touches is named in one place (X11Atoms); the strut is set and
// cleared in one function.

#include <functional>
#include <memory>
#include <vector>

#include "platform/Platform.h"
#include "platform/x11/DesktopLayout.h"

class X11Desktop {
public:
    X11Desktop();  // connects through Qt's xcb connection when the app runs on xcb
    ~X11Desktop();
    bool Available() const;  // false on a non-X11 platform (offscreen, wayland)

    // All in device pixels. The work area and the screen are the primary monitor's.
    PixelRect GetWorkArea();
    void SetWorkArea(const PixelRect& rect);
    void SetStrutWindow(NativeWindow window, const PixelRect& bar);
    PixelRect GetScreenRect();
    std::vector<Monitor> Monitors();  // empty without RandR
    // Called when another window manager or a compositing manager takes over
    // or goes, after the strut has been put back if the last one dropped it,
    // and when the screen changes size.
    void SetChangeHandler(std::function<void(DesktopChange)> handler);
    // The bar's window before it is shown, with its rectangle: a dock, or,
    // where the window manager cannot dock a bar on that edge, an ordinary
    // window above the others that reserves nothing (see DockPlan).
    void PrepareDockWindow(NativeWindow window, const PixelRect& bar);
    void SetTopMost(NativeWindow window);
    void SetWindowDecorations(NativeWindow window, bool close, bool minimize, bool maximize);
    bool CanMakeTranslucent();
    void SetWindowAlpha(NativeWindow window, int32_t alpha);
    // A top-level window at a rectangle of device pixels.
    void PlaceWindow(NativeWindow window, const PixelRect& rect);
    // A child window of parent that shows one picture (see PictureWindows).
    std::unique_ptr<PictureWindow> CreatePictureWindow(NativeWindow parent);
    bool RunDesktopCommand(DesktopCommand command, NativeWindow bar);

private:
    struct State;
    std::unique_ptr<State> d_;
};
