/*
 * Puts a rectangle of a QImage on an X window with one PutImage request, and only when the window
 * already stores pixels the way QImage's 32-bit formats do, so no pixel is converted. Takes checks
 * a window's depth and visual against the server's pixmap formats and byte order, and caches that
 * answer and a graphics context for the last window it was asked about. Put clips the rectangle,
 * checks it against the request size limit, packs its rows when they are not contiguous, and
 * queues the request. Flush writes the queue out, either when the event loop is about to block or
 * at once when there is no loop.
 */
#include "platform/x11/WindowImage.h"

#include <QAbstractEventDispatcher>
#include <QSysInfo>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kBytesPerPixel = 4;

// Whether a window of this depth and visual shows 0xAARRGGBB words, least
// significant byte first, exactly as QImage holds them on this machine.
bool SameLayout(const xcb_setup_t* setup, uint8_t depth, xcb_visualid_t visual) {
    // Only these depths can hold one 32-bit 0xAARRGGBB word per pixel.
    if (depth != 24 && depth != 32) return false;
    // Both the machine and the server must put the least significant byte first, or the bytes in
    // each word would come out swapped.
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    bool wordPerPixel = false;
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f))
        if (f.data->depth == depth) wordPerPixel = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    if (!wordPerPixel) return false;
    for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(setup); s.rem > 0; xcb_screen_next(&s)) {
        for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s.data); d.rem > 0; xcb_depth_next(&d)) {
            if (d.data->depth != depth) continue;
            for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
                if (v.data->visual_id != visual) continue;
                // TrueColor with red, green and blue in bytes 2, 1 and 0 of the word is QImage's
                // RGB32 layout.
                return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000u &&
                       v.data->green_mask == 0x00FF00u && v.data->blue_mask == 0x0000FFu;
            }
        }
    }
    return false;
}

}  // namespace

// Without a Qt event dispatcher beforeSleep_ stays invalid, and Put then flushes after every
// image.
WindowImage::WindowImage(xcb_connection_t* c) : c_(c) {
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance())
        beforeSleep_ = QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, [this] { Flush(); });
}

WindowImage::~WindowImage() {
    // Disconnected first because the lambda captures this.
    QObject::disconnect(beforeSleep_);
    // Nothing is sent on a connection that has already failed.
    if (xcb_connection_has_error(c_)) return;
    if (gc_ != XCB_NONE) xcb_free_gc(c_, gc_);
    Flush();
}

void WindowImage::Flush() {
    if (!unsent_) return;
    unsent_ = false;
    xcb_flush(c_);
}

bool WindowImage::Takes(xcb_window_t window) {
    // Switching to another window frees the old graphics context; window_ is set before the server
    // is asked, so a window whose query fails stays cached as refused.
    if (window == window_) return takes_;
    if (gc_ != XCB_NONE) xcb_free_gc(c_, gc_);
    gc_ = XCB_NONE;
    window_ = window;
    takes_ = false;
    // Both requests go out before either reply is awaited, which costs one round trip.
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(c_, window);
    const xcb_get_window_attributes_cookie_t attributesAsked = xcb_get_window_attributes(c_, window);
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c_, geometryAsked, &error);
    std::free(error);
    error = nullptr;
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(c_, attributesAsked, &error);
    std::free(error);
    if (geometry && attributes) {
        depth_ = geometry->depth;
        takes_ = SameLayout(xcb_get_setup(c_), depth_, attributes->visual);
    }
    std::free(geometry);
    std::free(attributes);
    if (takes_) {
        gc_ = xcb_generate_id(c_);
        xcb_create_gc(c_, gc_, window, 0, nullptr);
    }
    return takes_;
}

bool WindowImage::Put(xcb_window_t window, const QImage& image, const QRect& source, const QPoint& target) {
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) return false;
    // Clipping to the image: a source of (-5, 0, 20x10) on a 10x10 image gives (0, 0, 10x10).
    const QRect rect = source & image.rect();
    if (rect.isEmpty()) return true;
    if (!Takes(window)) return false;
    // Shifts target by what clipping cut off the top left: with source.left -5 and rect.left 0,
    // the image lands 5 pixels right of target.
    const QPoint at = target + (rect.topLeft() - source.topLeft());
    const auto rowBytes = static_cast<size_t>(rect.width()) * kBytesPerPixel;
    const size_t bytes = rowBytes * static_cast<size_t>(rect.height());
    // The maximum request length counts 4-byte units; header and pixel data must fit in one
    // request.
    const size_t largest = static_cast<size_t>(xcb_get_maximum_request_length(c_)) * 4;
    if (bytes + sizeof(xcb_put_image_request_t) > largest) return false;

    // Points straight into the image; this is valid only when its rows lie back to back.
    const uint8_t* data = image.constScanLine(rect.y()) + static_cast<size_t>(rect.x()) * kBytesPerPixel;
    // When rows have gaps between them, they are copied one after another into rows_, which is
    // kept and reused between calls.
    if (static_cast<size_t>(image.bytesPerLine()) != rowBytes) {
        rows_.resize(bytes);
        for (int y = 0; y < rect.height(); ++y)
            std::memcpy(rows_.data() + static_cast<size_t>(y) * rowBytes,
                        image.constScanLine(rect.y() + y) + static_cast<size_t>(rect.x()) * kBytesPerPixel, rowBytes);
        data = rows_.data();
    }
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc_, static_cast<uint16_t>(rect.width()),
                  static_cast<uint16_t>(rect.height()), static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()), 0,
                  depth_, static_cast<uint32_t>(bytes), data);
    // Without a loop to wait for, the image goes out at once.
    unsent_ = true;
    if (!beforeSleep_) Flush();
    return true;
}
