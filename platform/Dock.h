#pragma once
// The bar's place on the desktop: along one edge of a monitor, across it,
// its strip kept clear of other windows, above them, and given back. Two
// kinds stand behind it: the X11 dock (WorkAreaDock: a window of the toolkit's
// that the window manager docks, its strip reserved with a strut) and the
// layer-shell dock of Wayland compositors (LayerDock: a surface of its own
// showing the images the bar puts into it). Nothing here knows of widgets.

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/DevicePixels.h"
#include "platform/Platform.h"

struct DockPlace {
    ScreenEdge Edge = ScreenEdge::Right;
    // The monitor by its name ("DP-2", "HEADLESS-1"); empty or unknown: the
    // first. The X11 dock always takes the primary monitor.
    QString Output;
    int32_t Thickness = 0;  // across the bar, in logical pixels
    bool Reserve = true;    // other windows keep clear of the bar's strip
    bool TopMost = true;    // above the other windows
    // The toolkit's window that is the bar (X11 only; 0 elsewhere).
    NativeWindow Window = 0;
    // The work area to give back before the bar measures the desktop, and
    // when it goes (the desktop as it was before the bar ever took a strip).
    PixelRect GiveBack;
};

// Where the bar was put.
struct DockGeometry {
    // The bar in the toolkit's logical pixels: on the screen for the X11 dock,
    // from (0, 0) for a surface of its own.
    QRect Logical;
    // The bar in device pixels: the window system's, or the surface's buffer.
    PixelRect Device;
    // The logical rectangle the bar was laid along (the work area it found).
    QRect Area;
    qreal Scale = 1.0;  // device pixels per logical pixel
    QString Output;     // the monitor's name where known
};

// What the pointer did on the bar or on a popup, in its logical pixels.
struct DockPointer {
    enum class Kind { Enter, Move, Leave, Press, Release };
    Kind What = Kind::Move;
    QPointF Pos;
    Qt::MouseButton Button = Qt::NoButton;
    Qt::KeyboardModifiers Modifiers;
};

// A key on a popup that holds the keyboard.
struct DockKey {
    bool Pressed = true;
    int Key = 0;  // Qt::Key
    QString Text;
    Qt::KeyboardModifiers Modifiers;
};

// A popup of the bar (a menu, a tooltip) that shows an image beside a
// rectangle of its parent, kept on the monitor by the window system. Closed
// when made.
class DockPopup {
public:
    virtual ~DockPopup() = default;
    struct Handlers {
        std::function<void(QRect)> Placed;  // where it went, relative to its parent: the image may be shown
        std::function<void()> Dismissed;    // closed by the window system (a click elsewhere, the bar gone)
        std::function<void(const DockPointer&)> Pointer;
        std::function<void(const DockKey&)> Key;
    };
    virtual void SetHandlers(Handlers handlers) = 0;
    // Opens it with size (logical pixels) below and right of anchor (the
    // parent's logical pixels), or beside it where anchor is wide (a menu
    // item: a sub-menu opens at its right), turned back onto the monitor
    // where there is no room. grab: it takes the pointer and the keyboard
    // until closed, and a click elsewhere dismisses it. False where it cannot.
    virtual bool Open(const QRect& anchor, QSize size, bool grab) = 0;
    // What it shows: device pixels at the dock's scale, the size it was opened with.
    virtual void Show(const QImage& image) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
};

class Dock {
public:
    virtual ~Dock() = default;

    struct Handlers {
        // The bar has (another) place, scale or size: it lays itself out at
        // geometry. The X11 dock calls this before the window system moves
        // the window, so that the toolkit's own move comes first.
        std::function<void(const DockGeometry&)> Placing;
        // The bar lies in its place: it may show.
        std::function<void()> Placed;
        // Another window manager or compositor took over: what the window
        // system keeps of the bar itself (opacity) is to be asked for again.
        std::function<void()> DesktopChanged;
        // The pointer on the bar (a surface of the dock's own only).
        std::function<void(const DockPointer&)> Pointer;
        // The display is gone; nothing can be shown any more.
        std::function<void(const QString& reason)> Lost;
    };
    virtual void SetHandlers(Handlers handlers) = 0;

    // Puts the bar in place and keeps it there, following the monitors as
    // they come, go and change. The handlers hear when it is; that may be at
    // once, or once the window manager has answered an earlier change.
    virtual void Place(const DockPlace& place) = 0;
    // Off its edge: the strip is given back.
    virtual void Release() = 0;
    virtual bool Placed() const = 0;
    virtual DockGeometry Geometry() const = 0;
    qreal Scale() const { return Geometry().Scale; }

    // Whether the bar is a window of the toolkit's, which the toolkit paints
    // and shows (X11), rather than images put into the dock's surface.
    virtual bool ToolkitWindow() const = 0;
    // A picture on the bar's surface: the dock's equivalent of the platform's
    // picture windows, in the bar's device pixels. nullptr for a toolkit window.
    virtual std::unique_ptr<PictureWindow> CreatePictureWindow() = 0;
    // Shown, or mapped but wholly transparent, still hearing the pointer (a
    // surface of the dock's own; the toolkit shows and hides its window).
    virtual void SetVisible(bool visible) = 0;
    // The keyboard, and with it the modifiers, while the pointer is on the
    // bar (a surface of the dock's own).
    virtual void SetKeyboardWhileHovered(bool wanted) = 0;
    // The modifiers as the bar last heard them; the toolkit's for its own window.
    virtual Qt::KeyboardModifiers Modifiers() const = 0;
    // Whether the pointer is on the bar, where the dock can tell; empty where
    // the toolkit tells (its own window: QCursor::pos is good there).
    virtual std::optional<bool> PointerInside() const = 0;

    // Keeps the bar above the other windows (again): a window manager may
    // have lowered it.
    virtual void KeepAbove() = 0;

    // A popup of the bar (parent nullptr) or of another popup; nullptr where
    // the toolkit's own popups serve.
    virtual std::unique_ptr<DockPopup> CreatePopup(DockPopup* parent) = 0;

    // Whether the desktop offers commands that arrange other programs'
    // windows (cascade, tile, minimise all).
    virtual bool ArrangesWindows() const = 0;
};

// Where the bar's dock is a surface of its own rather than the platform's
// window (a Wayland compositor's layer shell), the start names its maker here;
// MakeSurfaceDock gives nullptr where none was named.
void SetSurfaceDockMaker(std::function<std::unique_ptr<Dock>()> maker);
std::unique_ptr<Dock> MakeSurfaceDock();
