/*
 * Puts QImage pixels into child windows of a toolkit window, drawn with PutImage on the toolkit's
 * own xcb connection. PictureWindows owns a Shared block holding the connection, an id-to-Window
 * map, the server's request limit and the pending-flush state; each Window holds a weak pointer to
 * it, plus its id, graphics context and last picture. Create checks the parent's pixel layout
 * before making a child. Show stores the picture and puts it, and nativeEventFilter routes each
 * Expose of a known id to that Window's Put. Requests only mark the buffer unsent, and Flush
 * writes them.
 */
#include "platform/x11/PictureWindows.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QImage>
#include <QRect>
#include <QSysInfo>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// Both accepted QImage formats use one 32-bit word per pixel.
constexpr size_t kBytesPerPixel = 4;

// Whether a window of this depth and visual shows 0xAARRGGBB words, least
// significant byte first, exactly as QImage holds them on this machine.
bool SameLayout(const xcb_setup_t* setup, uint8_t depth, xcb_visualid_t visual) {
    // Depth 24 passes as well as 32, because with 32 bits per pixel a 24-bit window still takes
    // whole words, its top byte unused.
    if (depth != 24 && depth != 32) return false;
    // QImage words are in host order, so the host and the server must both be little-endian for
    // the bytes to match.
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    bool wordPerPixel = false;
    // The last pixmap format listed for this depth decides. With 32 bits per pixel and 32-bit
    // scanline padding, each row is exactly width × 4 bytes, as Put sends it.
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f))
        if (f.data->depth == depth) wordPerPixel = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    if (!wordPerPixel) return false;
    // The visual is looked for at this depth on every screen; an id found nowhere fails the check.
    for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(setup); s.rem > 0; xcb_screen_next(&s)) {
        for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s.data); d.rem > 0; xcb_depth_next(&d)) {
            if (d.data->depth != depth) continue;
            for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
                if (v.data->visual_id != visual) continue;
                // These masks put red in the third byte, green in the second and blue in the
                // first, as in QImage's 0xAARRGGBB words.
                return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000u &&
                       v.data->green_mask == 0x00FF00u && v.data->blue_mask == 0x0000FFu;
            }
        }
    }
    return false;
}

}  // namespace

struct PictureWindows::Shared {
    xcb_connection_t* c = nullptr;
    std::unordered_map<xcb_window_t, Window*> windows;
    size_t largestRequest = 0;  // bytes
    std::vector<uint8_t> rows;  // a rectangle narrower than its image, row after row
    // Set by each request made through these windows and cleared by Flush, so a loop that wakes
    // with nothing queued writes nothing.
    bool unsent = false;
    // Connected in the constructor and disconnected in the destructor before Shared goes away,
    // since its slot holds a raw pointer to Shared.
    QMetaObject::Connection beforeSleep;

    // A request went into the connection's buffer. Without a loop to wait
    // for, it goes out at once.
    void Sent() {
        unsent = true;
        if (!beforeSleep) Flush();
    }

    void Flush() {
        if (!unsent) return;
        unsent = false;
        xcb_flush(c);
    }

    // The pixels of area of image, at the same place of window: as few
    // requests as the server's largest request allows.
    void Put(xcb_window_t window, xcb_gcontext_t gc, uint8_t depth, const QImage& image, const QRect& area) {
        // The area is clipped to the image first, so an Expose larger than the picture puts only
        // what the picture has.
        const QRect rect = area & image.rect();
        if (rect.isEmpty()) return;
        const size_t rowBytes = static_cast<size_t>(rect.width()) * kBytesPerPixel;
        // For example, with a largest request of 262140 bytes and a rectangle 100 pixels wide,
        // rowBytes is 400, room is 262140 − 24 = 262116 and band is 655 rows, so 1000 rows go out
        // as 655 and then 345. A row too long to fit leaves room at one row, so each request
        // carries one row.
        const size_t room = largestRequest > sizeof(xcb_put_image_request_t) + rowBytes
                                ? largestRequest - sizeof(xcb_put_image_request_t)
                                : rowBytes;
        const int band = static_cast<int>(std::max<size_t>(1, room / rowBytes));
        // When the area starts at column 0 and spans all the bytes of the image's lines, its rows
        // lie back to back in the image and are sent from there; otherwise each band is first
        // copied into rows.
        const bool whole = rect.x() == 0 && static_cast<size_t>(image.bytesPerLine()) == rowBytes;
        for (int y = rect.top(); y <= rect.bottom(); y += band) {
            const int height = std::min(band, rect.bottom() + 1 - y);
            const size_t bytes = rowBytes * static_cast<size_t>(height);
            const uint8_t* data = image.constScanLine(y);
            if (!whole) {
                rows.resize(bytes);
                for (int r = 0; r < height; ++r)
                    std::memcpy(rows.data() + static_cast<size_t>(r) * rowBytes,
                                image.constScanLine(y + r) + static_cast<size_t>(rect.x()) * kBytesPerPixel, rowBytes);
                data = rows.data();
            }
            // Window coordinates equal image coordinates, so the picture sits at the window's
            // origin; left_pad is 0, as Z-pixmap format needs.
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<uint16_t>(rect.width()),
                          static_cast<uint16_t>(height), static_cast<int16_t>(rect.x()), static_cast<int16_t>(y), 0,
                          depth, static_cast<uint32_t>(bytes), data);
        }
        // One Sent covers all the bands.
        Sent();
    }
};

class PictureWindows::Window : public PictureWindow {
public:
    // A graphics context of its own: the server prepares one anew whenever
    // it is used on another window.
    Window(const std::shared_ptr<PictureWindows::Shared>& shared, xcb_window_t id, uint8_t depth)
        : shared_(shared), id_(id), gc_(xcb_generate_id(shared->c)), depth_(depth) {
        // With graphics exposures off, the server sends no GraphicsExpose or NoExpose events for
        // this context.
        const uint32_t noExposures = 0;
        xcb_create_gc(shared->c, gc_, id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        // The map entry is how nativeEventFilter finds this object, and the destructor removes it.
        shared->windows[id] = this;
    }

    // Sends nothing once Shared is gone or the connection has failed.
    ~Window() override {
        const std::shared_ptr<PictureWindows::Shared> shared = shared_.lock();
        if (!shared || xcb_connection_has_error(shared->c)) return;
        shared->windows.erase(id_);
        xcb_free_gc(shared->c, gc_);
        // The parent may have taken the window with it already.
        xcb_discard_reply(shared->c, xcb_destroy_window_checked(shared->c, id_).sequence);
        shared->Sent();
    }

    void SetGeometry(const PixelRect& place) override {
        // Geometry that has not changed sends nothing; place_ is recorded even when Shared is
        // gone.
        if (place == place_) return;
        place_ = place;
        const std::shared_ptr<PictureWindows::Shared> shared = shared_.lock();
        if (!shared) return;
        // X rejects windows of zero width or height, so Left = Right = 10 still gives a window 1
        // pixel wide.
        const uint32_t values[] = {static_cast<uint32_t>(place.Left), static_cast<uint32_t>(place.Top),
                                   static_cast<uint32_t>(std::max(place.Right - place.Left, 1)),
                                   static_cast<uint32_t>(std::max(place.Bottom - place.Top, 1))};
        xcb_configure_window(
            shared->c, id_,
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        shared->Sent();
    }

    void SetVisible(bool visible) override {
        if (visible == visible_) return;
        visible_ = visible;
        const std::shared_ptr<PictureWindows::Shared> shared = shared_.lock();
        if (!shared) return;
        // Mapping makes the server send an Expose, and that Expose puts the stored picture,
        // because Put does nothing while the window is hidden.
        if (visible)
            xcb_map_window(shared->c, id_);
        else
            xcb_unmap_window(shared->c, id_);
        shared->Sent();
    }

    void Show(const QImage& picture) override {
        // Both formats kept as they are hold 0xAARRGGBB words, the layout SameLayout checked;
        // other formats are converted to RGB32. The stored copy serves later exposes.
        picture_ = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32_Premultiplied
                       ? picture
                       : picture.convertToFormat(QImage::Format_RGB32);
        Put(picture_.rect());
    }

    void Put(const QRect& area) {
        const std::shared_ptr<PictureWindows::Shared> shared = shared_.lock();
        // While the window is hidden only the stored picture changes; the Expose that follows
        // mapping puts it.
        if (shared && visible_) shared->Put(id_, gc_, depth_, picture_, area);
    }

private:
    std::weak_ptr<PictureWindows::Shared> shared_;
    xcb_window_t id_;
    xcb_gcontext_t gc_;
    uint8_t depth_;
    PixelRect place_;
    bool visible_ = false;
    QImage picture_;
};

PictureWindows::PictureWindows(xcb_connection_t* c) : shared_(std::make_shared<Shared>()) {
    shared_->c = c;
    // The server states its limit in 4-byte units.
    shared_->largestRequest = static_cast<size_t>(xcb_get_maximum_request_length(c)) * 4;
    // Without an event dispatcher, beforeSleep stays empty and Sent flushes each request at once.
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) {
        Shared* shared = shared_.get();
        shared_->beforeSleep =
            QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, [shared] { shared->Flush(); });
    }
    // The filter is the path by which Expose events of these windows, which Qt does not know,
    // reach Put.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

PictureWindows::~PictureWindows() {
    // Disconnected first because the slot holds a raw pointer to Shared, which this object alone
    // owns.
    QObject::disconnect(shared_->beforeSleep);
    if (!xcb_connection_has_error(shared_->c)) shared_->Flush();
}

void PictureWindows::Flush() { shared_->Flush(); }

std::unique_ptr<PictureWindow> PictureWindows::Create(xcb_window_t parent) {
    xcb_connection_t* c = shared_->c;
    if (parent == XCB_WINDOW_NONE || xcb_connection_has_error(c)) return nullptr;
    // Both requests are sent before either reply is awaited, so the checks cost one round trip.
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(c, parent);
    const xcb_get_window_attributes_cookie_t attributesAsked = xcb_get_window_attributes(c, parent);
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, geometryAsked, &error);
    std::free(error);
    error = nullptr;
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(c, attributesAsked, &error);
    std::free(error);
    // A missing geometry reply gives depth 0, and takes is false then anyway.
    const uint8_t depth = geometry ? geometry->depth : 0;
    const bool takes = geometry && attributes && SameLayout(xcb_get_setup(c), depth, attributes->visual);
    std::free(geometry);
    std::free(attributes);
    if (!takes) return nullptr;

    // The parent's depth and visual; no background, so nothing is painted
    // over the picture before it is put back on an expose.
    const xcb_window_t id = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_EXPOSURE;
    // The child starts at 0,0, is 1×1 with no border, and takes the parent's depth and visual;
    // SetGeometry gives it its real place. Only exposures are selected.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, parent, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    shared_->Sent();
    return std::make_unique<Window>(shared_, id, depth);
}

bool PictureWindows::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent with SendEvent; masking it off lets synthetic Exposes be
    // handled too.
    if ((event->response_type & 0x7F) != XCB_EXPOSE) return false;
    const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
    const auto found = shared_->windows.find(expose->window);
    // Exposes of other windows are left to Qt.
    if (found == shared_->windows.end()) return false;
    found->second->Put(QRect(expose->x, expose->y, expose->width, expose->height));
    // Returning true keeps Qt from handling an event for a window it does not know.
    return true;
}
