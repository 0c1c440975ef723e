/*
 * Implements Platform on Linux by reading /proc and /sys beneath root_, so a fixture tree can
 * stand in for the live system. Figures read at every tick come from kept-open files (meminfo_,
 * stat_, mountinfo_) through one shared buffer_. Network, sensor, battery and disk activity calls
 * are handed to their own source objects, and window and work-area calls go to an X11Desktop made
 * on first use. The mount table is reread only when the kernel signals a change, and each reread
 * bumps mountsGeneration_. MountAt and GetDiskFreeSpace compare that number against their own to
 * know when their cached answers are stale.
 */
#include "platform/linux/LinuxPlatform.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/DevicePixels.h"
#include "platform/linux/BatterySource.h"
#include "platform/linux/DiskActivitySource.h"
#include "platform/linux/LogindSession.h"
#include "platform/linux/NetworkSource.h"
#include "platform/linux/ProcText.h"
#include "platform/linux/SensorSource.h"
#include "platform/x11/X11Desktop.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#define KOVA_X86 1
#endif

namespace {

// primaryScreen needs a QGuiApplication. Under a plain QCoreApplication, or with none, this gives
// null, and callers fall back to an empty rect.
QScreen* PrimaryScreen() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

// The file a path names, or where a dangling link of a fixture tree points.
QString ResolvedPath(const QString& path) {
    // canonicalFilePath is empty when the target does not exist. In that case the link's own
    // target, or else the absolute path, is returned cleaned.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    return info.isSymLink() ? QDir::cleanPath(info.symLinkTarget()) : QDir::cleanPath(info.absoluteFilePath());
}

// The entry of a /dev/disk/by-* folder that points at device, escapes decoded.
QString LinkNameFor(const QString& folder, const QString& device) {
    const QDir dir(folder);
    // Entries are walked in name order and the first whose resolved target equals device wins. The
    // result is empty when none points at device.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        if (ResolvedPath(entry.filePath()) == device) return DecodeUdevName(entry.fileName());
    return {};
}

// A file the kernel would run: an ELF image or a script with "#!". An
// executable bit alone is not enough (every file on a FAT stick has it).
bool IsProgramFile(const QFileInfo& info) {
    // Only the first four bytes are read, and the ELF magic or "#!" marks a program.
    if (!info.isFile() || !info.isExecutable()) return false;
    QFile f(info.filePath());
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(4);
    return head.startsWith(
               "\x7F"
               "ELF") ||
           head.startsWith("#!");
}

// Returns UINT64_MAX when a × b would pass it; b of zero gives 0.
uint64_t SaturatingProduct(uint64_t a, uint64_t b) { return b && a > UINT64_MAX / b ? UINT64_MAX : a * b; }

// Free space as the calling user sees it: the blocks reserved for other users
// (root's share on ext4) count neither as free nor as part of the size, as df
// shows them.
DiskSpace SpaceFrom(const struct statvfs& st) {
    // f_frsize is the unit of the block counts, with f_bsize used only when it is 0. Example:
    // f_blocks 1000, f_bfree 300, f_bavail 250 and a unit of 4096 give reserved 50, total 950 ×
    // 4096, available 250 × 4096 and total free 300 × 4096. The max with f_bavail keeps the total
    // from falling below what is available.
    const uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    const uint64_t reserved = st.f_bfree > st.f_bavail ? uint64_t(st.f_bfree - st.f_bavail) : 0;
    const uint64_t blocks = std::max<uint64_t>(st.f_blocks > reserved ? st.f_blocks - reserved : 0, st.f_bavail);
    DiskSpace space;
    space.Ok = true;
    space.FreeBytesAvailable = SaturatingProduct(st.f_bavail, unit);
    space.TotalBytes = SaturatingProduct(blocks, unit);
    space.TotalFreeBytes = SaturatingProduct(st.f_bfree, unit);
    return space;
}

}  // namespace

std::unique_ptr<Platform> CreateSystemPlatform() { return std::make_unique<LinuxPlatform>(); }

// An empty root means the live system. The clock tick rate is held to at least 1, so tick
// conversions never divide by zero.
LinuxPlatform::LinuxPlatform(const QString& root)
    : root_(QDir::cleanPath(root.isEmpty() ? QStringLiteral("/") : root)),
      ticksPerSecond_(std::max(sysconf(_SC_CLK_TCK), 1L)),
      meminfo_(QFile::encodeName(Under(QStringLiteral("/proc/meminfo")))),
      stat_(QFile::encodeName(Under(QStringLiteral("/proc/stat")))),
      mountinfo_(QFile::encodeName(Under(QStringLiteral("/proc/self/mountinfo")))),
      network_(std::make_unique<NetworkSource>(root_)),
      sensors_(std::make_unique<SensorSource>(root_)),
      batteries_(std::make_unique<BatterySource>(root_)),
      disks_(std::make_unique<DiskActivitySource>(root_)) {}

LinuxPlatform::~LinuxPlatform() = default;

// For example, root "/srv/t" and "/proc/stat" give "/srv/t/proc/stat"; with root "/" the path is
// used as given.
QString LinuxPlatform::Under(const QString& path) const {
    if (root_ == QLatin1String("/")) return path;
    return QDir::cleanPath(root_ + QLatin1Char('/') + path);
}

QByteArray LinuxPlatform::ReadFile(const QString& path) const {
    // Plain reads to the end: /proc files report a size of 0, and these are
    // read at every tick.
    const int fd = open(QFile::encodeName(Under(path)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    QByteArray all;
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried. End of file or any other error ends the loop,
        // and what was read so far is kept.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        all.append(buffer, n);
    }
    close(fd);
    return all;
}

VersionInfo LinuxPlatform::GetVersion() {
    QByteArray release = ReadFile(QStringLiteral("/proc/sys/kernel/osrelease"));
    // Falls back to uname when the file gives nothing, e.g. when a tree lacks it.
    if (release.isEmpty()) {
        struct utsname names {};
        if (uname(&names) == 0) release = names.release;
    }
    return ParseOsRelease(release);
}

SystemInfo LinuxPlatform::GetSystemInfo() {
    SystemInfo info;
#if defined(KOVA_X86)
    info.ProcessorArchitecture = 0;
#elif defined(__arm__) || defined(__aarch64__)
    info.ProcessorArchitecture = 5;
#else
    info.ProcessorArchitecture = 0xFFFF;
#endif
    CpuInfoFields cpu = ParseCpuInfo(ReadFile(QStringLiteral("/proc/cpuinfo")));
#if defined(KOVA_X86)
    // CPUID leaf 1 is asked only when /proc/cpuinfo gave no family. By its documented encoding, an
    // EAX of 0x000906EA gives stepping 0xA and base family 6. Because the family is 6, the model
    // is 0x9E: extended model 9 above base model 0xE.
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!cpu.Family && __get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        const int baseFamily = int((eax >> 8) & 0xF);
        const int baseModel = int((eax >> 4) & 0xF);
        cpu.Family = baseFamily == 0xF ? baseFamily + int((eax >> 20) & 0xFF) : baseFamily;
        cpu.Model = (baseFamily == 0x6 || baseFamily == 0xF) ? baseModel | int((eax >> 12) & 0xF0) : baseModel;
        cpu.Stepping = int(eax & 0xF);
    }
#endif
    info.ProcessorLevel = int16_t(std::clamp(cpu.Family.value_or(0), 0, 0x7FFF));
    // The model goes in the high byte and the stepping in the low one, so model 0x9E with stepping
    // 0xA gives 0x9E0A. The family is clamped to fit int16_t.
    info.ProcessorRevision = uint16_t((cpu.Model.value_or(0) & 0xFF) << 8 | (cpu.Stepping.value_or(0) & 0xFF));
    info.NumberOfProcessors = cpu.Processors;
    // Each fallback is tried only when the one before found nothing, and the sysconf count is held
    // to at least 1.
    if (info.NumberOfProcessors == 0)
        info.NumberOfProcessors = ParseProcStat(ReadFile(QStringLiteral("/proc/stat")), 100).ProcessorCount;
    if (info.NumberOfProcessors == 0) info.NumberOfProcessors = uint32_t(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    return info;
}

QString LinuxPlatform::GetSystemDirectory() { return QStringLiteral("/usr/lib"); }

MemoryStatus LinuxPlatform::GetMemoryStatus() { return ParseMemoryStatus(meminfo_.Read(buffer_)); }

CpuTimes LinuxPlatform::GetCpuTimes() {
    CpuTimes t = ParseProcStat(stat_.Read(buffer_), ticksPerSecond_);
    if (!t.Ok) return t;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Monotonic time in 100 ns units: 2 s and 500 ns give 20,000,005.
    t.CurrentTime = int64_t(now.tv_sec) * 10000000 + now.tv_nsec / 100;
    return t;
}

ProcessorTimes LinuxPlatform::GetProcessorTimes() {
    ProcessorTimes times;
    // Parses like GetCpuTimes, and fills the per-processor times in the same pass.
    times.All = ParseProcStat(stat_.Read(buffer_), ticksPerSecond_, &times.Processors);
    if (!times.All.Ok) return times;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    times.All.CurrentTime = int64_t(now.tv_sec) * 10000000 + now.tv_nsec / 100;
    return times;
}

NetworkSample LinuxPlatform::GetNetworkSample() { return network_->Sample(); }
std::vector<NetworkInterface> LinuxPlatform::GetNetworkInterfaces() { return network_->Interfaces(); }
NetworkLink LinuxPlatform::GetNetworkLink(const QString& name) { return network_->Link(name); }
std::vector<TemperatureSensor> LinuxPlatform::GetTemperatureSensors() { return sensors_->Sensors(); }
TemperatureSensor LinuxPlatform::ReadTemperature(const QString& id) { return sensors_->Read(id); }
std::vector<BatteryStatus> LinuxPlatform::GetBatteries() { return batteries_->Batteries(); }
DiskActivitySample LinuxPlatform::GetDiskActivity() { return disks_->Sample(); }

// There is no Linux source for this figure, so the answer is always nullopt.
std::optional<int32_t> LinuxPlatform::ReadDynDataDword(const QString&, const QString&) { return std::nullopt; }

std::optional<int64_t> LinuxPlatform::ReadTimeStampCounter() {
#if defined(KOVA_X86)
    return int64_t(__rdtsc());
#else
    return std::nullopt;
#endif
}

// Matches PerformanceCounter, which counts nanoseconds.
int64_t LinuxPlatform::PerformanceFrequency() { return 1000000000; }

int64_t LinuxPlatform::PerformanceCounter() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::optional<int32_t> LinuxPlatform::FreeSystemResources(const QString&, int32_t) { return std::nullopt; }

std::optional<BlockDevice> LinuxPlatform::LookUpBlockDevice(const MountEntry& mount) const {
    QString node;
    // Major 0 is the kernel's unnamed devices, which have no block folder; for them only the
    // source device can lead to one.
    if (mount.Major != 0)
        node = QFileInfo(Under(QStringLiteral("/sys/dev/block/%1:%2").arg(mount.Major).arg(mount.Minor)))
                   .canonicalFilePath();
    if (node.isEmpty() && mount.Source.startsWith(QLatin1String("/dev/"))) {
        // btrfs subvolumes carry anonymous device numbers: go by the source device.
        const QString name = ResolvedPath(Under(mount.Source)).section(QLatin1Char('/'), -1);
        if (!name.isEmpty()) node = QFileInfo(Under(QStringLiteral("/sys/class/block/") + name)).canonicalFilePath();
    }
    if (node.isEmpty()) return std::nullopt;
    // A partition's removable flag is its disk's.
    QString disk = node;
    // For example, .../block/sda/sda1 has a partition file, so disk becomes .../block/sda and Disk
    // is "sda".
    if (QFileInfo::exists(node + QStringLiteral("/partition"))) disk = QFileInfo(node).path();
    QFile removable(disk + QStringLiteral("/removable"));
    BlockDevice device;
    device.Disk = QFileInfo(disk).fileName();
    // The device is removable only when the file opens and holds exactly "1" after trimming.
    device.Removable = removable.open(QIODevice::ReadOnly) && removable.readAll().trimmed() == "1";
    return device;
}

QList<LogicalDrive> LinuxPlatform::GetLogicalDrives() {
    const QList<MountEntry> mounts = VisibleMounts(ParseMountInfo(ReadFile(QStringLiteral("/proc/self/mountinfo"))));
    // Each mount is resolved to its block device through LookUpBlockDevice while the drive list is
    // built.
    return ListDrives(mounts, [this](const MountEntry& m) { return LookUpBlockDevice(m); });
}

std::optional<MountEntry> LinuxPlatform::MountAt(const QString& root) {
    // The volume information of a thousand drives is asked for at every click
    // in the drive settings: the table is parsed once per change of it.
    RefreshMounts();
    // The map is rebuilt only when RefreshMounts has bumped the generation. Lookups use the
    // cleaned root, so "/mnt/x/" finds "/mnt/x".
    if (visibleGeneration_ != mountsGeneration_) {
        visibleMounts_.clear();
        for (const MountEntry& m : VisibleMounts(ParseMountInfo(mounts_))) visibleMounts_.insert(m.MountPoint, m);
        visibleGeneration_ = mountsGeneration_;
    }
    const auto found = visibleMounts_.constFind(QDir::cleanPath(root));
    if (found == visibleMounts_.constEnd()) return std::nullopt;
    return *found;
}

int LinuxPlatform::StatFileSystem(const char* path, struct statvfs& out) { return statvfs(path, &out); }

void LinuxPlatform::RefreshMounts() {
    // The poll has a zero timeout. No event means the cached table still holds and nothing is
    // read.
    if (mountsCurrent_ && mountsSignalled_) {
        // The kernel raises POLLPRI on an open mount table once per change.
        pollfd p{mountinfo_.Descriptor(), POLLPRI, 0};
        if (poll(&p, 1, 0) == 0 || !(p.revents & (POLLPRI | POLLERR))) return;
    }
    const int fd = mountinfo_.Descriptor();
    struct statfs fs {};
    // POLLPRI is only trusted on the proc file system. A plain mountinfo file, as in a fixture
    // tree, is reread at every call.
    mountsSignalled_ = fd >= 0 && fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
    mounts_ = mountinfo_.ReadAll();
    mountsCurrent_ = mountinfo_.IsOpen();  // a failed read closed it: read again next time
    ++mountsGeneration_;
}

DiskSpace LinuxPlatform::GetDiskFreeSpace(const QString& root) {
    if (root.isEmpty()) return {};
    // Each asked-for root caches its path under root_, its cleaned mount point, and whether it was
    // mounted at the last generation checked.
    auto it = drivePaths_.find(root);
    if (it == drivePaths_.end()) {
        if (drivePaths_.size() >= 64) drivePaths_.clear();  // only a handful of drives are ever asked for
        DrivePath drive;
        drive.Path = QFile::encodeName(Under(root));
        drive.MountPoint = QDir::cleanPath(root);
        it = drivePaths_.insert(root, drive);
    }
    // A drive that is no longer mounted must not report the space of whatever
    // file system now holds its empty mount point.
    if (it->MountPoint != QLatin1String("/")) {
        // Only "/" skips this check. For other roots, the mounted test is redone only when the
        // generation has moved since it was last made.
        RefreshMounts();
        if (it->Generation != mountsGeneration_) {
            it->Mounted = HasMountPoint(mounts_, it->MountPoint);
            it->Generation = mountsGeneration_;
        }
        if (!it->Mounted) return {};
    }
    struct statvfs st {};
    if (StatFileSystem(it->Path.constData(), st) != 0) return {};
    return SpaceFrom(st);
}

VolumeInfo LinuxPlatform::GetVolumeInformation(const QString& root) {
    VolumeInfo info;
    if (root.isEmpty()) return info;
    const std::optional<MountEntry> mount = MountAt(root);
    // A root without a mount entry of its own gets nothing, except "/", which still reports its
    // name length from statvfs.
    if (!mount && QDir::cleanPath(root) != QLatin1String("/")) return info;
    struct statvfs st {};
    if (statvfs(QFile::encodeName(Under(root)).constData(), &st) != 0) return info;
    info.Ok = true;
    info.MaxComponentLength = uint32_t(st.f_namemax);
    // Without a mount entry there is no type, flags, label or serial to give.
    if (!mount) return info;
    info.FileSystemName = mount->FsType;
    info.FileSystemFlags = FileSystemFlags(mount->FsType, mount->Options);
    // Label and serial are sought only for sources under /dev. Both the source and each by-label
    // or by-uuid link are resolved to a device path, and the two paths must match.
    if (mount->Source.startsWith(QLatin1String("/dev/"))) {
        const QString device = ResolvedPath(Under(mount->Source));
        info.Label = LinkNameFor(Under(QStringLiteral("/dev/disk/by-label")), device);
        info.SerialNumber = SerialFromUuid(LinkNameFor(Under(QStringLiteral("/dev/disk/by-uuid")), device));
    }
    return info;
}

bool LinuxPlatform::SetVolumeLabel(const QString&, const QString&) {
    // Relabelling needs the file system's own tool and root rights.
    return false;
}

X11Desktop* LinuxPlatform::Desktop() {
    // The X11Desktop is made at most once, and only under a QGuiApplication. A handler set earlier
    // is passed on at that point, and null is returned when the desktop is not available.
    if (!desktopTried_ && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        desktopTried_ = true;
        desktop_ = std::make_unique<X11Desktop>();
        if (desktopChanged_) desktop_->SetChangeHandler(desktopChanged_);
    }
    return desktop_ && desktop_->Available() ? desktop_.get() : nullptr;
}

PixelRect LinuxPlatform::GetWorkArea() {
    if (X11Desktop* d = Desktop()) return d->GetWorkArea();
    const QScreen* screen = PrimaryScreen();
    return screen ? ToDevice(screen->availableGeometry(), ScaleOf(screen)) : PixelRect{};
}

void LinuxPlatform::SetWorkArea(const PixelRect& rect) {
    if (X11Desktop* d = Desktop()) d->SetWorkArea(rect);
}

void LinuxPlatform::SetStrutWindow(NativeWindow window, const PixelRect& bar) {
    if (X11Desktop* d = Desktop()) d->SetStrutWindow(window, bar);
}

PixelRect LinuxPlatform::GetScreenRect() {
    if (X11Desktop* d = Desktop()) return d->GetScreenRect();
    const QScreen* screen = PrimaryScreen();
    return screen ? ToDevice(screen->geometry(), ScaleOf(screen)) : PixelRect{};
}

void LinuxPlatform::SetDesktopChangeHandler(std::function<void(DesktopChange)> handler) {
    // The handler is kept so that a desktop made later still gets it.
    desktopChanged_ = std::move(handler);
    if (X11Desktop* d = Desktop()) d->SetChangeHandler(desktopChanged_);
}

void LinuxPlatform::PrepareDockWindow(NativeWindow window, const PixelRect& bar) {
    if (X11Desktop* d = Desktop()) d->PrepareDockWindow(window, bar);
}

void LinuxPlatform::SetTopMost(NativeWindow window) {
    if (X11Desktop* d = Desktop()) d->SetTopMost(window);
}

void LinuxPlatform::SetWindowDecorations(NativeWindow window, bool close, bool minimize, bool maximize) {
    if (X11Desktop* d = Desktop()) d->SetWindowDecorations(window, close, minimize, maximize);
}

bool LinuxPlatform::CanMakeTranslucent() {
    X11Desktop* d = Desktop();
    return d && d->CanMakeTranslucent();
}

void LinuxPlatform::SetWindowAlpha(NativeWindow window, int32_t alpha) {
    if (X11Desktop* d = Desktop()) d->SetWindowAlpha(window, alpha);
}

void LinuxPlatform::PlaceWindow(NativeWindow window, const PixelRect& rect) {
    if (X11Desktop* d = Desktop()) d->PlaceWindow(window, rect);
}

std::unique_ptr<PictureWindow> LinuxPlatform::CreatePictureWindow(NativeWindow parent) {
    X11Desktop* d = Desktop();
    return d ? d->CreatePictureWindow(parent) : nullptr;
}

bool LinuxPlatform::RunDesktopCommand(DesktopCommand command, NativeWindow bar) {
    X11Desktop* d = Desktop();
    return d && d->RunDesktopCommand(command, bar);
}

SessionResult LinuxPlatform::ExitSession(SessionExit how) { return RequestSessionExit(how); }

bool LinuxPlatform::AcquireInstanceLock(const QString& programName) { return locks_.Acquire(programName); }

int32_t LinuxPlatform::ShellOpen(const QString& path, std::function<void()> failedLater) {
    const QFileInfo info(path);
    // Returns 42 when something was started and 0 otherwise. A missing or empty path gives 0
    // without starting anything.
    if (path.isEmpty() || !info.exists()) return 0;
    const QString absolute = info.absoluteFilePath();
    // Program files are started directly and detached, in the current folder. Anything else goes
    // to xdg-open, which alone can report a later failure through failedLater.
    if (IsProgramFile(info)) return QProcess::startDetached(absolute, {}, QDir::currentPath()) ? 42 : 0;
    // The desktop's opener, started directly: it works the same whatever Qt
    // platform plug-in runs, and no shell ever sees the path.
    return opener_.Open(absolute, std::move(failedLater)) ? 42 : 0;
}

bool LinuxPlatform::StartProgram(const QString& program, const QStringList& arguments) {
    // An empty program name is refused before QProcess is asked to start it.
    if (program.isEmpty()) return false;
    return QProcess::startDetached(program, arguments);
}
