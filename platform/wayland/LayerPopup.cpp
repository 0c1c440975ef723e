/*
 * Shows an image as an xdg popup anchored to a rectangle of the bar's surface or, when over is
 * set, of the popup it opens over; the bar adopts only popups without over. Open creates the
 * surface and popup and commits them empty. The compositor answers with Configure, which gives the
 * placement, and then SurfaceConfigure, which acks, emits placed and draws any image given to
 * Show. Images are copied into one of two shared-memory buffers, and a buffer's release draws any
 * image still waiting. Close emits closing and then tears everything down; the bar closing, the
 * popup below closing, or the compositor's done all end in dismissed.
 */
#include "platform/wayland/LayerPopup.h"

#include <wayland-client.h>

#include <cstring>

#include "platform/wayland/LayerBar.h"
#include "platform/wayland/ShmBuffer.h"
#include "platform/wayland/WaylandDisplay.h"
#include "xdg-shell-client-protocol.h"

namespace {
// data is the LayerPopup registered with each listener in Open.
LayerPopup& PopupOf(void* data) { return *static_cast<LayerPopup*>(data); }
}  // namespace

struct LayerPopupEvents {
    static void Configure(void* data, xdg_popup*, int32_t x, int32_t y, int32_t width, int32_t height) {
        PopupOf(data).Configure(x, y, width, height);
    }
    static void Done(void* data, xdg_popup*) { PopupOf(data).Done(); }
    // Nothing here asks for a reposition, so this event is ignored.
    static void Repositioned(void*, xdg_popup*, uint32_t) {}
    static void SurfaceConfigure(void* data, xdg_surface*, uint32_t serial) { PopupOf(data).SurfaceConfigure(serial); }

    // Listener members follow the protocol's event order.
    static constexpr xdg_popup_listener popup = {Configure, Done, Repositioned};
    static constexpr xdg_surface_listener surface = {SurfaceConfigure};
};

LayerPopup::LayerPopup(WaylandDisplay& display, LayerBar& bar, LayerPopup* over, QObject* parent)
    : QObject(parent), display_(display), bar_(bar), over_(over) {
    // A popup that is open when the bar closes is dismissed with it.
    connect(&bar_, &LayerBar::closed, this, [this] {
        if (IsOpen()) Done();
    });
    // The compositor takes a popup only above every popup of its parent.
    if (over_)
        connect(over_, &LayerPopup::closing, this, [this] {
            if (IsOpen()) Done();
        });
}

LayerPopup::~LayerPopup() { Close(); }

bool LayerPopup::Open(const QRect& anchor, QSize size, bool grab) {
    Close();
    // Fails without the shell global, before the bar has its size, or on an empty size or anchor;
    // any earlier opening has already been closed.
    if (!display_.WmBase() || !bar_.Configured() || size.isEmpty() || anchor.isEmpty()) return false;
    // A popup over another needs that one open, because its xdg_surface becomes the parent.
    if (over_ && !over_->IsOpen()) return false;
    xdg_positioner* positioner = xdg_wm_base_create_positioner(display_.WmBase());
    xdg_positioner_set_size(positioner, size.width(), size.height());
    xdg_positioner_set_anchor_rect(positioner, anchor.x(), anchor.y(), anchor.width(), anchor.height());
    // A 1x1 anchor stands for a point, such as a click position.
    const bool point = anchor.width() == 1 && anchor.height() == 1;
    // For a point the popup anchors at its bottom-right; for an anchor wider than tall, at its
    // top-right corner; otherwise, at its bottom-left corner.
    xdg_positioner_set_anchor(positioner, point                              ? XDG_POSITIONER_ANCHOR_BOTTOM_RIGHT
                                          : anchor.width() > anchor.height() ? XDG_POSITIONER_ANCHOR_TOP_RIGHT
                                                                             : XDG_POSITIONER_ANCHOR_BOTTOM_LEFT);
    // The popup grows right and down from the anchor point.
    xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    // A menu opened near the screen's edge turns back onto it, as menus do.
    xdg_positioner_set_constraint_adjustment(
        positioner, XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_X | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y |
                        XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y);

    surface_ = wl_compositor_create_surface(display_.Compositor());
    // Pointer events on the new surface go to this popup's sink methods.
    if (WaylandSeat* seat = display_.Seat()) seat->SetSink(surface_, this);
    xdgSurface_ = xdg_wm_base_get_xdg_surface(display_.WmBase(), surface_);
    xdg_surface_add_listener(xdgSurface_, &LayerPopupEvents::surface, this);
    popup_ = xdg_surface_get_popup(xdgSurface_, over_ ? over_->xdgSurface_ : nullptr, positioner);
    xdg_popup_add_listener(popup_, &LayerPopupEvents::popup, this);
    xdg_positioner_destroy(positioner);
    // Only a popup without over becomes a child of the bar, and it is adopted before the first
    // commit.
    if (!over_) bar_.AdoptPopup(popup_);
    if (WaylandSeat* seat = display_.Seat(); seat && grab)
        xdg_popup_grab(popup_, seat->Seat(), bar_.LastButtonSerial());
    if (display_.CompositorVersion() >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION)
        wl_surface_set_buffer_scale(surface_, static_cast<int32_t>(bar_.Scale()));
    // This first commit carries no buffer; it asks for the configure that lets Commit draw.
    wl_surface_commit(surface_);
    // A first guess until Configure gives the real place: an anchor of (10, 10, 1, 1) gives a
    // top-left of (11, 11).
    geometry_ = QRect(anchor.bottomRight() + QPoint(1, 1), size);
    return true;
}

void LayerPopup::Configure(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Only stored here; placed reports it once SurfaceConfigure acks.
    geometry_ = QRect(x, y, width, height);
}

void LayerPopup::SurfaceConfigure(uint32_t serial) {
    xdg_surface_ack_configure(xdgSurface_, serial);
    // From here on, Commit may attach buffers.
    acked_ = true;
    emit placed(geometry_);
    Commit();
}

void LayerPopup::Show(const QImage& image) {
    image_ = image;
    Commit();
}

void LayerPopup::Commit() {
    if (!acked_ || image_.isNull() || !surface_) return;
    // Two buffers: the compositor may hold the one it shows until another
    // replaces it (a menu drawn again for the item under the pointer).
    ShmBuffer* buffer = nullptr;
    for (std::unique_ptr<ShmBuffer>& each : buffers_) {
        if (!each || each->Size() != image_.size())
            each = std::make_unique<ShmBuffer>(display_.Shm(), image_.size(), [this] { Commit(); });
        // The first valid buffer that the compositor does not hold is used.
        if (each->Valid() && !each->Busy()) {
            buffer = each.get();
            break;
        }
    }
    if (!buffer) return;  // a release shows the newest image
    QImage& pixels = buffer->Image();
    // RGB32 gives 4 bytes a pixel, which matches the width * 4 bytes copied per row; rows are
    // copied one by one because the two images' strides may differ.
    const QImage source = image_.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(pixels.scanLine(y), source.constScanLine(y), static_cast<size_t>(pixels.width()) * 4);
    wl_surface_attach(surface_, buffer->Buffer(), 0, 0);
    wl_surface_damage_buffer(surface_, 0, 0, pixels.width(), pixels.height());
    wl_surface_commit(surface_);
    // The buffer stays busy until the compositor releases it.
    buffer->SetBusy();
    // Cleared so that a later release does not draw the same image again.
    image_ = QImage();
}

void LayerPopup::Done() {
    // Reached from the compositor's dismissal, from the bar closing, and from the popup below
    // closing.
    Close();
    emit dismissed();
}

void LayerPopup::Close() {
    // closing goes out while the surface still exists, so popups over this one close first.
    if (surface_) emit closing();
    // The seat stops routing events to this popup before its surface is destroyed.
    if (WaylandSeat* seat = display_.Seat(); seat && surface_) seat->SetSink(surface_, nullptr);
    // The role object goes before its xdg_surface, and both go before the wl_surface, as xdg-shell
    // requires.
    if (popup_) xdg_popup_destroy(popup_);
    if (xdgSurface_) xdg_surface_destroy(xdgSurface_);
    if (surface_) wl_surface_destroy(surface_);
    popup_ = nullptr;
    xdgSurface_ = nullptr;
    surface_ = nullptr;
    // Buffers go too, so a reopened popup starts with none that are busy.
    for (std::unique_ptr<ShmBuffer>& each : buffers_) each.reset();
    // A second call finds nothing left: it emits no closing and destroys nothing.
    image_ = QImage();
    acked_ = false;
}

// Entering counts as a move to pos.
void LayerPopup::PointerEnter(QPointF pos) { PointerMotion(pos); }

void LayerPopup::PointerMotion(QPointF pos) {
    pointer_ = pos;
    emit pointerMoved(pos);
}

void LayerPopup::PointerLeave() { emit pointerLeft(); }

void LayerPopup::PointerButton(Qt::MouseButton button, bool pressed, uint32_t) {
    // Buttons report the last position from enter or motion; the serial is not kept.
    emit pointerButton(button, pressed, pointer_);
}
