#include "platform/linux/LinuxPlatform.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <ctime>

#include "tests/platform/QtPrinters.h"

namespace {

// A small machine under a temporary root: /proc, /sys and /dev/disk as the
// platform reads them, and empty folders for the mount points.
class FixtureRoot : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        Write("proc/sys/kernel/osrelease", "6.12.9-amd64\n");
        Write("proc/meminfo",
              "MemTotal:        8000000 kB\nMemFree:  100 kB\nMemAvailable:    2000000 kB\n"
              "SwapTotal:       1000000 kB\nSwapFree:         250000 kB\nCommitted_AS:    3000000 kB\n");
        Write("proc/stat",
              "cpu  100 0 50 4000 100 0 0 0 0 0\ncpu0 50 0 25 2000 50 0 0 0 0 0\n"
              "cpu1 50 0 25 2000 50 0 0 0 0 0\nintr 1 2 3\n");
        Write("proc/cpuinfo",
              "processor\t: 0\ncpu family\t: 6\nmodel\t\t: 158\nstepping\t: 10\n\n"
              "processor\t: 1\ncpu family\t: 6\nmodel\t\t: 158\nstepping\t: 10\n\n"
              "processor\t: 2\n\nprocessor\t: 3\n");
        Write("proc/self/mountinfo",
              "20 1 0:20 / /proc rw - proc proc rw\n"
              "21 1 8:2 / / rw,relatime - ext4 /dev/sda2 rw\n"
              "22 21 8:3 / /home rw,relatime - ext4 /dev/sda3 rw\n"
              "23 21 0:30 / /run rw - tmpfs tmpfs rw\n"
              "24 21 8:17 / /media/usb\\040stick rw,nosuid - vfat /dev/sdb1 rw,fmask=0022\n"
              "25 21 0:45 / /data rw - btrfs /dev/nvme0n1p1 rw,subvol=/@data\n"
              "26 21 8:3 /x /srv rw - ext4 /dev/sda3 rw\n");
        for (const char* folder : {"home", "media/usb stick", "data", "gone", "srv", "run"}) Mkdir(folder);
        // /sys: two disks with partitions, one of them removable, and an NVMe disk.
        Write("sys/block/sda/removable", "0\n");
        Write("sys/block/sda/sda2/partition", "2\n");
        Write("sys/block/sda/sda3/partition", "3\n");
        Write("sys/block/sdb/removable", "1\n");
        Write("sys/block/sdb/sdb1/partition", "1\n");
        Write("sys/block/nvme0n1/removable", "0\n");
        Write("sys/block/nvme0n1/nvme0n1p1/partition", "1\n");
        Link("../../block/sda/sda2", "sys/dev/block/8:2");
        Link("../../block/sda/sda3", "sys/dev/block/8:3");
        Link("../../block/sdb/sdb1", "sys/dev/block/8:17");
        Link("../../block/nvme0n1/nvme0n1p1", "sys/class/block/nvme0n1p1");
        // /dev: the device nodes stand in as files; udev's links point at them.
        for (const char* node : {"dev/sda2", "dev/sda3", "dev/sdb1", "dev/nvme0n1p1"}) Write(node, "");
        Link("../../sda2", "dev/disk/by-label/My\\x20Root");
        Link("../../sda3", "dev/disk/by-label/\\xe3\\x83\\x87\\xe3\\x83\\xbc\\xe3\\x82\\xbf");
        Link("../../sda2", "dev/disk/by-uuid/0a1b2c3d-4e5f-6789-abcd-ef0123456789");
        Link("../../sdb1", "dev/disk/by-uuid/ABCD-1234");
        Link("../../sdz9", "dev/disk/by-uuid/dead-beef");  // a disk that has gone
    }

    QString Path(const QString& relative) const { return dir_.filePath(relative); }
    void Mkdir(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(Path(relative))); }
    void Write(const QString& relative, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(Path(relative)).path());
        QFile f(Path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void Link(const QString& target, const QString& relative) const {
        QDir().mkpath(QFileInfo(Path(relative)).path());
        ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(Path(relative)).constData()), 0);
    }

    QTemporaryDir dir_;
};

int64_t MonotonicUnits() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 10000000 + now.tv_nsec / 100;
}

TEST_F(FixtureRoot, VersionMemoryAndProcessor) {
    LinuxPlatform p(dir_.path());
    const VersionInfo v = p.GetVersion();
    EXPECT_EQ(v.PlatformId, 2u);
    EXPECT_EQ(v.MajorVersion, 6u);
    EXPECT_EQ(v.MinorVersion, 12u);
    EXPECT_EQ(v.BuildNumber, 0x060C09u);

    const MemoryStatus m = p.GetMemoryStatus();
    ASSERT_TRUE(m.Ok);
    EXPECT_EQ(m.TotalPhys, 8000000ull * 1024);
    EXPECT_EQ(m.AvailPhys, 2000000ull * 1024);
    EXPECT_EQ(m.TotalPageFile, 1000000ull * 1024);
    EXPECT_EQ(m.AvailPageFile, 250000ull * 1024);
    EXPECT_EQ(m.TotalVirtual, 9000000ull * 1024);
    EXPECT_EQ(m.AvailVirtual, 6000000ull * 1024);

    const int64_t before = MonotonicUnits();
    const CpuTimes t = p.GetCpuTimes();
    const int64_t after = MonotonicUnits();
    ASSERT_TRUE(t.Ok);
    EXPECT_EQ(t.IdleTime, 4100 * 10000000LL / sysconf(_SC_CLK_TCK));
    EXPECT_EQ(t.ProcessorCount, 2u);
    EXPECT_GE(t.CurrentTime, before);
    EXPECT_LE(t.CurrentTime, after);

    const SystemInfo s = p.GetSystemInfo();
    EXPECT_EQ(s.ProcessorLevel, 6);
    EXPECT_EQ(s.ProcessorRevision, 0x9E0A);
    EXPECT_EQ(s.NumberOfProcessors, 4u);
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_EQ(s.ProcessorArchitecture, 0);
#endif
}

TEST_F(FixtureRoot, EachProcessorFromOneReadingWithTheWhole) {
    LinuxPlatform p(dir_.path());
    const int64_t before = MonotonicUnits();
    const ProcessorTimes t = p.GetProcessorTimes();
    const CpuTimes whole = p.GetCpuTimes();
    ASSERT_TRUE(t.All.Ok);
    EXPECT_EQ(t.All.IdleTime, whole.IdleTime);
    EXPECT_EQ(t.All.ProcessorCount, whole.ProcessorCount);
    EXPECT_GE(t.All.CurrentTime, before);
    EXPECT_LE(t.All.CurrentTime, whole.CurrentTime);
    ASSERT_EQ(t.Processors.size(), 2u);
    EXPECT_EQ(t.Processors[1].Number, 1u);
    EXPECT_EQ(t.Processors[1].IdleTime, 2050 * 10000000LL / sysconf(_SC_CLK_TCK));
    EXPECT_EQ(t.Processors[1].TotalTime, 2125 * 10000000LL / sysconf(_SC_CLK_TCK));
    Write("proc/stat", "");
    EXPECT_FALSE(p.GetProcessorTimes().All.Ok);
    EXPECT_TRUE(p.GetProcessorTimes().Processors.empty());
}

TEST_F(FixtureRoot, MissingProcFilesFailTheirQueriesUntilTheyAppear) {
    QFile::remove(Path("proc/meminfo"));
    QFile::remove(Path("proc/stat"));
    LinuxPlatform p(dir_.path());
    EXPECT_FALSE(p.GetMemoryStatus().Ok);
    EXPECT_FALSE(p.GetCpuTimes().Ok);
    Write("proc/meminfo", "MemTotal: 4000 kB\n");
    Write("proc/stat", "");
    EXPECT_EQ(p.GetMemoryStatus().TotalPhys, 4000u * 1024);
    EXPECT_FALSE(p.GetCpuTimes().Ok);  // an empty file is no reading either
    Write("proc/stat", "cpu 1 2 3 4 5\n");
    EXPECT_TRUE(p.GetCpuTimes().Ok);
}

// The files stay open between ticks; every reading starts from the top again.
TEST_F(FixtureRoot, EveryReadingIsTheWholeFileAsItIsNow) {
    LinuxPlatform p(dir_.path());
    ASSERT_EQ(p.GetMemoryStatus().AvailPhys, 2000000ull * 1024);
    ASSERT_TRUE(p.GetCpuTimes().Ok);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // Rewritten in place, as the kernel regenerates its files, and shorter than before.
        Write("proc/meminfo", "MemTotal: 8000000 kB\nMemAvailable: " + QByteArray::number(round) + " kB\n");
        Write("proc/stat", "cpu 1 2 3 " + QByteArray::number(round * 1000) + " 0\ncpu0 1 2 3 4 5\n");
        const MemoryStatus m = p.GetMemoryStatus();
        EXPECT_EQ(m.AvailPhys, uint64_t(round) * 1024);
        EXPECT_EQ(m.TotalPageFile, 0u);  // nothing left over from the longer text before
        const CpuTimes t = p.GetCpuTimes();
        EXPECT_EQ(t.IdleTime, round * 1000 * 10000000LL / sysconf(_SC_CLK_TCK));
        EXPECT_EQ(t.ProcessorCount, 1u);
    }
}

TEST_F(FixtureRoot, LongFilesAreReadWhole) {
    // More than the first buffer holds: the figures at the end still count.
    QByteArray meminfo = "MemTotal: 8000 kB\n";
    for (int i = 0; i < 2000; ++i) meminfo += "Padding" + QByteArray::number(i) + ": 1 kB\n";
    meminfo += "MemAvailable: 3000 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\nCommitted_AS: 1000 kB\n";
    ASSERT_GT(meminfo.size(), 32768);
    Write("proc/meminfo", meminfo);
    LinuxPlatform p(dir_.path());
    for (int i = 0; i < 2; ++i) {
        const MemoryStatus m = p.GetMemoryStatus();
        EXPECT_EQ(m.AvailPhys, 3000u * 1024);
        EXPECT_EQ(m.AvailVirtual, 7000u * 1024);
    }
}

TEST_F(FixtureRoot, DrivesFromMountsAndSysfs) {
    LinuxPlatform p(dir_.path());
    const QList<LogicalDrive> drives = p.GetLogicalDrives();
    QStringList seen;
    for (const LogicalDrive& d : drives) seen << QStringLiteral("%1=%2").arg(d.Root).arg(int(d.Kind));
    // The stick's partition is removable because its disk is; the btrfs
    // subvolume is found through its source device; /srv is /home's disk again.
    EXPECT_EQ(seen, QStringList({"/=3", "/home=3", "/media/usb stick=2", "/data=3"}));
}

TEST_F(FixtureRoot, FreeSpaceOnlyForMountedDrives) {
    LinuxPlatform p(dir_.path());
    struct statvfs st {};
    ASSERT_EQ(statvfs(QFile::encodeName(dir_.path()).constData(), &st), 0);
    const DiskSpace root = p.GetDiskFreeSpace("/");
    ASSERT_TRUE(root.Ok);
    EXPECT_GT(root.TotalBytes, 0u);
    EXPECT_LE(root.TotalBytes, uint64_t(st.f_blocks) * st.f_frsize);
    EXPECT_LE(root.FreeBytesAvailable, root.TotalFreeBytes);
    EXPECT_LE(root.FreeBytesAvailable, root.TotalBytes);
    EXPECT_TRUE(p.GetDiskFreeSpace("/media/usb stick").Ok);
    EXPECT_TRUE(p.GetDiskFreeSpace("/home/").Ok);
    // An empty folder where a drive used to be mounted is not that drive.
    EXPECT_FALSE(p.GetDiskFreeSpace("/gone").Ok);
    EXPECT_FALSE(p.GetDiskFreeSpace("/nowhere").Ok);
    EXPECT_FALSE(p.GetDiskFreeSpace("").Ok);
}

TEST_F(FixtureRoot, AnUnmountedDriveHasNoSpace) {
    LinuxPlatform p(dir_.path());
    ASSERT_TRUE(p.GetDiskFreeSpace("/home").Ok);
    // The mount table loses /home; its empty folder stays.
    QByteArray mountinfo;
    {
        QFile f(Path("proc/self/mountinfo"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        mountinfo = f.readAll();
    }
    Write("proc/self/mountinfo",
          QByteArray(mountinfo).replace("22 21 8:3 / /home rw,relatime - ext4 /dev/sda3 rw\n", ""));
    EXPECT_FALSE(p.GetDiskFreeSpace("/home").Ok);
    EXPECT_TRUE(p.GetDiskFreeSpace("/data").Ok);
    Write("proc/self/mountinfo", mountinfo);
    EXPECT_TRUE(p.GetDiskFreeSpace("/home").Ok);
}

// The platform with file-system figures of the test's choosing.
class ScriptedStatvfs : public LinuxPlatform {
public:
    using LinuxPlatform::LinuxPlatform;
    struct statvfs Next {};
    int StatFileSystem(const char*, struct statvfs& out) override {
        out = Next;
        return 0;
    }
};

// The drive meter's figures as df works out Use%: the blocks reserved for other
// users count neither as free nor as part of the size. (The rounding of the
// share is the meter's; its tests hold it against df.)
TEST_F(FixtureRoot, DriveUsageLeavesOutBlocksReservedForOthers) {
    struct Row {
        const char* name;
        unsigned long frsize;
        fsblkcnt_t blocks, bfree, bavail;
    } rows[] = {
        // This machine's root: 252 GiB of which 170 GiB reserved; df says 18 %,
        // the whole-disk share would have said 69 %.
        {"large reserve", 4096, 66053021, 61603955, 20635231},
        {"ext4's 5 %", 4096, 1000000, 300000, 250000},
        {"no reserve", 1024, 1000, 250, 250},
        {"reserve all used", 4096, 1000, 50, 0},
        {"empty", 4096, 1000, 1000, 950},
    };
    ScriptedStatvfs p(dir_.path());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        p.Next = {};
        p.Next.f_bsize = 65536;  // the preferred I/O size is not the unit of the counts
        p.Next.f_frsize = r.frsize;
        p.Next.f_blocks = r.blocks;
        p.Next.f_bfree = r.bfree;
        p.Next.f_bavail = r.bavail;
        for (const char* root : {"/", "/home"}) {
            const DiskSpace space = p.GetDiskFreeSpace(root);
            ASSERT_TRUE(space.Ok);
            EXPECT_EQ(space.FreeBytesAvailable, uint64_t(r.bavail) * r.frsize);
            EXPECT_EQ(space.TotalBytes, uint64_t(r.blocks - (r.bfree - r.bavail)) * r.frsize);
            EXPECT_EQ(space.TotalFreeBytes, uint64_t(r.bfree) * r.frsize);
        }
    }
    EXPECT_FALSE(p.GetDiskFreeSpace("/gone").Ok);  // figures or not, an unmounted drive has none
}

TEST_F(FixtureRoot, OddFileSystemFiguresStayInRange) {
    ScriptedStatvfs p(dir_.path());
    // More available than free (some network file systems), a zero fragment
    // size, counts that overflow 64 bits in bytes.
    p.Next.f_bsize = 4096;
    p.Next.f_frsize = 0;
    p.Next.f_blocks = 100;
    p.Next.f_bfree = 10;
    p.Next.f_bavail = 20;
    DiskSpace space = p.GetDiskFreeSpace("/");
    ASSERT_TRUE(space.Ok);
    EXPECT_EQ(space.TotalBytes, 100u * 4096);
    EXPECT_EQ(space.FreeBytesAvailable, 20u * 4096);
    p.Next.f_frsize = 1u << 20;
    p.Next.f_blocks = fsblkcnt_t(1) << 50;
    p.Next.f_bfree = p.Next.f_bavail = fsblkcnt_t(1) << 49;
    space = p.GetDiskFreeSpace("/");
    EXPECT_EQ(space.TotalBytes, UINT64_MAX);
    EXPECT_LE(space.FreeBytesAvailable, space.TotalBytes);
}

TEST_F(FixtureRoot, VolumeInformation) {
    LinuxPlatform p(dir_.path());
    struct statvfs st {};
    ASSERT_EQ(statvfs(QFile::encodeName(dir_.path()).constData(), &st), 0);
    using namespace FsFlag;
    const uint32_t ext4 = CaseSensitiveSearch | CasePreservedNames | UnicodeOnDisk | PersistentAcls | VolumeQuotas;

    const VolumeInfo root = p.GetVolumeInformation("/");
    ASSERT_TRUE(root.Ok);
    EXPECT_EQ(root.Label, "My Root");
    EXPECT_EQ(root.SerialNumber, 0x0A1B2C3Du);
    EXPECT_EQ(root.FileSystemName, "ext4");
    EXPECT_EQ(root.MaxComponentLength, uint32_t(st.f_namemax));
    EXPECT_EQ(root.FileSystemFlags, ext4);

    const VolumeInfo home = p.GetVolumeInformation("/home");
    ASSERT_TRUE(home.Ok);
    EXPECT_EQ(home.Label, QString::fromUtf8("データ"));
    EXPECT_EQ(home.SerialNumber, 0u);

    const VolumeInfo stick = p.GetVolumeInformation("/media/usb stick");
    ASSERT_TRUE(stick.Ok);
    EXPECT_EQ(stick.Label, "");
    EXPECT_EQ(stick.SerialNumber, 0xABCD1234u);
    EXPECT_EQ(stick.FileSystemName, "vfat");
    EXPECT_EQ(stick.FileSystemFlags, CasePreservedNames | UnicodeOnDisk);

    EXPECT_FALSE(p.GetVolumeInformation("/gone").Ok);
    EXPECT_FALSE(p.SetVolumeLabel("/", "NEW"));
    EXPECT_EQ(p.GetVolumeInformation("/").Label, "My Root");
}

TEST(LinuxPlatform, NoWindowsOnlySources) {
    LinuxPlatform p;
    EXPECT_EQ(p.ReadDynDataDword("PerfStats\\StatData", "KERNEL\\CPUUsage"), std::nullopt);
    EXPECT_EQ(p.FreeSystemResources(p.GetSystemDirectory() + "/RSRC32.DLL", 0), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(p.GetSystemDirectory() + "/RSRC32.DLL"));
    EXPECT_EQ(p.PerformanceFrequency(), 1000000000);
    const int64_t first = p.PerformanceCounter();
    EXPECT_GE(p.PerformanceCounter(), first);
#if defined(__x86_64__) || defined(__i386__)
    const auto tsc = p.ReadTimeStampCounter();
    ASSERT_TRUE(tsc.has_value());
    EXPECT_GE(*p.ReadTimeStampCounter(), *tsc);
#endif
}

// The running machine, to catch what fixtures cannot show (real /proc files
// report a size of 0; the mount table is the live one).
// What holds on any Linux machine, whatever its mounts: the drive listing and
// volume details are covered by the fixture trees and the private mount
// namespace below.
TEST(LinuxPlatform, ReadsThisMachine) {
    LinuxPlatform p;
    const MemoryStatus m = p.GetMemoryStatus();
    ASSERT_TRUE(m.Ok);
    EXPECT_GT(m.TotalPhys, 0u);
    EXPECT_LE(m.AvailPhys, m.TotalPhys);
    EXPECT_EQ(m.TotalVirtual, m.TotalPhys + m.TotalPageFile);
    EXPECT_LT(m.AvailVirtual, m.TotalVirtual);  // this test's own pages are committed

    const CpuTimes a = p.GetCpuTimes();
    const CpuTimes b = p.GetCpuTimes();
    ASSERT_TRUE(a.Ok && b.Ok);
    EXPECT_GE(a.ProcessorCount, 1u);
    EXPECT_GE(b.IdleTime, a.IdleTime);
    EXPECT_GE(b.CurrentTime, a.CurrentTime);
    EXPECT_GE(p.GetSystemInfo().NumberOfProcessors, 1u);

    EXPECT_EQ(p.GetVersion().PlatformId, 2u);
    EXPECT_GE(p.GetVersion().MajorVersion, 6u);

    const DiskSpace space = p.GetDiskFreeSpace("/");
    ASSERT_TRUE(space.Ok);
    EXPECT_GT(space.TotalBytes, 0u);
    EXPECT_LE(space.FreeBytesAvailable, space.TotalBytes);
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_FALSE(p.GetDiskFreeSpace(folder.path()).Ok);  // a folder, not a mount point
}

// The network, disk-activity and processor sources of the running machine
// (a VM may have no sensors and no battery; those must answer "none", not fail).
TEST(LinuxPlatform, ReadsThisMachinesDevices) {
    LinuxPlatform p;
    const NetworkSample net = p.GetNetworkSample();
    ASSERT_TRUE(net.Ok);
    ASSERT_TRUE(net.Find(u"lo"));
    bool loopback = false;
    for (const NetworkInterface& i : p.GetNetworkInterfaces()) loopback |= i.Name == "lo" && i.Loopback;
    EXPECT_TRUE(loopback);
    EXPECT_TRUE(p.GetNetworkLink("lo").Ok);
    const NetworkSample later = p.GetNetworkSample();
    EXPECT_GE(later.Time, net.Time);
    EXPECT_TRUE(CounterGrowth(net.Find(u"lo")->ReceivedBytes, later.Find(u"lo")->ReceivedBytes));

    const DiskActivitySample disks = p.GetDiskActivity();
    ASSERT_TRUE(disks.Ok);
    for (const DiskActivity& d : disks.Disks) {
        EXPECT_FALSE(d.Name.startsWith("loop")) << d.Name.toStdString();
        EXPECT_TRUE(QFileInfo::exists("/sys/block/" + d.Name)) << d.Name.toStdString();
    }

    const ProcessorTimes cpus = p.GetProcessorTimes();
    ASSERT_TRUE(cpus.All.Ok);
    EXPECT_EQ(cpus.Processors.size(), size_t(cpus.All.ProcessorCount));
    for (const ProcessorTime& c : cpus.Processors) EXPECT_LE(c.IdleTime, c.TotalTime);

    for (const TemperatureSensor& s : p.GetTemperatureSensors()) {
        EXPECT_FALSE(s.Id.isEmpty());
        EXPECT_EQ(p.ReadTemperature(s.Id).Id, s.Id);
    }
    for (const BatteryStatus& b : p.GetBatteries()) EXPECT_FALSE(b.Name.isEmpty());
}

constexpr int kNoMountNamespace = 77;

void WriteTo(const char* path, const QByteArray& text) {
    QFile f(QString::fromLatin1(path));
    if (f.open(QIODevice::WriteOnly)) f.write(text);
}

// In a child process with a mount namespace of its own: a drive mounted and
// unmounted under a platform that keeps the live mount table open. Returns 0
// when every step went as it should, else the number of the step that failed.
int MountAndUnmount(const QString& point) {
    const QByteArray path = QFile::encodeName(point);
    if (unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return kNoMountNamespace;
        WriteTo("/proc/self/setgroups", "deny");
        WriteTo("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1");
        WriteTo("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1");
    }
    // Nothing done here may reach the machine's own mount table.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kNoMountNamespace;
    LinuxPlatform p;
    if (p.GetDiskFreeSpace(point).Ok) return 1;  // a folder, not yet a drive
    if (mount("kova-test", path.constData(), "tmpfs", 0, "size=1m") != 0) return kNoMountNamespace;
    for (int i = 0; i < 2; ++i) {
        const DiskSpace space = p.GetDiskFreeSpace(point);
        if (!space.Ok || space.TotalBytes != 1u << 20) return 2 + i;
    }
    if (p.GetVolumeInformation(point).FileSystemName != QLatin1String("tmpfs")) return 8;
    if (umount(path.constData()) != 0) return 4;
    if (p.GetDiskFreeSpace(point).Ok) return 5;  // the folder is on / again, which is not this drive
    if (p.GetVolumeInformation(point).Ok) return 9;
    if (mount("kova-test", path.constData(), "tmpfs", 0, "size=2m") != 0) return 6;
    if (p.GetDiskFreeSpace(point).TotalBytes != 2u << 20) return 7;
    return 0;
}

TEST(LinuxPlatform, FollowsTheLiveMountTable) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(MountAndUnmount(folder.path()));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoMountNamespace)
        GTEST_SKIP() << "this machine gives a test no mount namespace of its own (neither as root nor as a user)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed";
}

// What this process has read so far, in bytes (read, pread and their kin).
uint64_t BytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toULongLong();
    return 0;
}

// The drive settings ask for the volume information of every listed drive at
// each click: a thousand questions read the live mount table once, not once each.
TEST(LinuxPlatform, VolumeQueriesReadTheMountTableOncePerChange) {
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const qsizetype tableBytes = table.readAll().size();
    ASSERT_GT(tableBytes, 0);
    LinuxPlatform p;
    ASSERT_TRUE(p.GetVolumeInformation("/").Ok);
    const uint64_t before = BytesRead();
    ASSERT_GT(before, 0u) << "/proc/self/io counts what a process reads";
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(p.GetVolumeInformation("/").Ok);
    EXPECT_LT(BytesRead() - before, uint64_t(2 * tableBytes + 4096));
}

TEST(LinuxPlatform, OffscreenDesktopFallsBackToTheScreen) {
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) GTEST_SKIP() << "runs on the offscreen platform";
    LinuxPlatform p;
    const PixelRect screen = p.GetScreenRect();
    const PixelRect work = p.GetWorkArea();
    EXPECT_GT(screen.Right - screen.Left, 0);
    EXPECT_GT(screen.Bottom - screen.Top, 0);
    EXPECT_GE(work.Left, screen.Left);
    EXPECT_LE(work.Right, screen.Right);
    p.SetWorkArea(PixelRect{0, 0, 10, 10});  // nothing to reserve off X11, and no crash
    EXPECT_EQ(p.GetWorkArea(), work);
    EXPECT_FALSE(p.CanMakeTranslucent());
    EXPECT_FALSE(p.RunDesktopCommand(DesktopCommand::Cascade, 0));
}

}  // namespace
