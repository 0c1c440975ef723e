/*
 * Turns the text of a mountinfo table into mount entries and drive lists. ParseMountInfo splits
 * each line into its fields, decodes the octal escapes in paths and parses the device number.
 * VisibleMounts then keeps one entry per mount point, the latest one. ListDrives classifies each
 * visible mount through ClassifyMount, by file-system type and then by block device or device
 * name, and drops pseudo and loop mounts as well as repeats of a device. HasMountPoint scans the
 * raw text for one path without building entries, and FileSystemFlags and SerialFromUuid derive
 * volume figures from type, options and UUID.
 */
#include "platform/linux/Mounts.h"

#include <QByteArrayView>
#include <QFile>
#include <QHash>
#include <QSet>

#include "platform/linux/TextScan.h"

using namespace textscan;

namespace {

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// Returns -1 for any character that is not a hex digit; callers test for that instead of a
// separate check.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsNetworkFs(const QString& type) {
    static const QSet<QString> kinds = {
        QStringLiteral("nfs"),         QStringLiteral("nfs4"),           QStringLiteral("cifs"),
        QStringLiteral("smb3"),        QStringLiteral("smbfs"),          QStringLiteral("ncpfs"),
        QStringLiteral("ceph"),        QStringLiteral("glusterfs"),      QStringLiteral("afs"),
        QStringLiteral("9p"),          QStringLiteral("lustre"),         QStringLiteral("gfs2"),
        QStringLiteral("ocfs2"),       QStringLiteral("coda"),           QStringLiteral("fuse.sshfs"),
        QStringLiteral("fuse.rclone"), QStringLiteral("fuse.davfs2"),    QStringLiteral("davfs"),
        QStringLiteral("fuse.s3fs"),   QStringLiteral("fuse.glusterfs"), QStringLiteral("fuse.curlftpfs"),
    };
    return kinds.contains(type);
}

bool IsPseudoFs(const QString& type) {
    static const QSet<QString> kinds = {
        QStringLiteral("proc"),        QStringLiteral("sysfs"),      QStringLiteral("tmpfs"),
        QStringLiteral("devtmpfs"),    QStringLiteral("devpts"),     QStringLiteral("ramfs"),
        QStringLiteral("cgroup"),      QStringLiteral("cgroup2"),    QStringLiteral("securityfs"),
        QStringLiteral("debugfs"),     QStringLiteral("tracefs"),    QStringLiteral("configfs"),
        QStringLiteral("fusectl"),     QStringLiteral("mqueue"),     QStringLiteral("hugetlbfs"),
        QStringLiteral("pstore"),      QStringLiteral("bpf"),        QStringLiteral("autofs"),
        QStringLiteral("binfmt_misc"), QStringLiteral("efivarfs"),   QStringLiteral("overlay"),
        QStringLiteral("aufs"),        QStringLiteral("rpc_pipefs"), QStringLiteral("nsfs"),
        QStringLiteral("selinuxfs"),   QStringLiteral("nfsd"),       QStringLiteral("devfs"),
        QStringLiteral("shm"),         QStringLiteral("rootfs"),     QStringLiteral("virtiofs"),
    };
    return kinds.contains(type);
}

// The kernel name at the end of a device path: "/dev/mapper/vg-root" gives "vg-root".
QString DeviceBaseName(const QString& source) { return source.section(QLatin1Char('/'), -1); }

MountClass ClassifyByName(const QString& name) {
    // Matching is by prefix, so loop0 and loop12 are both Loop, sr0 and scd1 Optical, zram0
    // Pseudo; anything else, such as sda or nvme0n1, is Fixed.
    if (name.startsWith(QLatin1String("loop"))) return MountClass::Loop;
    if (name.startsWith(QLatin1String("sr")) || name.startsWith(QLatin1String("scd"))) return MountClass::Optical;
    if (name.startsWith(QLatin1String("ram")) || name.startsWith(QLatin1String("zram"))) return MountClass::Pseudo;
    return MountClass::Fixed;
}

// Two mounts of the same file system are one drive: same device number, or
// (btrfs subvolumes have anonymous device numbers) the same source device.
QString DeviceKey(const MountEntry& m) {
    // For device 8:17 the key is "8:17"; a zero major falls back to the source text, for example
    // "/dev/sda2".
    if (m.Major != 0) return QStringLiteral("%1:%2").arg(m.Major).arg(m.Minor);
    return m.Source;
}

}  // namespace

QString DecodeMountField(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // An escape needs a backslash followed by exactly three octal digits, and the i + 3 < size
        // test keeps those reads in range. "\040" becomes one blank: (0<<6)|(4<<3)|0 = 32. A
        // backslash not followed that way is copied unchanged.
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && IsOctal(field[i + 2]) &&
            IsOctal(field[i + 3])) {
            out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    // The bytes are turned into text with the local file-name encoding.
    return QFile::decodeName(out);
}

QString DecodeUdevName(const QString& name) {
    // Works on the encoded bytes so that \xNN escapes yield raw bytes which can combine into UTF-8
    // sequences; \x2f gives '/', and \xc3\xa9 together give é.
    const QByteArray in = QFile::encodeName(name);
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x' && HexValue(in[i + 2]) >= 0 &&
            HexValue(in[i + 3]) >= 0) {
            out += char(HexValue(in[i + 2]) << 4 | HexValue(in[i + 3]));
            i += 3;
        } else {
            out += in[i];
        }
    }
    // Read as UTF-8, unlike DecodeMountField, which uses the local file-name encoding.
    return QString::fromUtf8(out);
}

namespace {

// "8:17" as major and minor.
bool ParseDeviceNumber(QByteArrayView text, int& major, int& minor) {
    const qsizetype colon = text.indexOf(':');
    // The colon needs at least one character on each side, so ":17" and "8:" fail.
    if (colon <= 0 || colon + 1 >= text.size()) return false;
    // Every other character must be a digit, so a sign, a blank or a second colon fails.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (i != colon && (text[i] < '0' || text[i] > '9')) return false;
    const auto a = LeadingNumber(text.first(colon));
    const auto b = LeadingNumber(text.sliced(colon + 1));
    // Values above INT32_MAX are refused so the int casts below cannot overflow.
    if (!a || !b || *a > INT32_MAX || *b > INT32_MAX) return false;
    major = int(*a);
    minor = int(*b);
    return true;
}

// The fields of one mountinfo line: id parent major:minor root mount-point
// options [optional fields...] - type source super-options.
struct RawMount {
    QByteArrayView device, mountPoint, options, type, source, superOptions;
};

std::optional<RawMount> SplitMountLine(QByteArrayView line) {
    qsizetype pos = 0;
    QByteArrayView f[6];
    // The first six fields are id, parent, device, root, mount point and options; an empty sixth
    // field means the line was too short.
    for (QByteArrayView& field : f) field = NextField(line, pos);
    if (f[5].isEmpty()) return std::nullopt;
    // Optional fields are skipped up to the lone "-" separator; reaching the end of the line
    // without one rejects it.
    for (;;) {
        const QByteArrayView tag = NextField(line, pos);
        if (tag.isEmpty()) return std::nullopt;
        if (tag == "-") break;
    }
    // Of the first six fields only device, mount point and options are kept; id, parent and root
    // are not used.
    RawMount m{f[2], f[4], f[5], {}, {}, {}};
    m.type = NextField(line, pos);
    m.source = NextField(line, pos);
    m.superOptions = NextField(line, pos);
    // A missing source rejects the line, while a missing super-options field is allowed.
    if (m.source.isEmpty()) return std::nullopt;
    return m;
}

// A path as mountinfo writes it: blank, tab, line break and backslash in octal.
QByteArray MangledPath(const QString& path) {
    QByteArray out;
    for (char c : QFile::encodeName(path)) {
        // Only these four characters are escaped, matching what DecodeMountField reverses: a blank
        // becomes \040 (32 in octal) and a backslash \134 (92).
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            const unsigned u = static_cast<unsigned char>(c);
            out += '\\';
            out += char('0' + ((u >> 6) & 7));
            out += char('0' + ((u >> 3) & 7));
            out += char('0' + (u & 7));
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

QList<MountEntry> ParseMountInfo(const QByteArray& mountinfo) {
    QList<MountEntry> mounts;
    // A line that does not split or whose device number does not parse is skipped silently and
    // leaves no entry.
    ForEachLine(mountinfo, [&](QByteArrayView line) {
        const std::optional<RawMount> raw = SplitMountLine(line);
        MountEntry m;
        if (!raw || !ParseDeviceNumber(raw->device, m.Major, m.Minor)) return;
        m.MountPoint = DecodeMountField(raw->mountPoint.toByteArray());
        m.FsType = DecodeMountField(raw->type.toByteArray());
        m.Source = DecodeMountField(raw->source.toByteArray());
        // Options are joined with a comma and not decoded, so "rw,relatime" and super options
        // "rw,errors=remount-ro" give "rw,relatime,rw,errors=remount-ro".
        m.Options = QString::fromUtf8(raw->options);
        if (!raw->superOptions.isEmpty()) m.Options += QLatin1Char(',') + QString::fromUtf8(raw->superOptions);
        mounts << m;
    });
    return mounts;
}

bool HasMountPoint(const QByteArray& mountinfo, const QString& path) {
    // The raw field is compared with the mangled path, so no line needs decoding; once a match is
    // found the remaining lines are passed over.
    const QByteArray wanted = MangledPath(path);
    bool found = false;
    ForEachLine(mountinfo, [&](QByteArrayView line) {
        if (found) return;
        const std::optional<RawMount> raw = SplitMountLine(line);
        found = raw && raw->mountPoint == QByteArrayView(wanted);
    });
    return found;
}

QList<MountEntry> VisibleMounts(const QList<MountEntry>& mounts) {
    QList<MountEntry> visible;
    QHash<QString, qsizetype> place;
    // The first entry's position for a mount point is kept along with the last entry's content, so
    // the list order follows first appearance.
    for (const MountEntry& m : mounts) {
        const auto it = place.constFind(m.MountPoint);
        if (it != place.constEnd()) {
            visible[*it] = m;  // mounted over: the newer mount is what the path shows
        } else {
            place.insert(m.MountPoint, visible.size());
            visible << m;
        }
    }
    return visible;
}

MountClass ClassifyMount(const MountEntry& m, const std::optional<BlockDevice>& device) {
    // Any type starting with "nfs" counts as network, beyond the listed names.
    if (IsNetworkFs(m.FsType) || m.FsType.startsWith(QLatin1String("nfs"))) return MountClass::Network;
    if (m.FsType == QLatin1String("squashfs")) return MountClass::Loop;
    if (IsPseudoFs(m.FsType)) return MountClass::Pseudo;
    // With a block device, its disk name decides loop, optical or pseudo first; a fixed-looking
    // disk holding iso9660 is optical; otherwise the removable flag chooses between removable and
    // fixed.
    if (device) {
        const MountClass byName = ClassifyByName(device->Disk);
        if (byName != MountClass::Fixed) return byName;
        if (m.FsType == QLatin1String("iso9660")) return MountClass::Optical;
        return device->Removable ? MountClass::Removable : MountClass::Fixed;
    }
    // No sysfs entry: only a mount of a device node can still be a disk.
    if (!m.Source.startsWith(QLatin1String("/dev/"))) return MountClass::Pseudo;
    if (m.FsType == QLatin1String("iso9660")) return MountClass::Optical;
    // /dev/sr0 gives sr0 and so Optical; /dev/mapper/vg-root gives vg-root and so Fixed.
    return ClassifyByName(DeviceBaseName(m.Source));
}

QList<LogicalDrive> ListDrives(const QList<MountEntry>& visibleMounts, const BlockDeviceLookup& lookup) {
    // The root folder is always the first drive and always fixed, whatever its mount entry says.
    QList<LogicalDrive> drives{LogicalDrive{QStringLiteral("/"), DriveKind::Fixed}};
    QSet<QString> devices;
    // The root mount's device key is recorded first, so another mount of the same device, such as
    // a bind mount or another btrfs subvolume, is not listed again.
    for (const MountEntry& m : visibleMounts)
        if (m.MountPoint == QLatin1String("/")) devices.insert(DeviceKey(m));
    for (const MountEntry& m : visibleMounts) {
        if (m.MountPoint == QLatin1String("/")) continue;
        DriveKind kind;
        // Without a lookup, every mount is classified from its type and source alone.
        switch (ClassifyMount(m, lookup ? lookup(m) : std::nullopt)) {
            case MountClass::Fixed:
                kind = DriveKind::Fixed;
                break;
            case MountClass::Removable:
                kind = DriveKind::Removable;
                break;
            case MountClass::Optical:
                kind = DriveKind::CdRom;
                break;
            case MountClass::Network:
                kind = DriveKind::Remote;
                break;
            default:
                // Pseudo and loop mounts, and any other class, are not drives; this continue moves
                // to the next mount.
                continue;
        }
        const QString key = DeviceKey(m);
        // A further mount point of an already-listed device is dropped, so the first one in list
        // order wins.
        if (devices.contains(key)) continue;
        devices.insert(key);
        drives << LogicalDrive{m.MountPoint, kind};
    }
    return drives;
}

uint32_t FileSystemFlags(const QString& fsType, const QString& options) {
    using namespace FsFlag;
    const QStringList opts = options.split(QLatin1Char(','));
    // Matching is by prefix, so "compress" also matches "compress=zstd" and "compress-force".
    const auto hasOption = [&](QLatin1String prefix) {
        for (const QString& o : opts)
            if (o.startsWith(prefix)) return true;
        return false;
    };
    constexpr uint32_t posix = CaseSensitiveSearch | CasePreservedNames | UnicodeOnDisk | PersistentAcls;
    const QString t = fsType.toLower();
    uint32_t flags;
    if (t == QLatin1String("ext3") || t == QLatin1String("ext4") || t == QLatin1String("xfs") ||
        t == QLatin1String("jfs") || t == QLatin1String("reiserfs")) {
        flags = posix | VolumeQuotas;
    } else if (t == QLatin1String("btrfs")) {
        flags = posix | FileCompression | VolumeQuotas;
        if (hasOption(QLatin1String("compress"))) flags |= VolumeIsCompressed;
    } else if (t == QLatin1String("zfs") || t == QLatin1String("bcachefs")) {
        flags = posix | FileCompression | VolumeQuotas;
    } else if (t == QLatin1String("ext2") || t == QLatin1String("f2fs") || t == QLatin1String("nilfs2")) {
        flags = posix;
    } else if (t == QLatin1String("ntfs") || t == QLatin1String("ntfs3") || t == QLatin1String("fuseblk")) {
        // As NTFS describes itself; fuseblk is almost always ntfs-3g.
        flags = CaseSensitiveSearch | CasePreservedNames | UnicodeOnDisk | PersistentAcls | FileCompression |
                VolumeQuotas | NamedStreams;
    } else if (t == QLatin1String("vfat") || t == QLatin1String("exfat")) {
        flags = CasePreservedNames | UnicodeOnDisk;
    } else if (t == QLatin1String("msdos")) {
        flags = 0;  // 8.3 upper-case names only
    } else if (t == QLatin1String("iso9660")) {
        flags = UnicodeOnDisk;
    } else if (t == QLatin1String("udf") || t == QLatin1String("hfsplus")) {
        flags = CasePreservedNames | UnicodeOnDisk;
    } else {
        flags = CaseSensitiveSearch | CasePreservedNames;  // any Linux file system keeps names byte for byte
    }
    // A noacl option, on any type, clears the ACL flag after the type's flags are set.
    if (hasOption(QLatin1String("noacl"))) flags &= ~PersistentAcls;
    return flags;
}

uint32_t SerialFromUuid(const QString& uuid) {
    QString hex;
    // Only ASCII hex digits are kept, so dashes drop out: a UUID of 8-4-4-4-12 digits becomes 32
    // digits, of which the first 8 are used.
    for (QChar c : uuid)
        if (HexValue(c.toLatin1()) >= 0 && c.unicode() < 128) hex += c;
    // NTFS has a 64-bit serial written as 16 digits; its volume serial is the low half.
    if (hex.size() == 16 && !uuid.contains(QLatin1Char('-'))) hex = hex.right(8);
    // Anything longer is cut to its first 8 digits so the value fits 32 bits; an empty result or a
    // failed conversion gives 0.
    return hex.left(8).toUInt(nullptr, 16);
}
