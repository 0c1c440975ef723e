#pragma once
// Pixels put straight on a window with one PutImage request. What a window can
// take (its depth and visual, the server's pixel layout) is asked once; an
// image the window cannot take as it is, is refused and nothing is sent.
// Images put while the event loop runs wait in the connection's buffer until
// the loop is about to sleep, and go out together in one write.

#include <xcb/xcb.h>

#include <QImage>
#include <QMetaObject>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <vector>

class WindowImage {
public:
    explicit WindowImage(xcb_connection_t* c);
    ~WindowImage();
    WindowImage(const WindowImage&) = delete;
    WindowImage& operator=(const WindowImage&) = delete;

    // Puts source, a rectangle of image, on window with its top-left corner
    // at target; what lies outside image is left out. False when image is not 32-bit RGB in the window's own layout,
    // or too big for one request.
    bool Put(xcb_window_t window, const QImage& image, const QRect& source, const QPoint& target);
    // Sends what Put left in the connection's buffer.
    void Flush();

private:
    // Whether window takes our pixels as they are; asks the server on a new window.
    bool Takes(xcb_window_t window);

    xcb_connection_t* c_;
    xcb_window_t window_ = XCB_WINDOW_NONE;  // what the fields below describe
    bool takes_ = false;
    uint8_t depth_ = 0;
    xcb_gcontext_t gc_ = XCB_NONE;
    std::vector<uint8_t> rows_;  // a rectangle narrower than its image, row after row
    bool unsent_ = false;
    QMetaObject::Connection beforeSleep_;
};
