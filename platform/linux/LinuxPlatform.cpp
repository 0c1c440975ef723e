#include "platform/linux/LinuxPlatform.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <cerrno>
#include <ctime>

#include "platform/linux/LogindSession.h"
#include "platform/linux/ProcText.h"
#include "platform/x11/X11Desktop.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#define KOVA_X86 1
#endif

namespace {

PixelRect ToPixelRect(const QRect& r) { return PixelRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

QScreen* PrimaryScreen() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

// The file a path names, or where a dangling link of a fixture tree points.
QString ResolvedPath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    return info.isSymLink() ? QDir::cleanPath(info.symLinkTarget()) : QDir::cleanPath(info.absoluteFilePath());
}

// The entry of a /dev/disk/by-* folder that points at device, escapes decoded.
QString LinkNameFor(const QString& folder, const QString& device) {
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        if (ResolvedPath(entry.filePath()) == device) return DecodeUdevName(entry.fileName());
    return {};
}

// A file the kernel would run: an ELF image or a script with "#!". An
// executable bit alone is not enough (every file on a FAT stick has it).
bool IsProgramFile(const QFileInfo& info) {
    if (!info.isFile() || !info.isExecutable()) return false;
    QFile f(info.filePath());
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(4);
    return head.startsWith(
               "\x7F"
               "ELF") ||
           head.startsWith("#!");
}

}  // namespace

std::unique_ptr<Platform> CreateSystemPlatform() { return std::make_unique<LinuxPlatform>(); }

LinuxPlatform::LinuxPlatform(const QString& root)
    : root_(QDir::cleanPath(root.isEmpty() ? QStringLiteral("/") : root)) {}

LinuxPlatform::~LinuxPlatform() = default;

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
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        all.append(buffer, n);
    }
    close(fd);
    return all;
}

uint64_t LinuxPlatform::AddressSpaceLimit() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return uint64_t(limit.rlim_cur);
#if defined(__x86_64__) || defined(__aarch64__) || defined(__riscv) || defined(__powerpc64__)
        // 47-bit user space on x86-64; 48-bit on arm64, riscv64 and ppc64 with 4-level tables.
#if defined(__x86_64__)
    return uint64_t(1) << 47;
#else
    return uint64_t(1) << 48;
#endif
#elif UINTPTR_MAX == 0xFFFFFFFFu
    return uint64_t(3) << 30;  // the usual 3 GiB user split of 32-bit kernels
#else
    return uint64_t(1) << 47;
#endif
}

VersionInfo LinuxPlatform::GetVersion() {
    QByteArray release = ReadFile(QStringLiteral("/proc/sys/kernel/osrelease"));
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
    info.ProcessorRevision = uint16_t((cpu.Model.value_or(0) & 0xFF) << 8 | (cpu.Stepping.value_or(0) & 0xFF));
    info.NumberOfProcessors = cpu.Processors;
    if (info.NumberOfProcessors == 0)
        info.NumberOfProcessors = ParseProcStat(ReadFile(QStringLiteral("/proc/stat")), 100).ProcessorCount;
    if (info.NumberOfProcessors == 0) info.NumberOfProcessors = uint32_t(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    return info;
}

QString LinuxPlatform::GetSystemDirectory() { return QStringLiteral("/usr/lib"); }

MemoryStatus LinuxPlatform::GetMemoryStatus() {
    const uint64_t mapped =
        StatmSizeBytes(ReadFile(QStringLiteral("/proc/self/statm")), uint64_t(sysconf(_SC_PAGESIZE)));
    return ParseMemoryStatus(ReadFile(QStringLiteral("/proc/meminfo")), mapped, AddressSpaceLimit());
}

CpuTimes LinuxPlatform::GetCpuTimes() {
    CpuTimes t = ParseProcStat(ReadFile(QStringLiteral("/proc/stat")), sysconf(_SC_CLK_TCK));
    if (!t.Ok) return t;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    t.CurrentTime = int64_t(now.tv_sec) * 10000000 + now.tv_nsec / 100;
    return t;
}

std::optional<int32_t> LinuxPlatform::ReadDynDataDword(const QString&, const QString&) { return std::nullopt; }

std::optional<int64_t> LinuxPlatform::ReadTimeStampCounter() {
#if defined(KOVA_X86)
    return int64_t(__rdtsc());
#else
    return std::nullopt;
#endif
}

int64_t LinuxPlatform::PerformanceFrequency() { return 1000000000; }

int64_t LinuxPlatform::PerformanceCounter() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::optional<int32_t> LinuxPlatform::FreeSystemResources(const QString&, int32_t) { return std::nullopt; }

std::optional<BlockDevice> LinuxPlatform::LookUpBlockDevice(const MountEntry& mount) const {
    QString node;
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
    if (QFileInfo::exists(node + QStringLiteral("/partition"))) disk = QFileInfo(node).path();
    QFile removable(disk + QStringLiteral("/removable"));
    BlockDevice device;
    device.Disk = QFileInfo(disk).fileName();
    device.Removable = removable.open(QIODevice::ReadOnly) && removable.readAll().trimmed() == "1";
    return device;
}

QList<LogicalDrive> LinuxPlatform::GetLogicalDrives() {
    const QList<MountEntry> mounts = VisibleMounts(ParseMountInfo(ReadFile(QStringLiteral("/proc/self/mountinfo"))));
    return ListDrives(mounts, [this](const MountEntry& m) { return LookUpBlockDevice(m); });
}

std::optional<MountEntry> LinuxPlatform::MountAt(const QString& root) const {
    const QString wanted = QDir::cleanPath(root);
    const QList<MountEntry> mounts = VisibleMounts(ParseMountInfo(ReadFile(QStringLiteral("/proc/self/mountinfo"))));
    for (const MountEntry& m : mounts)
        if (m.MountPoint == wanted) return m;
    return std::nullopt;
}

DiskSpace LinuxPlatform::GetDiskFreeSpace(const QString& root) {
    DiskSpace space;
    // A drive that is no longer mounted must not report the space of whatever
    // file system now holds its empty mount point.
    if (root.isEmpty()) return space;
    const QString wanted = QDir::cleanPath(root);
    if (wanted != QLatin1String("/") && !HasMountPoint(ReadFile(QStringLiteral("/proc/self/mountinfo")), wanted))
        return space;
    struct statvfs st {};
    if (statvfs(QFile::encodeName(Under(root)).constData(), &st) != 0) return space;
    const uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    space.Ok = true;
    space.FreeBytesAvailable = uint64_t(st.f_bavail) * unit;
    space.TotalBytes = uint64_t(st.f_blocks) * unit;
    space.TotalFreeBytes = uint64_t(st.f_bfree) * unit;
    return space;
}

VolumeInfo LinuxPlatform::GetVolumeInformation(const QString& root) {
    VolumeInfo info;
    if (root.isEmpty()) return info;
    const std::optional<MountEntry> mount = MountAt(root);
    if (!mount && QDir::cleanPath(root) != QLatin1String("/")) return info;
    struct statvfs st {};
    if (statvfs(QFile::encodeName(Under(root)).constData(), &st) != 0) return info;
    info.Ok = true;
    info.MaxComponentLength = uint32_t(st.f_namemax);
    if (!mount) return info;
    info.FileSystemName = mount->FsType;
    info.FileSystemFlags = FileSystemFlags(mount->FsType, mount->Options);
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
    if (!desktopTried_ && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        desktopTried_ = true;
        desktop_ = std::make_unique<X11Desktop>();
    }
    return desktop_ && desktop_->Available() ? desktop_.get() : nullptr;
}

PixelRect LinuxPlatform::GetWorkArea() {
    if (X11Desktop* d = Desktop()) return d->GetWorkArea();
    const QScreen* screen = PrimaryScreen();
    return screen ? ToPixelRect(screen->availableGeometry()) : PixelRect{};
}

void LinuxPlatform::SetWorkArea(const PixelRect& rect) {
    if (X11Desktop* d = Desktop()) d->SetWorkArea(rect);
}

void LinuxPlatform::SetStrutWindow(NativeWindow window) {
    if (X11Desktop* d = Desktop()) d->SetStrutWindow(window);
}

PixelRect LinuxPlatform::GetScreenRect() {
    if (X11Desktop* d = Desktop()) return d->GetScreenRect();
    const QScreen* screen = PrimaryScreen();
    return screen ? ToPixelRect(screen->geometry()) : PixelRect{};
}

void LinuxPlatform::PrepareDockWindow(NativeWindow window) {
    if (X11Desktop* d = Desktop()) d->PrepareDockWindow(window);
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

bool LinuxPlatform::RunDesktopCommand(DesktopCommand command, NativeWindow bar) {
    X11Desktop* d = Desktop();
    return d && d->RunDesktopCommand(command, bar);
}

SessionResult LinuxPlatform::ExitSession(SessionExit how) { return RequestSessionExit(how); }

bool LinuxPlatform::AcquireInstanceLock(const QString& programName) { return locks_.Acquire(programName); }

int32_t LinuxPlatform::ShellOpen(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) return 0;
    const QString absolute = info.absoluteFilePath();
    if (IsProgramFile(info)) return QProcess::startDetached(absolute, {}, QDir::currentPath()) ? 42 : 0;
    // The desktop's opener, started directly: it works the same whatever Qt
    // platform plug-in runs, and no shell ever sees the path.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {absolute}, QDir::currentPath()) ? 42 : 0;
}

bool LinuxPlatform::StartProgram(const QString& program, const QStringList& arguments) {
    if (program.isEmpty()) return false;
    return QProcess::startDetached(program, arguments);
}
