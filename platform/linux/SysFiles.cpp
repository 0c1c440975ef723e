/*
 * Keeps descriptors open over /sys and /proc so repeated reads cost no open. KeptFile rereads one
 * attribute with pread at offset 0. KeptFolder rewinds its folder and relists it with raw
 * getdents64, comparing each record in place with the previous list so that an unchanged folder
 * allocates nothing. A KeptFolder whose listing fails closes and empties itself, and its next List
 * opens the path again. Free helpers parse a signed sysfs number, read a small file once, take the
 * last name of a link's target, test existence and read the monotonic clock.
 */
#include "platform/linux/SysFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/linux/TextScan.h"

namespace {

// Opens again only while openat is interrupted by a signal (EINTR); any other failure returns -1
// with errno left set. O_CLOEXEC is always added.
int OpenRetrying(int folder, const char* name, int flags) {
    int fd;
    do fd = openat(folder, name, flags | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// The records getdents64 fills; the C library declares no such type.
struct LinuxDirent64 {
    uint64_t d_ino;
    int64_t d_off;
    // The whole record's length, padding included; List steps from record to record by it, not by
    // the name's length.
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

}  // namespace

KeptFile::~KeptFile() { Close(); }

// The moved-from file is left at -1, so its destructor closes nothing and the descriptor keeps a
// single owner.
KeptFile::KeptFile(KeptFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

KeptFile& KeptFile::operator=(KeptFile&& other) noexcept {
    if (this != &other) {
        // The held descriptor is closed before taking the other's; the self-move guard keeps a
        // file from closing its own descriptor.
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool KeptFile::Open(int folder, const char* name) {
    // Any earlier descriptor is closed first, so a failed open leaves the file closed and IsOpen
    // false.
    Close();
    fd_ = OpenRetrying(folder, name, O_RDONLY);
    return fd_ >= 0;
}

void KeptFile::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

QByteArrayView KeptFile::Read(char* buffer, size_t size) {
    if (fd_ < 0) return {};
    ssize_t n;
    // A sysfs attribute is made afresh by every read from offset 0.
    do n = pread(fd_, buffer, size, 0);
    while (n < 0 && errno == EINTR);
    // At most size bytes are read, so longer text comes back cut off rather than failing.
    if (n <= 0) return {};
    return QByteArrayView(buffer, n);
}

KeptFolder::KeptFolder(QByteArray path) : path_(std::move(path)) {}

KeptFolder::~KeptFolder() {
    if (fd_ >= 0) close(fd_);
}

bool KeptFolder::ListIfOpen(bool* changed) {
    // A folder never opened (or closed after a failure) is not opened here; it reports a change
    // only if it still held entries, which it then drops.
    if (fd_ < 0) {
        if (changed) *changed = !entries_.empty();
        entries_.clear();
        return false;
    }
    return List(changed);
}

bool KeptFolder::List(bool* changed) {
    // The folder is opened lazily; the rewind is needed because getdents64 goes on from where the
    // last listing stopped.
    if (fd_ < 0) fd_ = OpenRetrying(AT_FDCWD, path_.constData(), O_RDONLY | O_DIRECTORY);
    bool ok = fd_ >= 0 && lseek(fd_, 0, SEEK_SET) == 0;
    bool differs = false;
    size_t count = 0;
    // One 16 KiB buffer, made at the first listing and reused by every later one.
    if (buffer_.empty()) buffer_.resize(16384);
    while (ok) {
        const long n = syscall(SYS_getdents64, fd_, buffer_.data(), buffer_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        // getdents64 returns the bytes it filled and 0 once the folder is exhausted, which ends
        // the loop.
        if (n == 0) break;
        for (long at = 0; at < n;) {
            const auto* d = reinterpret_cast<const LinuxDirent64*>(buffer_.data() + at);
            at += d->d_reclen;
            // d_name is declared one char long; the name runs to its NUL.
            const char* raw = d->d_name;
            const QByteArrayView name(raw, qsizetype(std::strlen(raw)));
            if (name == "." || name == "..") continue;
            // Compared in place with the list before: no copy while nothing changes.
            if (count < entries_.size()) {
                Entry& e = entries_[count];
                if (e.Inode != d->d_ino || e.Name != name) {
                    e = Entry{name.toByteArray(), d->d_ino};
                    differs = true;
                }
            } else {
                entries_.push_back(Entry{name.toByteArray(), d->d_ino});
                differs = true;
            }
            ++count;
        }
    }
    if (!ok) {
        // A folder that went away is looked for afresh at the next List.
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        // A failed listing counts as empty, so the resize below drops every entry and flags a
        // change if there were any.
        count = 0;
    }
    // A shorter listing truncates the tail: three entries before and two now resizes to two and
    // sets differs.
    if (count != entries_.size()) {
        entries_.resize(count);
        differs = true;
    }
    if (changed) *changed = differs;
    return ok;
}

// Example: "-45000\n" trims to "-45000", the sign is taken off, 45000 parses, giving -45000. A
// lone "-" leaves no digits and gives nullopt; a magnitude above INT64_MAX, saturated or not, is
// rejected.
std::optional<int64_t> ParseSysNumber(QByteArrayView text) {
    QByteArrayView digits = textscan::Trimmed(text);
    const bool negative = digits.startsWith('-');
    if (negative || digits.startsWith('+')) digits = digits.sliced(1);
    const auto n = textscan::WholeNumber(digits);
    if (!n || *n > uint64_t(INT64_MAX)) return std::nullopt;
    return negative ? -int64_t(*n) : int64_t(*n);
}

// A single read: a file longer than 4096 bytes yields only its first 4096. Trailing newlines,
// carriage returns and spaces are removed, so "coretemp\n" gives "coretemp".
QByteArray ReadSmallFile(int folder, const char* name) {
    const int fd = OpenRetrying(folder, name, O_RDONLY);
    if (fd < 0) return {};
    char buffer[4096];
    ssize_t n;
    do n = read(fd, buffer, sizeof buffer);
    while (n < 0 && errno == EINTR);
    close(fd);
    if (n <= 0) return {};
    while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r' || buffer[n - 1] == ' ')) --n;
    return QByteArray(buffer, n);
}

QByteArray LinkTargetName(int folder, const char* name) {
    char target[4096];
    ssize_t n = readlinkat(folder, name, target, sizeof target);
    // A target filling the whole buffer may be truncated, so it gives an empty result.
    if (n <= 0 || size_t(n) == sizeof target) return {};
    QByteArrayView path(target, n);
    while (path.endsWith('/')) path.chop(1);
    // Trailing slashes go first: "../../nvme0/" gives "nvme0".
    QByteArrayView last = path.sliced(path.lastIndexOf('/') + 1);
    if (last == "." || last == ".." || last.isEmpty()) {
        // Sysfs names the target at the end of its links; a link written
        // otherwise is resolved to find the name.
        const int fd = openat(folder, name, O_PATH | O_CLOEXEC);
        if (fd < 0) return {};
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        n = readlink(self.constData(), target, sizeof target);
        close(fd);
        if (n <= 0 || size_t(n) == sizeof target) return {};
        path = QByteArrayView(target, n);
        last = path.sliced(path.lastIndexOf('/') + 1);
    }
    return last.toByteArray();
}

bool Exists(int folder, const char* name) {
    struct stat st {};
    // Flags 0 follow a link, so a dangling link reports false.
    return fstatat(folder, name, &st, 0) == 0;
}

int64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}
