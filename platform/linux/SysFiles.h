#pragma once
// Files and folders of /sys and /proc that the sources keep open between
// calls, so that a tick reads with pread and lists with getdents64 and never
// opens or closes anything once its devices are known.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <vector>

// A small file (a sysfs attribute, at most a page) read again and again from
// its start through one descriptor.
class KeptFile {
public:
    KeptFile() = default;
    ~KeptFile();
    KeptFile(KeptFile&& other) noexcept;
    KeptFile& operator=(KeptFile&& other) noexcept;
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

    // Opens name in folder (a descriptor; AT_FDCWD for a whole path).
    // False, and closed, when it cannot be opened.
    bool Open(int folder, const char* name);
    bool IsOpen() const { return fd_ >= 0; }
    void Close();
    // The text from the start, in buffer; empty when it cannot be read (a
    // device that went away answers ENODEV) or holds nothing. The descriptor
    // stays open either way.
    QByteArrayView Read(char* buffer, size_t size);

private:
    int fd_ = -1;
};

// A folder listed again and again through one descriptor: rewound and read
// with getdents64, no open. Entries come with their inode number, which a
// sysfs device made anew under the same name does not keep.
class KeptFolder {
public:
    struct Entry {
        QByteArray Name;
        uint64_t Inode = 0;
        bool operator==(const Entry&) const = default;
    };

    explicit KeptFolder(QByteArray path);
    ~KeptFolder();
    KeptFolder(const KeptFolder&) = delete;
    KeptFolder& operator=(const KeptFolder&) = delete;

    // Lists the folder again ("." and ".." left out, in the file system's
    // order), opening it first when it is not open; what it holds is then in
    // Entries(). False, with no entries, when it cannot be opened or read.
    // Changed tells whether the list differs from the one before. Allocates
    // nothing while the list stays the same.
    bool List(bool* changed = nullptr);
    // Lists only when the folder was opened before: a missing folder is not
    // looked for again. For calls made at every tick.
    bool ListIfOpen(bool* changed = nullptr);
    const std::vector<Entry>& Entries() const { return entries_; }
    int Descriptor() const { return fd_; }
    const QByteArray& Path() const { return path_; }

private:
    QByteArray path_;
    int fd_ = -1;
    std::vector<char> buffer_;
    std::vector<Entry> entries_;
};

// A whole signed decimal number of a sysfs file ("45000\n", "-1"); empty
// for anything else.
std::optional<int64_t> ParseSysNumber(QByteArrayView text);
// Read once: the whole of a small file in folder, its trailing line end
// removed; empty when it cannot be read.
QByteArray ReadSmallFile(int folder, const char* name);
// The last component of where a symbolic link in folder points ("../../nvme0"
// gives "nvme0"); empty when name is no link.
QByteArray LinkTargetName(int folder, const char* name);
// Whether name exists in folder (a link is followed).
bool Exists(int folder, const char* name);
// The monotonic clock in nanoseconds.
int64_t MonotonicNanoseconds();
