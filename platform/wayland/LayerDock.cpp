/*
 * Adapts the platform Dock interface to a LayerBar. A DockPlace becomes a LayerBarPlace, and the
 * bar's pointer signals become DockPointer events that carry the seat's modifiers. Each configure
 * reports the new geometry to the handlers and puts every showing picture again. Pictures register
 * in pictures_ in creation order and push their image into the bar whenever their place,
 * visibility or content changes; Put then repaints each later picture that overlaps, so later ones
 * stay on top. Popups wrap LayerPopup, each chained to the popup it opens over, and the dock's
 * destructor detaches any pictures that outlive it.
 */
#include "platform/wayland/LayerDock.h"

#include <algorithm>
#include <cmath>

#include "platform/wayland/LayerPopup.h"
#include "platform/wayland/WaylandDisplay.h"
#include "platform/wayland/WaylandSeat.h"

namespace {

// Right, and any value not listed here, maps to BarEdge::Right.
BarEdge BarEdgeOf(ScreenEdge edge) {
    switch (edge) {
        case ScreenEdge::Top:
            return BarEdge::Top;
        case ScreenEdge::Bottom:
            return BarEdge::Bottom;
        case ScreenEdge::Left:
            return BarEdge::Left;
        case ScreenEdge::Right:
            break;
    }
    return BarEdge::Right;
}

// Rounds to the nearest integer with halves away from zero: 7 at 1.5 is 10.5 and gives 11.
int32_t Scaled(int32_t length, qreal by) { return static_cast<int32_t>(std::lround(length * by)); }

}  // namespace

// One picture on the bar's surface. Its place is in device pixels of the
// pictures it is given; where those were drawn for another scale than the
// surface's (a toolkit that knows no fractional scales), both are scaled.
class LayerPicture : public PictureWindow {
public:
    explicit LayerPicture(LayerDock* dock) : dock_(dock) {}
    // Unregisters from pictures_ so that Put and Configured never reach a destroyed picture; this
    // is skipped once the dock is gone.
    ~LayerPicture() override {
        if (dock_) dock_->Forget(this);
    }

    // Calls that change nothing are ignored, so a repeated geometry costs no frame.
    void SetGeometry(const PixelRect& place) override {
        if (place == place_) return;
        place_ = place;
        if (dock_ && Showing()) dock_->Put(*this);
    }
    void SetVisible(bool visible) override {
        if (visible == visible_) return;
        visible_ = visible;
        if (dock_ && Showing()) dock_->Put(*this);
    }
    // Every new image is put, even an equal one, as long as its size matches the place.
    void Show(const QImage& picture) override {
        image_ = picture;
        if (dock_ && Showing()) dock_->Put(*this);
    }

    // A picture of another size than its place is one drawn before a move:
    // it waits for the next.
    bool Showing() const {
        // The place's width is Right - Left, so a place of {0, 0, 100, 20} needs exactly a 100x20
        // image.
        return visible_ && !image_.isNull() &&
               image_.size() == QSize(place_.Right - place_.Left, place_.Bottom - place_.Top);
    }
    // The picture and where it goes, at the surface's scale.
    QImage Image(qreal scale) const {
        const qreal ratio = image_.devicePixelRatio();
        // An image already at the surface's scale is returned as it is, with no rescaling.
        if (std::abs(ratio - scale) < 0.001) return image_;
        // Rescales from the image's own ratio: a 100x20 image at ratio 1 on a 1.5 surface becomes
        // 150x30.
        const QSize size(Scaled(image_.width(), scale / ratio), Scaled(image_.height(), scale / ratio));
        return image_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPoint Target(qreal scale) const {
        // The place is in the image's device pixels, so it converts by the same factor: Left 10 at
        // ratio 1 on scale 1.5 lands at x 15.
        const qreal by = scale / image_.devicePixelRatio();
        return QPoint(Scaled(place_.Left, by), Scaled(place_.Top, by));
    }
    QRect Rect(qreal scale) const {
        const qreal by = scale / image_.devicePixelRatio();
        // This gives the same size that Image(scale) returns, so overlap tests match what is
        // drawn.
        return QRect(Target(scale), QSize(Scaled(image_.width(), by), Scaled(image_.height(), by)));
    }
    // Called from the dock's destructor; afterwards the picture still keeps its state but puts
    // nothing.
    void Detach() { dock_ = nullptr; }

private:
    LayerDock* dock_;
    PixelRect place_;
    bool visible_ = false;
    QImage image_;
};

namespace {

// A popup of the bar's surface or of another such popup, its pointer handed
// to the handlers.
class LayerDockPopup : public DockPopup {
public:
    // over is the popup this one opens over, or null for a popup opened from the bar itself.
    LayerDockPopup(WaylandDisplay& display, LayerBar& bar, LayerDockPopup* over)
        : popup_(display, bar, over ? &over->popup_ : nullptr) {
        // Each connection uses popup_ as its context, so it ends with popup_; the lambdas read
        // handlers_ when called, so handlers set later through SetHandlers are used.
        QObject::connect(&popup_, &LayerPopup::placed, &popup_, [this](QRect at) {
            if (handlers_.Placed) handlers_.Placed(at);
        });
        QObject::connect(&popup_, &LayerPopup::dismissed, &popup_, [this] {
            if (handlers_.Dismissed) handlers_.Dismissed();
        });
        QObject::connect(&popup_, &LayerPopup::pointerMoved, &popup_,
                         [this](QPointF p) { Tell(DockPointer::Kind::Move, p, Qt::NoButton); });
        QObject::connect(&popup_, &LayerPopup::pointerLeft, &popup_,
                         [this] { Tell(DockPointer::Kind::Leave, QPointF(), Qt::NoButton); });
        QObject::connect(&popup_, &LayerPopup::pointerButton, &popup_,
                         [this](Qt::MouseButton button, bool pressed, QPointF p) {
                             Tell(pressed ? DockPointer::Kind::Press : DockPointer::Kind::Release, p, button);
                         });
    }

    void SetHandlers(Handlers handlers) override { handlers_ = std::move(handlers); }
    // LayerPopup::Open closes any earlier opening first and returns false when it cannot open.
    bool Open(const QRect& anchor, QSize size, bool grab) override { return popup_.Open(anchor, size, grab); }
    void Show(const QImage& image) override { popup_.Show(image); }
    void Close() override { popup_.Close(); }
    bool IsOpen() const override { return popup_.IsOpen(); }

private:
    void Tell(DockPointer::Kind kind, QPointF pos, Qt::MouseButton button) {
        // Popup pointer events carry no modifiers, unlike the bar's, which ask the seat.
        if (handlers_.Pointer) handlers_.Pointer(DockPointer{kind, pos, button, Qt::NoModifier});
    }

    LayerPopup popup_;
    Handlers handlers_;
};

}  // namespace

LayerDock::LayerDock(WaylandDisplay& display, QObject* parent) : QObject(parent), display_(display), bar_(display) {
    connect(&bar_, &LayerBar::configured, this, &LayerDock::Configured);
    connect(&bar_, &LayerBar::pointerEntered, this, [this](QPointF p) {
        // With hover keyboard on, entering asks for the keyboard before the handlers hear of the
        // pointer.
        if (keyboardWhileHovered_) bar_.SetKeyboard(BarKeyboard::Always);
        Pointer(DockPointer::Kind::Enter, p);
    });
    connect(&bar_, &LayerBar::pointerMoved, this, [this](QPointF p) { Pointer(DockPointer::Kind::Move, p); });
    connect(&bar_, &LayerBar::pointerLeft, this, [this] {
        // The keyboard goes back to the window that had it.
        if (keyboardWhileHovered_) bar_.SetKeyboard(BarKeyboard::Never);
        Pointer(DockPointer::Kind::Leave, QPointF());
    });
    connect(&bar_, &LayerBar::pointerButton, this, [this](Qt::MouseButton button, bool pressed, QPointF p) {
        Pointer(pressed ? DockPointer::Kind::Press : DockPointer::Kind::Release, p, button);
    });
    // A lost compositor connection is passed on to the handler with its reason.
    connect(&display_, &WaylandDisplay::lost, this, [this](const QString& reason) {
        if (handlers_.Lost) handlers_.Lost(reason);
    });
}

LayerDock::~LayerDock() {
    // Pictures can outlive the dock; once detached they stop calling into it.
    for (LayerPicture* picture : pictures_) picture->Detach();
}

void LayerDock::Place(const DockPlace& place) {
    LayerBarPlace bar;
    bar.Edge = BarEdgeOf(place.Edge);
    bar.Output = place.Output;
    bar.Thickness = place.Thickness;
    bar.Reserve = place.Reserve;
    // Placing asks for no keyboard; hovering, with SetKeyboardWhileHovered on, asks for it through
    // SetKeyboard.
    bar.Keyboard = BarKeyboard::Never;
    bar_.Dock(bar);
}

void LayerDock::Release() {
    bar_.Undock();
    // Sends the undock requests to the compositor at once.
    display_.Flush();
}

DockGeometry LayerDock::Geometry() const {
    DockGeometry g;
    // Before the first configure, every field keeps its default.
    if (!bar_.Configured()) return g;
    g.Logical = QRect(QPoint(0, 0), bar_.LogicalSize());
    g.Device = PixelRect{0, 0, bar_.DeviceSize().width(), bar_.DeviceSize().height()};
    g.Area = g.Logical;
    // Area is the whole output when its logical size is known, and just the bar otherwise.
    if (const WaylandOutput* output = display_.FindOutput(bar_.OutputName()); output && !output->LogicalSize.isEmpty())
        g.Area = QRect(QPoint(0, 0), output->LogicalSize);
    g.Scale = bar_.Scale();
    g.Output = bar_.OutputName();
    return g;
}

std::unique_ptr<PictureWindow> LayerDock::CreatePictureWindow() {
    auto picture = std::make_unique<LayerPicture>(this);
    // The dock keeps only a raw pointer; the picture's destructor removes it.
    pictures_.push_back(picture.get());
    return picture;
}

void LayerDock::SetKeyboardWhileHovered(bool wanted) {
    keyboardWhileHovered_ = wanted;
    // Applied at once: if the pointer is already inside, the keyboard is asked for now rather than
    // at the next enter.
    bar_.SetKeyboard(wanted && bar_.PointerInside() ? BarKeyboard::Always : BarKeyboard::Never);
}

Qt::KeyboardModifiers LayerDock::Modifiers() const {
    const WaylandSeat* seat = display_.Seat();
    return seat ? seat->Modifiers() : Qt::NoModifier;
}

std::unique_ptr<DockPopup> LayerDock::CreatePopup(DockPopup* parent) {
    // Every popup of this dock is one of ours.
    return std::make_unique<LayerDockPopup>(display_, bar_, static_cast<LayerDockPopup*>(parent));
}

void LayerDock::Configured() {
    // The bar lays itself out at its new size first; what it puts then goes
    // into the new buffers together with every picture it already had.
    if (handlers_.Placing) handlers_.Placing(Geometry());
    // Pictures are put in creation order, so later ones land on top.
    for (const LayerPicture* picture : pictures_)
        if (picture->Showing()) Put(*picture);
    if (handlers_.Placed) handlers_.Placed();
}

void LayerDock::Put(const LayerPicture& picture) {
    // Nothing is put before the bar has buffers; Configured puts every showing picture once they
    // exist.
    if (!bar_.Configured()) return;
    const qreal scale = bar_.Scale();
    const QImage image = picture.Image(scale);
    bar_.Put(image, image.rect(), picture.Target(scale));
    // The pictures above it (the gauges on the skin) go over it again.
    const QRect rect = picture.Rect(scale);
    // Only pictures after this one in pictures_ lie above it; a picture missing from the list puts
    // only itself.
    auto above = std::find(pictures_.begin(), pictures_.end(), &picture);
    if (above == pictures_.end()) return;
    for (++above; above != pictures_.end(); ++above) {
        const LayerPicture& other = **above;
        // Hidden pictures, pictures whose image does not fit their place, and pictures that do not
        // overlap are skipped; the rest are put whole, not just the overlapping part.
        if (!other.Showing() || !other.Rect(scale).intersects(rect)) continue;
        const QImage top = other.Image(scale);
        bar_.Put(top, top.rect(), other.Target(scale));
    }
}

void LayerDock::Forget(LayerPicture* picture) {
    // Erase-remove drops every entry for picture.
    pictures_.erase(std::remove(pictures_.begin(), pictures_.end(), picture), pictures_.end());
}

void LayerDock::Pointer(DockPointer::Kind kind, QPointF pos, Qt::MouseButton button) {
    // Every bar pointer event carries the seat's current modifiers, or NoModifier when there is no
    // seat.
    if (handlers_.Pointer) handlers_.Pointer(DockPointer{kind, pos, button, Modifiers()});
}
