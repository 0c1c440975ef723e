#pragma once
// LayerBar: the bar as a layer surface of the compositor's top layer, along
// one edge of an output and across it, reserving its thickness. Its pixels
// are the images the bar draws, put into shared-memory buffers; a frame goes
// out only when something was put, and damages only what was.

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/wayland/WaylandSeat.h"

class ShmBuffer;
class WaylandDisplay;
struct wl_callback;
struct wl_surface;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct xdg_popup;
struct zwlr_layer_surface_v1;

enum class BarEdge { Top, Bottom, Left, Right };

// When the compositor gives the bar the keyboard (and with it the modifiers).
enum class BarKeyboard { Never, OnClick, Always };

struct LayerBarPlace {
    BarEdge Edge = BarEdge::Right;
    QString Output;         // the output's name; empty or unknown: the first output
    int32_t Thickness = 0;  // across the bar, in the output's logical pixels
    bool Reserve = true;    // other windows keep clear of the bar's strip
    BarKeyboard Keyboard = BarKeyboard::Never;
};

class LayerBar : public QObject, private WaylandPointerSink {
    Q_OBJECT
public:
    explicit LayerBar(WaylandDisplay& display, QObject* parent = nullptr);
    ~LayerBar() override;

    // Puts the bar in place and keeps it there: on the named output while
    // there is one, else on the first, following outputs as they come and go.
    void Dock(const LayerBarPlace& place);
    // Off the screen; the strip is given back.
    void Undock();
    // Asks for the keyboard from the next commit on.
    void SetKeyboard(BarKeyboard keyboard);

    // The compositor gave the bar its size, and buffers of it are ready.
    bool Configured() const { return configured_; }
    QString OutputName() const { return outputName_; }
    QSize LogicalSize() const { return logical_; }
    // Device pixels per logical pixel: the output's integer scale, or the
    // preferred fractional one where the compositor offers it.
    qreal Scale() const;
    QSize DeviceSize() const { return device_; }
    int32_t FramesCommitted() const { return frames_; }

    // Shows source of image (device pixels; 32 bits a pixel is cheapest) at
    // target on the bar with the next frame. The image is shared, not
    // copied, until that frame is drawn; a later Put at the same rectangle
    // replaces it.
    void Put(const QImage& image, const QRect& source, const QPoint& target);

    // Shown, or mapped but wholly clear: the surface stays where it is and
    // keeps hearing the pointer. What is put meanwhile shows when it is shown.
    void SetClear(bool clear);
    bool Clear() const { return clear_; }
    // The pointer is on the bar.
    bool PointerInside() const { return inside_; }

    // Makes popup a child of the bar; call before the popup's first commit.
    bool AdoptPopup(xdg_popup* popup);
    uint32_t LastButtonSerial() const { return lastSerial_; }

signals:
    // New buffers of a new size or scale: everything is to be put again.
    void configured();
    // Not shown any more: its output went or the compositor closed it.
    void closed();
    void pointerEntered(QPointF pos);
    void pointerMoved(QPointF pos);
    void pointerLeft();
    void pointerButton(Qt::MouseButton button, bool pressed, QPointF pos);

private:
    struct Piece {
        QImage image;
        QRect source;
        QPoint target;
    };
    friend struct LayerBarEvents;

    void Place();
    void OutputsChanged();
    void Destroy();
    void Configure(uint32_t serial, uint32_t width, uint32_t height);
    void Closed();
    void PreferredScale(uint32_t scale120);
    void Resize();
    void Flush();
    void FrameDone();
    void CommitClear();
    ShmBuffer* FreeBuffer();

    void PointerEnter(QPointF pos) override;
    void PointerMotion(QPointF pos) override;
    void PointerLeave() override;
    void PointerButton(Qt::MouseButton button, bool pressed, uint32_t serial) override;

    WaylandDisplay& display_;
    LayerBarPlace place_;
    bool docked_ = false;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    wp_fractional_scale_v1* fraction_ = nullptr;
    wl_callback* frame_ = nullptr;
    uint32_t outputGlobal_ = 0;
    QString outputName_;
    int32_t outputScale_ = 1;
    uint32_t scale120_ = 0;  // the fractional scale in 120ths; 0 where there is none
    qreal shownScale_ = 0;   // the scale the buffers were made for
    bool configured_ = false;
    bool fullDamage_ = false;
    QSize logical_;
    QSize device_;
    std::array<std::unique_ptr<ShmBuffer>, 2> buffers_;
    std::unique_ptr<ShmBuffer> clearBuffer_;  // shown while clear
    bool clear_ = false;
    bool inside_ = false;
    ShmBuffer* front_ = nullptr;  // the buffer of the last frame
    std::vector<Piece> pending_;
    int32_t frames_ = 0;
    QPointF pointer_;
    uint32_t lastSerial_ = 0;
};
