/*
 * Wraps one /proc path and its descriptor, which stays open between calls: Descriptor opens it on
 * demand, Read and ReadAll both read through it, and a failed or empty read closes it. Read fills
 * a buffer the caller keeps across ticks, while ReadAll builds a new QByteArray from successive
 * offsets.
 */
#include "platform/linux/ProcFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {
constexpr size_t kFirstBufferSize = 16384;
}

ProcFile::ProcFile(QByteArray path) : path_(std::move(path)) {}

ProcFile::~ProcFile() { Close(); }

int ProcFile::Descriptor() {
    if (fd_ < 0) {
        do fd_ = open(path_.constData(), O_RDONLY | O_CLOEXEC);
        while (fd_ < 0 && errno == EINTR);
    }
    return fd_;
}

void ProcFile::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

QByteArrayView ProcFile::Read(std::vector<char>& buffer, size_t maxSize) {
    if (Descriptor() < 0) return {};
    // An empty buffer starts at 16384 bytes, or at maxSize if that is smaller; a grown buffer
    // keeps its size, so later ticks allocate nothing.
    if (buffer.empty()) buffer.resize(std::min(kFirstBufferSize, maxSize));
    for (;;) {
        // A /proc file is made afresh for every read from offset 0, and one read
        // hands over all of it that fits.
        const ssize_t n = pread(fd_, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Close();
            return {};
        }
        // A full buffer may mean the text was cut, so the buffer doubles and the read starts over:
        // 16384 becomes 32768. At maxSize a full buffer is returned cut.
        if (size_t(n) == buffer.size() && buffer.size() < maxSize) {
            buffer.resize(std::min(buffer.size() * 2, maxSize));
            continue;
        }
        return QByteArrayView(buffer.data(), n);
    }
}

QByteArray ProcFile::ReadAll() {
    if (Descriptor() < 0) return {};
    QByteArray all;
    char chunk[16384];
    for (;;) {
        const ssize_t n = pread(fd_, chunk, sizeof chunk, off_t(all.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Close();
            return {};
        }
        if (n == 0) break;
        all.append(chunk, n);
    }
    return all;
}
