#include "platform/wayland/ShmBuffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>

namespace {

// A file in memory for the pixels, gone with the last mapping and descriptor.
int AnonymousFile(size_t bytes) {
    const int fd = memfd_create("kova-bar", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    int result;
    do result = ftruncate(fd, static_cast<off_t>(bytes));
    while (result < 0 && errno == EINTR);
    if (result < 0) {
        close(fd);
        return -1;
    }
    // Nobody may shrink it under the other side's mapping.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
    return fd;
}

}  // namespace

void ShmBuffer::Released(void* data, wl_buffer*) {
    auto* self = static_cast<ShmBuffer*>(data);
    self->busy_ = false;
    if (self->released_) self->released_();
}

ShmBuffer::ShmBuffer(wl_shm* shm, QSize size, std::function<void()> released, Alpha alpha)
    : released_(std::move(released)) {
    if (size.isEmpty()) return;
    const int stride = size.width() * 4;
    bytes_ = static_cast<size_t>(stride) * static_cast<size_t>(size.height());
    const int fd = AnonymousFile(bytes_);
    if (fd < 0) return;
    memory_ = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory_ == MAP_FAILED) {
        memory_ = nullptr;
        close(fd);
        return;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes_));
    // Qt's RGB32 is XRGB8888 in the byte order of this machine, as wl_shm's
    // is, and its premultiplied ARGB32 is ARGB8888.
    const bool clear = alpha == Alpha::Translucent;
    buffer_ = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), stride,
                                        clear ? WL_SHM_FORMAT_ARGB8888 : WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    static const wl_buffer_listener listener = {Released};
    wl_buffer_add_listener(buffer_, &listener, this);
    image_ = QImage(static_cast<uchar*>(memory_), size.width(), size.height(), stride,
                    clear ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

ShmBuffer::~ShmBuffer() {
    image_ = QImage();
    if (buffer_) wl_buffer_destroy(buffer_);
    if (memory_) munmap(memory_, bytes_);
}
