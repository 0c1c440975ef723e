#pragma once
// ShmBuffer: one wl_buffer in shared memory, seen by us as a QImage. The
// compositor reads it from the commit that shows it until it releases it.

#include <QImage>
#include <QRegion>
#include <QSize>
#include <functional>

struct wl_buffer;
struct wl_shm;

class ShmBuffer {
public:
    // An opaque buffer of size device pixels; Valid() is false when the
    // memory could not be had.
    // released is called when the compositor gives the buffer back.
    // Translucent: with an alpha channel, premultiplied, wholly clear to begin with.
    enum class Alpha { Opaque, Translucent };
    ShmBuffer(wl_shm* shm, QSize size, std::function<void()> released, Alpha alpha = Alpha::Opaque);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    bool Valid() const { return buffer_ != nullptr; }
    QSize Size() const { return image_.size(); }
    QImage& Image() { return image_; }
    wl_buffer* Buffer() const { return buffer_; }

    // Between a commit that shows it and the compositor's release, the
    // buffer is the compositor's and must not be written.
    bool Busy() const { return busy_; }
    void SetBusy() { busy_ = true; }

    // What other buffers showed since this one was last drawn: its pixels
    // there are out of date.
    QRegion& Stale() { return stale_; }

private:
    static void Released(void* data, wl_buffer* buffer);

    wl_buffer* buffer_ = nullptr;
    void* memory_ = nullptr;
    size_t bytes_ = 0;
    QImage image_;
    QRegion stale_;
    bool busy_ = false;
    std::function<void()> released_;
};
