/*
 * Shows the bar on a Wayland output as a wlr layer-shell surface drawn from two shared-memory
 * buffers. Dock and Place create the surface once the display is ready. The compositor's configure
 * gives the logical size, and Resize makes buffers for the device size and sets the scale. Put
 * queues image pieces that Flush copies into a free buffer, damages and commits, one frame at a
 * time, gated by the frame callback. Each buffer keeps a Stale region of what frames it missed
 * changed, brought up to date from the front buffer before reuse. Destroy tears it all down and
 * resets the state.
 */
#include "platform/wayland/LayerBar.h"

#include <wayland-client.h>

#include <QRegion>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/wayland/LayerShellGlue.h"
#include "platform/wayland/ShmBuffer.h"
#include "platform/wayland/WaylandDisplay.h"
#include "viewporter-client-protocol.h"

namespace {

// The listener data is the LayerBar passed as the last argument of each add_listener call.
LayerBar& BarOf(void* data) { return *static_cast<LayerBar*>(data); }

// The bar is anchored to its edge and both neighbouring edges, so it stretches along its edge;
// Right, and any value outside the switch, falls to the last return.
uint32_t AnchorsOf(BarEdge edge) {
    constexpr uint32_t top = ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP;
    constexpr uint32_t bottom = ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM;
    constexpr uint32_t left = ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT;
    constexpr uint32_t right = ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;
    switch (edge) {
        case BarEdge::Top:
            return top | left | right;
        case BarEdge::Bottom:
            return bottom | left | right;
        case BarEdge::Left:
            return left | top | bottom;
        case BarEdge::Right:
            break;
    }
    return right | top | bottom;
}

// Never, and any value outside the switch, gives no keyboard focus at all.
uint32_t InteractivityOf(BarKeyboard keyboard, uint32_t version) {
    switch (keyboard) {
        case BarKeyboard::Always:
            return ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE;
        case BarKeyboard::OnClick:
            // Before version 4 the choice is all or nothing.
            return version >= ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND_SINCE_VERSION
                       ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND
                       : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE;
        case BarKeyboard::Never:
            break;
    }
    return ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE;
}

bool Across(BarEdge edge) { return edge == BarEdge::Top || edge == BarEdge::Bottom; }

// Copies source of image to at in buffer, clipped to both, as raw rows.
QRect CopyPixels(QImage& buffer, const QPoint& at, const QImage& image, const QRect& source) {
    // from is source clipped to the image; to is placed at at, shifted by however far that
    // clipping moved from's corner.
    QRect from = source & image.rect();
    QRect to(at + (from.topLeft() - source.topLeft()), from.size());
    to &= buffer.rect();
    if (to.isEmpty()) return {};
    // Where the buffer clipped the left or top of to, from moves by the same amount. Example: at
    // (-5,0), source (0,0,20,10) in a large image: to becomes (0,0,15,10) and from (5,0,15,10).
    from = QRect(from.topLeft() + (to.topLeft() - (at + (from.topLeft() - source.topLeft()))), to.size());
    const QImage* pixels = &image;
    QImage converted;
    // Images not 32 bits deep are converted, only the from part, to RGB32, whose copy starts at
    // (0,0); 32-bit rows are copied raw, four bytes a pixel, with no conversion.
    if (image.depth() != 32) {
        converted = image.copy(from).convertToFormat(QImage::Format_RGB32);
        pixels = &converted;
        from.moveTopLeft(QPoint(0, 0));
    }
    const size_t rowBytes = static_cast<size_t>(to.width()) * 4;
    for (int y = 0; y < to.height(); ++y)
        std::memcpy(buffer.scanLine(to.y() + y) + to.x() * 4, pixels->constScanLine(from.y() + y) + from.x() * 4,
                    rowBytes);
    return to;
}

}  // namespace

// Static trampolines from the C listener callbacks to LayerBar members; the constexpr listener
// tables are shared by every bar.
struct LayerBarEvents {
    static void Configure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width, uint32_t height) {
        BarOf(data).Configure(serial, width, height);
    }
    static void Closed(void* data, zwlr_layer_surface_v1*) { BarOf(data).Closed(); }
    static void Frame(void* data, wl_callback*, uint32_t) { BarOf(data).FrameDone(); }
    static void PreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
        BarOf(data).PreferredScale(scale);
    }

    static constexpr zwlr_layer_surface_v1_listener layer = {Configure, Closed};
    static constexpr wl_callback_listener frame = {Frame};
    static constexpr wp_fractional_scale_v1_listener fraction = {PreferredScale};
};

LayerBar::LayerBar(WaylandDisplay& display, QObject* parent) : QObject(parent), display_(display) {
    connect(&display_, &WaylandDisplay::ready, this, &LayerBar::Place);
    connect(&display_, &WaylandDisplay::outputsChanged, this, &LayerBar::OutputsChanged);
}

LayerBar::~LayerBar() { Destroy(); }

// The old surface always goes first, so a new edge, thickness or output takes effect on a fresh
// surface; Place may do nothing until the display is ready.
void LayerBar::Dock(const LayerBarPlace& place) {
    Destroy();
    place_ = place;
    docked_ = true;
    Place();
}

void LayerBar::Undock() {
    docked_ = false;
    Destroy();
}

// place_ keeps the choice for surfaces made later; a live surface gets it at this commit.
void LayerBar::SetKeyboard(BarKeyboard keyboard) {
    place_.Keyboard = keyboard;
    if (!layer_) return;
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layer_, InteractivityOf(keyboard, zwlr_layer_surface_v1_get_version(layer_)));
    wl_surface_commit(surface_);
}

// scale120_ is in 120ths: 180 gives 1.5. Without it the output's integer scale is used.
qreal LayerBar::Scale() const { return scale120_ ? scale120_ / 120.0 : outputScale_; }

void LayerBar::Place() {
    if (!docked_ || surface_ || !display_.Ready() || display_.Lost()) return;
    if (!display_.LayerShell() || !display_.Compositor() || !display_.Shm()) return;
    const WaylandOutput* output = display_.FindOutput(place_.Output);
    // An output that cannot be found falls back to the first one listed.
    if (!output && !display_.Outputs().empty()) output = display_.Outputs().front().get();
    if (!output) return;  // no output at all: the next one to come gets the bar

    outputGlobal_ = output->Global;
    outputName_ = output->Name;
    outputScale_ = output->Scale;
    surface_ = wl_compositor_create_surface(display_.Compositor());
    if (WaylandSeat* seat = display_.Seat()) seat->SetSink(surface_, this);
    // The fractional scale is taken only together with a viewport, which maps the larger buffer
    // onto the logical size.
    if (display_.FractionalScale() && display_.Viewporter()) {
        fraction_ = wp_fractional_scale_manager_v1_get_fractional_scale(display_.FractionalScale(), surface_);
        wp_fractional_scale_v1_add_listener(fraction_, &LayerBarEvents::fraction, this);
        viewport_ = wp_viewporter_get_viewport(display_.Viewporter(), surface_);
    }
    layer_ = zwlr_layer_shell_v1_get_layer_surface(display_.LayerShell(), surface_, output->Output,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_TOP, "kova");
    zwlr_layer_surface_v1_add_listener(layer_, &LayerBarEvents::layer, this);
    const auto thickness = static_cast<uint32_t>(std::max(1, place_.Thickness));
    if (Across(place_.Edge))
        zwlr_layer_surface_v1_set_size(layer_, 0, thickness);
    else
        zwlr_layer_surface_v1_set_size(layer_, thickness, 0);
    zwlr_layer_surface_v1_set_anchor(layer_, AnchorsOf(place_.Edge));
    // With Reserve the bar keeps a zone of its thickness for itself; 0 lets other surfaces lie
    // under it.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, place_.Reserve ? static_cast<int32_t>(thickness) : 0);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layer_, InteractivityOf(place_.Keyboard, zwlr_layer_surface_v1_get_version(layer_)));
    // The first commit carries no buffer: the compositor answers with a size.
    wl_surface_commit(surface_);
}

void LayerBar::OutputsChanged() {
    if (!docked_) return;
    const WaylandOutput* wanted = display_.FindOutput(place_.Output);
    const WaylandOutput* current = nullptr;
    for (const auto& output : display_.Outputs())
        if (output->Global == outputGlobal_) current = output.get();
    // The surface stays while its output exists and either the wanted output is absent or is that
    // output; anything else rebuilds it.
    if (surface_ && current && (!wanted || wanted == current)) {
        // Still where it belongs; the output's scale may have changed.
        if (current->Scale != outputScale_ && !scale120_) {
            outputScale_ = current->Scale;
            Resize();
        }
        return;
    }
    Destroy();
    Place();
}

void LayerBar::Destroy() {
    // The seat is detached from this surface first, and protocol objects go child first (frame
    // callback, fractional scale, viewport, layer surface) before the wl_surface; every field is
    // reset so Place starts from nothing.
    if (WaylandSeat* seat = display_.Seat(); seat && surface_) seat->SetSink(surface_, nullptr);
    if (frame_) wl_callback_destroy(frame_);
    if (fraction_) wp_fractional_scale_v1_destroy(fraction_);
    if (viewport_) wp_viewport_destroy(viewport_);
    if (layer_) zwlr_layer_surface_v1_destroy(layer_);
    if (surface_) wl_surface_destroy(surface_);
    frame_ = nullptr;
    fraction_ = nullptr;
    viewport_ = nullptr;
    layer_ = nullptr;
    surface_ = nullptr;
    for (auto& buffer : buffers_) buffer.reset();
    clearBuffer_.reset();
    inside_ = false;
    front_ = nullptr;
    pending_.clear();
    configured_ = false;
    scale120_ = 0;
    shownScale_ = 0;
    outputGlobal_ = 0;
    outputName_.clear();
    logical_ = device_ = QSize();
}

void LayerBar::Configure(uint32_t serial, uint32_t width, uint32_t height) {
    // Acknowledged before anything else. Example: a top bar of thickness 30 configured (1920, 0)
    // gets logical 1920x30.
    zwlr_layer_surface_v1_ack_configure(layer_, serial);
    const auto thickness = static_cast<int>(std::max(1, place_.Thickness));
    // A size left to the client is the one asked for.
    logical_ = QSize(width ? static_cast<int>(width) : thickness, height ? static_cast<int>(height) : thickness);
    Resize();
}

void LayerBar::PreferredScale(uint32_t scale120) {
    if (scale120 == scale120_) return;
    scale120_ = scale120;
    // Resize waits until a configure has given a logical size.
    if (!logical_.isEmpty()) Resize();
}

void LayerBar::Resize() {
    const qreal scale = Scale();
    // Example: logical 1920x30 at scale120 180 gives 2880x45 (rounded); at integer output scale 2,
    // 3840x60.
    const QSize device = scale120_ ? QSize(static_cast<int>(std::lround(logical_.width() * scale)),
                                           static_cast<int>(std::lround(logical_.height() * scale)))
                                   : logical_ * outputScale_;
    // A configure that changes nothing (the compositor rearranging the
    // output) keeps the buffers and what they show.
    if (configured_ && device == device_ && scale == shownScale_) return;
    shownScale_ = scale;
    // Buffers are made again only for a new device size or when there are none; a scale change at
    // the same device size keeps them.
    if (device != device_ || !buffers_[0]) {
        device_ = device;
        // Both buffers are made once for each size, never for a frame.
        for (auto& buffer : buffers_) {
            buffer = std::make_unique<ShmBuffer>(display_.Shm(), device_, [this] { Flush(); });
            // A failed allocation takes the bar down and emits closed; nothing here tries again.
            if (!buffer->Valid()) {
                qWarning("kova: no shared memory for a bar of %dx%d pixels", device_.width(), device_.height());
                Destroy();
                emit closed();
                return;
            }
        }
        // With no front buffer there is nothing to bring stale regions up to date from; the full
        // damage below sends the buffer whole.
        front_ = nullptr;
    }
    if (viewport_) wp_viewport_set_destination(viewport_, logical_.width(), logical_.height());
    // A fractional scale is the viewport's to apply, not the buffer's.
    if (display_.CompositorVersion() >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION)
        wl_surface_set_buffer_scale(surface_, scale120_ ? 1 : outputScale_);
    configured_ = true;
    fullDamage_ = true;
    // Queued pieces are dropped; pieces put by receivers of configured go into the Flush below,
    // after the clear buffer when clear_ is set.
    pending_.clear();
    emit configured();
    if (clear_) CommitClear();
    Flush();
}

void LayerBar::Closed() {
    // The compositor took the bar away, usually with its output: it goes
    // back up once the outputs tell where.
    const uint32_t was = outputGlobal_;
    Destroy();
    emit closed();
    bool outputThere = false;
    for (const auto& output : display_.Outputs()) outputThere |= output->Global == was;
    if (!outputThere) QTimer::singleShot(0, this, &LayerBar::Place);
}

void LayerBar::Put(const QImage& image, const QRect& source, const QPoint& target) {
    // What was put later lies above: a piece put again moves to the top.
    const bool first = pending_.empty();
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [&](const Piece& piece) {
                                      // A piece at the same target with the same source size
                                      // replaces the older one: a 40x20 clock put at (100,0) twice
                                      // is copied once.
                                      return piece.target == target && piece.source.size() == source.size();
                                  }),
                   pending_.end());
    pending_.push_back(Piece{image, source, target});
    // Everything put in one turn of the event loop goes in one frame.
    if (first) QTimer::singleShot(0, this, &LayerBar::Flush);
}

ShmBuffer* LayerBar::FreeBuffer() {
    // The last frame's buffer needs nothing brought up to date, if it is free.
    if (front_ && !front_->Busy()) return front_;
    for (auto& buffer : buffers_)
        if (buffer && !buffer->Busy()) return buffer.get();
    return nullptr;
}

void LayerBar::SetClear(bool clear) {
    if (clear == clear_) return;
    clear_ = clear;
    // While clear, Flush does nothing and the translucent buffer stays shown.
    if (!configured_ || display_.Lost()) return;
    if (clear) {
        CommitClear();
    } else {
        // The last frame's buffer, brought up to date, shows again whole.
        fullDamage_ = true;
        Flush();
    }
}

void LayerBar::CommitClear() {
    // The clear buffer is made again only when the device size changed; it has no release
    // callback, and an invalid one shows nothing.
    if (!clearBuffer_ || clearBuffer_->Size() != device_)
        clearBuffer_ = std::make_unique<ShmBuffer>(display_.Shm(), device_, nullptr, ShmBuffer::Alpha::Translucent);
    if (!clearBuffer_->Valid()) return;
    // Its pixels never change: the compositor may keep reading it.
    wl_surface_attach(surface_, clearBuffer_->Buffer(), 0, 0);
    wl_surface_damage_buffer(surface_, 0, 0, device_.width(), device_.height());
    wl_surface_commit(surface_);
}

void LayerBar::Flush() {
    // Nothing is drawn before a configure, while a frame is outstanding, after the display is lost
    // or while clear.
    if (!configured_ || frame_ || display_.Lost() || clear_) return;
    if (pending_.empty() && !fullDamage_) return;
    ShmBuffer* buffer = FreeBuffer();
    if (!buffer) return;  // its release calls again

    QImage& pixels = buffer->Image();
    if (front_ && buffer != front_) {
        // Regions changed by frames this buffer missed are copied from the front buffer before the
        // new pieces, so the pieces stay on top.
        for (const QRect& rect : buffer->Stale()) CopyPixels(pixels, rect.topLeft(), front_->Image(), rect);
    }
    buffer->Stale() = QRegion();
    QRegion damage;
    for (const Piece& piece : pending_) damage += CopyPixels(pixels, piece.target, piece.image, piece.source);
    pending_.clear();
    if (fullDamage_) damage = QRegion(pixels.rect());
    fullDamage_ = false;
    // The other buffers record this frame's damage as stale for their next use.
    for (auto& other : buffers_)
        if (other.get() != buffer) other->Stale() += damage;

    wl_surface_attach(surface_, buffer->Buffer(), 0, 0);
    for (const QRect& rect : damage) {
        // Damage goes in buffer pixels where the compositor supports it, otherwise in surface
        // coordinates.
        if (display_.CompositorVersion() >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
            wl_surface_damage_buffer(surface_, rect.x(), rect.y(), rect.width(), rect.height());
        } else {
            // Surface coordinates, rounded out to whole logical pixels.
            const qreal s = Scale();
            // Example: scale 1.5, rect x 3 width 4: x = floor(2) = 2, right = ceil(7/1.5) = 5,
            // width 3.
            const int x = static_cast<int>(std::floor(rect.x() / s));
            const int y = static_cast<int>(std::floor(rect.y() / s));
            wl_surface_damage(surface_, x, y, static_cast<int>(std::ceil((rect.x() + rect.width()) / s)) - x,
                              static_cast<int>(std::ceil((rect.y() + rect.height()) / s)) - y);
        }
    }
    // The callback is asked for before the commit so it belongs to this frame; while frame_ is
    // set, Flush returns at once.
    frame_ = wl_surface_frame(surface_);
    wl_callback_add_listener(frame_, &LayerBarEvents::frame, this);
    wl_surface_commit(surface_);
    buffer->SetBusy();
    // This buffer becomes the one FreeBuffer prefers and the source of stale copies.
    front_ = buffer;
    ++frames_;
}

void LayerBar::FrameDone() {
    wl_callback_destroy(frame_);
    frame_ = nullptr;
    // Pieces queued while the compositor was showing the last frame go out now.
    Flush();
}

bool LayerBar::AdoptPopup(xdg_popup* popup) {
    // A popup needs the layer surface as its parent, so there is none without a shown bar.
    if (!layer_) return false;
    zwlr_layer_surface_v1_get_popup(layer_, popup);
    return true;
}

void LayerBar::PointerEnter(QPointF pos) {
    pointer_ = pos;
    inside_ = true;
    emit pointerEntered(pos);
}

void LayerBar::PointerMotion(QPointF pos) {
    pointer_ = pos;
    emit pointerMoved(pos);
}

void LayerBar::PointerLeave() {
    inside_ = false;
    emit pointerLeft();
}

void LayerBar::PointerButton(Qt::MouseButton button, bool pressed, uint32_t serial) {
    // Only presses update lastSerial_; a release keeps the press's serial and reports the last
    // known pointer position.
    if (pressed) lastSerial_ = serial;
    emit pointerButton(button, pressed, pointer_);
}
