#pragma once
// Mount table and drive classification. The parsers take the text of
// /proc/self/mountinfo; what a block device is (removable, optical, loop) comes
// from a lookup the caller supplies, so tests need no /sys.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "platform/Platform.h"

struct MountEntry {
    int Major = 0;
    int Minor = 0;
    QString MountPoint;  // escapes decoded: "/media/My Disk"
    QString FsType;      // "ext4", "fuse.sshfs"
    QString Source;      // "/dev/sda1", "tmpfs", "server:/export"
    QString Options;     // per-mount and super-block options, comma-separated
};

// Lines of /proc/self/mountinfo in order. Malformed lines are skipped.
QList<MountEntry> ParseMountInfo(const QByteArray& mountinfo);

// Whether path is the mount point of any mount: a cheap test for every tick.
bool HasMountPoint(const QByteArray& mountinfo, const QString& path);

// The mounts a process sees: for a mount point mounted more than once the last
// (top) mount, kept at the place of the first.
QList<MountEntry> VisibleMounts(const QList<MountEntry>& mounts);

// "\040" style octal escapes of mountinfo fields.
QString DecodeMountField(const QByteArray& field);
// "\x20" style escapes of udev's /dev/disk/by-label names.
QString DecodeUdevName(const QString& name);

// What the system knows of the whole disk behind a mount's block device.
struct BlockDevice {
    QString Disk;  // kernel name of the whole disk: "sda", "nvme0n1", "sr0", "loop3", "dm-0"
    bool Removable = false;
};
using BlockDeviceLookup = std::function<std::optional<BlockDevice>(const MountEntry&)>;

enum class MountClass { Fixed, Removable, Optical, Network, Pseudo, Loop };
MountClass ClassifyMount(const MountEntry& mount, const std::optional<BlockDevice>& device);

// The drives: "/" first and always fixed, then every other visible mount of a
// block device by kind, each device once (the first mount wins, so bind mounts
// and further subvolume mounts are skipped). Pseudo, loop and squashfs mounts
// are left out.
QList<LogicalDrive> ListDrives(const QList<MountEntry>& visibleMounts, const BlockDeviceLookup& lookup);

// Feature flags of a file system type (FsFlag values); options are the mount's.
uint32_t FileSystemFlags(const QString& fsType, const QString& options);

// Serial number from a file system UUID: its first eight hex digits.
uint32_t SerialFromUuid(const QString& uuid);
