#pragma once
// When a kept profile document may be trusted without reading its file again.

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

namespace IniStamp {

// A file changed this recently may change again without its size or time
// stamps showing it: a local file system stamps with the kernel's clock tick
// (at most 10 ms), and newer kernels stamp finer once a stamp has been looked
// at; FAT counts in two seconds, and a server's clock is its own.
constexpr int64_t kSettleLocal = 50'000'000;
constexpr int64_t kSettleElsewhere = 2'000'000'000;

inline int64_t Nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// What tells one state of a file from another without reading it. The change
// time moves with every write, even one that sets the modification time back.
struct Stamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    int64_t Modified = 0, Changed = 0;
    bool operator==(const Stamp&) const = default;
};

inline Stamp Of(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

// How long a change may hide behind the stamp of a file on a file system of
// this type (statfs's f_type).
inline int64_t SettleWindow(int64_t fsType, const Stamp& stamp) {
    switch (fsType) {
        case 0xEF53:      // ext2, ext3, ext4
        case 0x58465342:  // xfs
        case 0x9123683E:  // btrfs
        case 0x01021994:  // tmpfs
        case 0x858458F6:  // ramfs
        case 0xF2F52010:  // f2fs
        case 0x794C7630:  // overlayfs
        case 0x2FC12FC1:  // zfs
        case 0xCA451A4E:  // bcachefs
            // Whole seconds only: ext3 and ext2 with small inodes.
            if (stamp.Modified % 1'000'000'000 == 0 && stamp.Changed % 1'000'000'000 == 0) return kSettleElsewhere;
            return kSettleLocal;
        default:
            return kSettleElsewhere;
    }
}

// Whether any later change of the file is sure to move its stamp, judged at
// the moment now (nanoseconds since the epoch) after its content was read.
inline bool Settled(const Stamp& stamp, int64_t window, int64_t now) {
    return std::max(stamp.Modified, stamp.Changed) + window < now;
}

enum class Check { Trust, CompareContent, Read };

// What a read must do with a document kept for a file stamped kept (settled or
// not) when the file is now stamped current.
inline Check Validate(const Stamp& kept, bool settled, const Stamp& current) {
    if (!(kept == current)) return Check::Read;
    return settled ? Check::Trust : Check::CompareContent;
}

}  // namespace IniStamp
