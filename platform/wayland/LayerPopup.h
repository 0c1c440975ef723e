#pragma once
// LayerPopup: a popup of the bar (an xdg_popup whose parent is the bar's
// layer surface) that shows an image, such as a menu drawn by Qt, at a point
// of the bar, or beside an item of another popup (a sub-menu). It holds the
// pointer and keyboard until it is closed or the user clicks elsewhere.

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <memory>

#include "platform/wayland/WaylandSeat.h"

class LayerBar;
class ShmBuffer;
class WaylandDisplay;
struct wl_surface;
struct xdg_popup;
struct xdg_surface;

class LayerPopup : public QObject, private WaylandPointerSink {
    Q_OBJECT
public:
    // over: the popup it opens from (a sub-menu's menu), nullptr for the bar;
    // it outlives this one.
    LayerPopup(WaylandDisplay& display, LayerBar& bar, LayerPopup* over = nullptr, QObject* parent = nullptr);
    ~LayerPopup() override;

    // Opens a popup of size (logical pixels) below and right of at (the
    // bar's logical pixels, or the popup's it opens from), kept on the output by the compositor, holding
    // the pointer and keyboard. The grab needs the bar's last button press.
    // False when the bar, or the popup it opens from, is not shown.
    bool Open(QPoint at, QSize size) { return Open(QRect(at, QSize(1, 1)), size, true); }
    // The same beside anchor: below it, or at its right where it is wider
    // than high (an item of a menu). Without grab it takes nothing from the
    // pointer and stays until closed (a tooltip).
    bool Open(const QRect& anchor, QSize size, bool grab);
    // What the popup shows, device pixels at the bar's scale.
    void Show(const QImage& image);
    void Close();
    bool IsOpen() const { return surface_ != nullptr; }
    QRect Geometry() const { return geometry_; }  // relative to the bar, as the compositor placed it

signals:
    // Placed: the image may be shown.
    void placed(QRect geometry);
    // The compositor closed it (a click outside it), or the bar went.
    void dismissed();
    void pointerMoved(QPointF pos);
    void pointerLeft();
    void pointerButton(Qt::MouseButton button, bool pressed, QPointF pos);
    // About to close: the popups opened from it go first.
    void closing();

private:
    friend struct LayerPopupEvents;
    void Configure(int32_t x, int32_t y, int32_t width, int32_t height);
    void SurfaceConfigure(uint32_t serial);
    void Done();
    void Commit();

    void PointerEnter(QPointF pos) override;
    void PointerMotion(QPointF pos) override;
    void PointerLeave() override;
    void PointerButton(Qt::MouseButton button, bool pressed, uint32_t serial) override;

    WaylandDisplay& display_;
    LayerBar& bar_;
    LayerPopup* over_;
    wl_surface* surface_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_popup* popup_ = nullptr;
    std::unique_ptr<ShmBuffer> buffers_[2];
    QImage image_;
    QRect geometry_;
    QPointF pointer_;
    bool acked_ = false;
};
