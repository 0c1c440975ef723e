#pragma once
// Picture windows on X11: child windows that KOVA creates with xcb on the
// toolkit's connection and fills with PutImage. They select only exposes, so
// the pointer's events go on to the toolkit's window beneath; their exposes
// reach the picture through the toolkit's native event filter, ahead of the
// toolkit, which knows nothing of these windows. A window is made only where
// the display shows 32-bit words of QImage's layout as they are.
// Requests made while the event loop runs wait in the connection's buffer
// until the loop is about to sleep, and go out together in one write.

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <memory>

#include "platform/Platform.h"

class PictureWindows : public QAbstractNativeEventFilter {
public:
    explicit PictureWindows(xcb_connection_t* c);
    ~PictureWindows() override;
    PictureWindows(const PictureWindows&) = delete;
    PictureWindows& operator=(const PictureWindows&) = delete;

    // nullptr when parent's pixels are laid out otherwise, or it is gone.
    std::unique_ptr<PictureWindow> Create(xcb_window_t parent);
    // Sends what the windows left in the connection's buffer.
    void Flush();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    struct Shared;
    class Window;

private:
    // Windows may outlive this object (the program's widgets go after the
    // platform): they hold on to what they share, and find it closed.
    std::shared_ptr<Shared> shared_;
};
