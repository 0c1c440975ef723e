#pragma once
// The X11 desktop as KOVA uses it: the work area and the bar's strut, the dock
// window type, top-most, whole-window opacity, and the EWMH window commands.
// Every atom it touches is named in one place (X11Atoms); the strut is set and
// cleared in one function.

#include <memory>

#include "platform/Platform.h"

class X11Desktop {
public:
    X11Desktop();  // connects through Qt's xcb connection when the app runs on xcb
    ~X11Desktop();
    bool Available() const;  // false on a non-X11 platform (offscreen, wayland)

    PixelRect GetWorkArea();
    void SetWorkArea(const PixelRect& rect);
    void SetStrutWindow(NativeWindow window);
    PixelRect GetScreenRect();
    void PrepareDockWindow(NativeWindow window);
    void SetTopMost(NativeWindow window);
    void SetWindowDecorations(NativeWindow window, bool close, bool minimize, bool maximize);
    bool CanMakeTranslucent();
    void SetWindowAlpha(NativeWindow window, int32_t alpha);
    bool RunDesktopCommand(DesktopCommand command, NativeWindow bar);

private:
    struct State;
    std::unique_ptr<State> d_;
};
