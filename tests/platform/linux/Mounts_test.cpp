/*
 * Exercises the Linux mount-table code from raw mountinfo text to a drive list: ParseMountInfo
 * turns lines into MountEntry records, VisibleMounts drops mounts covered by another at the same
 * path, and ListDrives classifies what remains through a device lookup callback. Lookup answers
 * that callback from a fixed table keyed like the kernel's device numbers, so every result depends
 * only on the text given. Smaller tests cover the escape decoders, classification without any
 * device answer, volume serials taken from UUIDs and per-filesystem feature flags.
 */
#include "platform/linux/Mounts.h"

#include <gtest/gtest.h>

#include <QHash>

#include "tests/platform/QtPrinters.h"

namespace {

// A desktop's mount table with one of everything that must not count as a drive.
const QByteArray kMountInfo =
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "22 27 0:21 / /sys rw,relatime - sysfs sysfs rw\n"
    "27 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
    "28 27 8:3 / /home rw,relatime shared:2 - ext4 /dev/sda3 rw\n"
    "29 27 7:0 / /snap/core/123 ro,nodev,relatime shared:3 - squashfs /dev/loop0 ro\n"
    "30 27 7:1 / /mnt/image ro,relatime - ext4 /dev/loop1 ro\n"
    "31 27 0:40 / /mnt/nfs rw,relatime - nfs4 server:/export rw,vers=4.2\n"
    "32 27 0:41 / /mnt/ssh rw,nosuid,nodev - fuse.sshfs user@host:/ rw,user_id=0\n"
    "33 27 8:17 / /media/user/My\\040Stick rw,nosuid,nodev shared:7 master:1 - vfat /dev/sdb1 rw,fmask=0022\n"
    "34 27 11:0 / /media/user/CDROM ro,nosuid,nodev - iso9660 /dev/sr0 ro\n"
    "35 27 8:3 /user/shared /srv/shared rw,relatime - ext4 /dev/sda3 rw\n"
    "36 27 0:45 / /data rw,relatime - btrfs /dev/nvme0n1p1 rw,compress=zstd:3,subvol=/@data\n"
    "37 27 0:46 / /data/archive rw,relatime - btrfs /dev/nvme0n1p1 rw,subvol=/@archive\n"
    "38 27 0:47 / /run/user/1000 rw - tmpfs tmpfs rw\n"
    "39 27 0:48 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw,lowerdir=/a:/b\n"
    "40 27 253:0 / /var rw - xfs /dev/mapper/vg-var rw\n"
    "41 27 8:33 / /media/user/Tab\\011and\\134slash rw - ext4 /dev/sdc1 rw\n";

// What /sys would say about each block device of the table above.
std::optional<BlockDevice> Lookup(const MountEntry& m) {
    static const QHash<QString, BlockDevice> devices = {
        {"8:2", {"sda", false}},    {"8:3", {"sda", false}},  {"7:0", {"loop0", false}},
        {"7:1", {"loop1", false}},  {"8:17", {"sdb", true}},  {"11:0", {"sr0", true}},
        {"253:0", {"dm-0", false}}, {"8:33", {"sdc", false}}, {"/dev/nvme0n1p1", {"nvme0n1", false}},
    };
    // Mounts with a zero major, such as both btrfs lines (0:45, 0:46), are looked up by source, so
    // /data and /data/archive both resolve to nvme0n1 through "/dev/nvme0n1p1"; all others use
    // "major:minor", e.g. "8:17" for the stick.
    const QString key = m.Major ? QStringLiteral("%1:%2").arg(m.Major).arg(m.Minor) : m.Source;
    const auto it = devices.constFind(key);
    // Unknown devices (proc, nfs, tmpfs, the overlays) give nullopt, which the drive code must
    // accept as having no block device.
    return it == devices.constEnd() ? std::nullopt : std::optional<BlockDevice>(*it);
}

QStringList Describe(const QList<LogicalDrive>& drives) {
    QStringList out;
    // Kinds are printed as bare integers, so every expected list below depends on the enum's
    // numbering, e.g. "/=3".
    for (const LogicalDrive& d : drives) out << QStringLiteral("%1=%2").arg(d.Root).arg(int(d.Kind));
    return out;
}

TEST(MountInfo, FieldsAfterTheSeparatorAndOptionalTags) {
    const QList<MountEntry> mounts = ParseMountInfo(kMountInfo);
    // All 17 lines parse, pseudo filesystems included; dropping them is left to VisibleMounts and
    // ListDrives.
    ASSERT_EQ(mounts.size(), 17);
    // Index 8 is the ninth line, the vfat stick, whose optional tags "shared:7 master:1" sit
    // before the "-" separator and must be skipped.
    const MountEntry& stick = mounts[8];
    EXPECT_EQ(stick.Major, 8);
    EXPECT_EQ(stick.Minor, 17);
    EXPECT_EQ(stick.MountPoint, "/media/user/My Stick");
    EXPECT_EQ(stick.FsType, "vfat");
    EXPECT_EQ(stick.Source, "/dev/sdb1");
    // Options is the per-mount options and the superblock options joined by a comma, which is why
    // "rw" appears twice.
    EXPECT_EQ(stick.Options, "rw,nosuid,nodev,rw,fmask=0022");
    // In the last line, \011 decodes to a tab and \134 to a backslash.
    EXPECT_EQ(mounts[16].MountPoint, "/media/user/Tab\tand\\slash");
}

TEST(MountInfo, MalformedLinesAreSkipped) {
    // Covers an empty line, a line with too few fields, one with no "-" separator, non-numeric
    // device numbers and one ending right after the filesystem type; only the last line is
    // complete.
    const QByteArray text =
        "\n"
        "garbage\n"
        "1 2 8:1 / /no-separator rw ext4 /dev/sda1 rw\n"
        "1 2 x:y / /bad-numbers rw - ext4 /dev/sda1 rw\n"
        "1 2 8:1 / /cut-short rw - ext4\n"
        "1 2 8:1 / /good rw - ext4 /dev/sda1 rw\n";
    const QList<MountEntry> mounts = ParseMountInfo(text);
    ASSERT_EQ(mounts.size(), 1);
    EXPECT_EQ(mounts[0].MountPoint, "/good");
}

TEST(MountInfo, MountPointTestMatchesWholeEscapedPaths) {
    // Matching is on the decoded, whole mount point: a prefix ("/hom", "/media/user/My") or the
    // still-escaped spelling never matches, and an empty table has no root at all.
    EXPECT_TRUE(HasMountPoint(kMountInfo, "/"));
    EXPECT_TRUE(HasMountPoint(kMountInfo, "/home"));
    EXPECT_TRUE(HasMountPoint(kMountInfo, "/media/user/My Stick"));
    EXPECT_TRUE(HasMountPoint(kMountInfo, "/media/user/Tab\tand\\slash"));
    EXPECT_FALSE(HasMountPoint(kMountInfo, "/media/user/My"));
    EXPECT_FALSE(HasMountPoint(kMountInfo, "/media/user/My\\040Stick"));
    EXPECT_FALSE(HasMountPoint(kMountInfo, "/hom"));
    EXPECT_FALSE(HasMountPoint("", "/"));
}

TEST(MountInfo, EscapesDecodeToUtf8) {
    // Octal escapes yield raw bytes that are decoded together as UTF-8, so each three-byte
    // character survives intact.
    EXPECT_EQ(DecodeMountField("/media/\\343\\203\\207\\343\\203\\274\\343\\202\\277"),
              QString::fromUtf8("/media/データ"));
    EXPECT_EQ(DecodeMountField("a\\04"), "a\\04");    // cut short: kept as it is
    EXPECT_EQ(DecodeMountField("a\\089"), "a\\089");  // not octal
    // A backslash at the very end is kept as it is too.
    EXPECT_EQ(DecodeMountField("trail\\"), "trail\\");
}

TEST(Drives, FixedDisksOnceEachAndOthersByKind) {
    // Of the 17 mounts, proc, sysfs, tmpfs, the overlay and both loop devices drop out, and
    // /srv/shared and /data/archive sit on devices already listed (sda3 at /home, nvme0n1 at
    // /data). sdb and sr0 carry the true flag in Lookup; the stick shows as 2, the iso9660 CD-ROM
    // as 5 and both network filesystems as 4.
    const QList<LogicalDrive> drives = ListDrives(VisibleMounts(ParseMountInfo(kMountInfo)), Lookup);
    EXPECT_EQ(Describe(drives), QStringList({
                                    "/=3",
                                    "/home=3",
                                    "/mnt/nfs=4",
                                    "/mnt/ssh=4",
                                    "/media/user/My Stick=2",
                                    "/media/user/CDROM=5",
                                    "/data=3",  // the second subvolume of that btrfs is the same drive
                                    "/var=3",
                                    "/media/user/Tab\tand\\slash=3",
                                }));
}

TEST(Drives, RootComesFirstAndIsFixedWhateverItIs) {
    // In a container "/" is an overlay and may not even be the first line.
    const QByteArray text =
        "50 40 8:1 / /srv rw - ext4 /dev/sda1 rw\n"
        "40 1 0:99 / / rw - overlay overlay rw\n";
    // "/" comes out first although it is the second line, and shows as 3 although it is an overlay
    // that Lookup does not know.
    EXPECT_EQ(Describe(ListDrives(VisibleMounts(ParseMountInfo(text)), Lookup)), QStringList({"/=3", "/srv=3"}));
    // An empty mount list still yields a root entry.
    EXPECT_EQ(Describe(ListDrives({}, Lookup)), QStringList({"/=3"}));
}

TEST(Drives, ADeviceAlreadyAtRootIsNotListedAgain) {
    const QByteArray text =
        "1 0 8:2 / / rw - ext4 /dev/sda2 rw\n"
        "2 1 8:2 /srv /srv rw - ext4 /dev/sda2 rw\n"
        "3 1 8:3 / /home rw - ext4 /dev/sda3 rw\n";
    // The /srv bind mount shares 8:2 with "/", so only /home adds a drive.
    EXPECT_EQ(Describe(ListDrives(VisibleMounts(ParseMountInfo(text)), Lookup)), QStringList({"/=3", "/home=3"}));
}

TEST(Drives, AMountOverAnotherHidesIt) {
    // /home mounted a second time: the path shows the top mount; the hidden
    // disk is still reachable through its bind mount.
    const QByteArray text =
        "1 0 8:2 / / rw - ext4 /dev/sda2 rw\n"
        "2 1 8:3 / /home rw - ext4 /dev/sda3 rw\n"
        "3 1 8:3 /x /srv/x rw - ext4 /dev/sda3 rw\n"
        "4 2 8:17 / /home rw - vfat /dev/sdb1 rw\n";
    // The later /home mount on sdb1 covers the earlier one on sda3; three entries remain, with the
    // top /home second.
    const QList<MountEntry> visible = VisibleMounts(ParseMountInfo(text));
    ASSERT_EQ(visible.size(), 3);
    EXPECT_EQ(visible[1].MountPoint, "/home");
    EXPECT_EQ(visible[1].Source, "/dev/sdb1");
    // /home now shows 2, from the true flag Lookup gives sdb.
    EXPECT_EQ(Describe(ListDrives(visible, Lookup)), QStringList({"/=3", "/home=2", "/srv/x=3"}));
}

// ClassifyMount with no device answer decides from filesystem type and source alone: iso9660 on
// /dev/sdb is Optical and squashfs on /dev/sda9 is Loop by type, while ext4 on /dev/loop7 and ext2
// on /dev/ram0 show the source name counts too; tmpfs is Pseudo despite its /dev path.
TEST(Drives, ClassesWithoutSysfs) {
    struct Case {
        const char* type;
        const char* source;
        MountClass expected;
    } cases[] = {
        {"ext4", "/dev/sda1", MountClass::Fixed},     {"ext4", "/dev/loop7", MountClass::Loop},
        {"iso9660", "/dev/sdb", MountClass::Optical}, {"udf", "/dev/sr1", MountClass::Optical},
        {"ext2", "/dev/ram0", MountClass::Pseudo},    {"fuse.gvfsd-fuse", "gvfsd-fuse", MountClass::Pseudo},
        {"cifs", "//nas/share", MountClass::Network}, {"nfs", "nas:/x", MountClass::Network},
        {"squashfs", "/dev/sda9", MountClass::Loop},  {"tmpfs", "/dev/shm", MountClass::Pseudo},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels any failure with the case's type and source.
        SCOPED_TRACE(c.type + std::string(" ") + c.source);
        MountEntry m;
        m.FsType = c.type;
        m.Source = c.source;
        EXPECT_EQ(ClassifyMount(m, std::nullopt), c.expected);
    }
}

TEST(Volume, UdevLabelEscapes) {
    // udev names use \xHH hex escapes: decoded bytes form UTF-8, \x2f gives a real slash, and an
    // escape with non-hex digits or only one digit is kept literally.
    EXPECT_EQ(DecodeUdevName("My\\x20Disk"), "My Disk");
    EXPECT_EQ(DecodeUdevName("\\xe3\\x83\\x87\\xe3\\x83\\xbc\\xe3\\x82\\xbf"), QString::fromUtf8("データ"));
    EXPECT_EQ(DecodeUdevName("a\\x2fb"), "a/b");
    EXPECT_EQ(DecodeUdevName("bad\\xZZ\\x2"), "bad\\xZZ\\x2");
}

TEST(Volume, SerialIsTheUuidsFirstThirtyTwoBits) {
    // With dashes skipped, the first eight hex digits make the serial, so the two FAT groups join
    // and "0012-3456" keeps its leading zeros; a sixteen-digit id instead keeps its last eight,
    // and empty text gives 0.
    EXPECT_EQ(SerialFromUuid("1234abcd-5678-9abc-def0-123456789abc"), 0x1234ABCDu);
    EXPECT_EQ(SerialFromUuid("ABCD-1234"), 0xABCD1234u);  // FAT: the volume's own serial
    EXPECT_EQ(SerialFromUuid("0012-3456"), 0x00123456u);
    EXPECT_EQ(SerialFromUuid("0123456789ABCDEF"), 0x89ABCDEFu);  // NTFS: the low half
    EXPECT_EQ(SerialFromUuid(""), 0u);
}

TEST(Volume, FeatureFlagsByFileSystem) {
    using namespace FsFlag;
    // Baseline for ext4 and xfs. Below, "noacl" removes PersistentAcls, btrfs always adds
    // FileCompression and adds VolumeIsCompressed only with a compress= option, msdos gets
    // nothing, and an unknown type gets only the two case flags.
    const uint32_t posix = CaseSensitiveSearch | CasePreservedNames | UnicodeOnDisk | PersistentAcls;
    struct Case {
        const char* type;
        const char* options;
        uint32_t flags;
    } cases[] = {
        {"ext4", "rw,relatime", posix | VolumeQuotas},
        {"ext4", "rw,noacl", CaseSensitiveSearch | CasePreservedNames | UnicodeOnDisk | VolumeQuotas},
        {"xfs", "rw", posix | VolumeQuotas},
        {"btrfs", "rw,subvol=/@", posix | FileCompression | VolumeQuotas},
        {"btrfs", "rw,compress=zstd:3", posix | FileCompression | VolumeQuotas | VolumeIsCompressed},
        {"vfat", "rw", CasePreservedNames | UnicodeOnDisk},
        {"exfat", "rw", CasePreservedNames | UnicodeOnDisk},
        {"msdos", "rw", 0},
        {"ntfs3", "rw", posix | FileCompression | VolumeQuotas | NamedStreams},
        {"somefs", "rw", CaseSensitiveSearch | CasePreservedNames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + std::string(" ") + c.options);
        EXPECT_EQ(FileSystemFlags(c.type, c.options), c.flags);
    }
}

}  // namespace
