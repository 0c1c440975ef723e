#pragma once
// The one seam between KOVA/Vestamo and the operating system. Every query
// returns a plain struct; nothing here knows about widgets or meters.
// Implementations: platform/linux + platform/x11 (the real desktop) and
// platform/fake (scriptable, used by every unit and widget test).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QImage;

// Rectangle in screen pixels, edges as the work area has them.
struct PixelRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const PixelRect&) const = default;
};

// What the version query answers. On Linux: platform 2 (NT family) with the
// kernel's major/minor/build, so no Windows version name matches.
struct VersionInfo {
    uint32_t MajorVersion = 0;
    uint32_t MinorVersion = 0;
    uint32_t BuildNumber = 0;
    uint32_t PlatformId = 0;
};

// Memory status, all counts in bytes, 64-bit.
struct MemoryStatus {
    bool Ok = false;
    uint64_t TotalPhys = 0;
    uint64_t AvailPhys = 0;
    uint64_t TotalPageFile = 0;  // swap
    uint64_t AvailPageFile = 0;
    uint64_t TotalVirtual = 0;  // the commit limit: memory plus swap
    uint64_t AvailVirtual = 0;  // what is left of it after the commit charge
};

// One sample of the NT-family processor statistic: accumulated idle time of all
// processors and a monotonic clock, both in 100 ns units.
struct CpuTimes {
    bool Ok = false;
    int64_t IdleTime = 0;
    int64_t CurrentTime = 0;
    uint32_t ProcessorCount = 0;
};

// The fields of the system information record that the CPU meter reads.
struct SystemInfo {
    uint16_t ProcessorArchitecture = 0;  // 0 x86/x86-64, 5 ARM, 0xFFFF unknown
    uint32_t NumberOfProcessors = 0;
    int16_t ProcessorLevel = 0;      // CPU family
    uint16_t ProcessorRevision = 0;  // model << 8 | stepping
};

// Drive types as the drive-type query answers them.
enum class DriveKind : int32_t {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6
};

struct LogicalDrive {
    QString Root;  // mount point: "/", "/home"
    DriveKind Kind = DriveKind::Unknown;
};

struct DiskSpace {
    bool Ok = false;
    uint64_t FreeBytesAvailable = 0;  // free for the calling user
    uint64_t TotalBytes = 0;          // the size for the calling user: without blocks reserved for others
    uint64_t TotalFreeBytes = 0;
};

// File-system feature flags, with the values of the volume-information query.
namespace FsFlag {
constexpr uint32_t CaseSensitiveSearch = 0x1;
constexpr uint32_t CasePreservedNames = 0x2;
constexpr uint32_t UnicodeOnDisk = 0x4;
constexpr uint32_t PersistentAcls = 0x8;
constexpr uint32_t FileCompression = 0x10;
constexpr uint32_t VolumeQuotas = 0x20;
constexpr uint32_t VolumeIsCompressed = 0x8000;
constexpr uint32_t SupportsEncryption = 0x20000;
constexpr uint32_t NamedStreams = 0x40000;
}  // namespace FsFlag

struct VolumeInfo {
    bool Ok = false;
    QString Label;
    uint32_t SerialNumber = 0;
    QString FileSystemName;
    uint32_t MaxComponentLength = 0;
    uint32_t FileSystemFlags = 0;
};

// How a session-exit request ended.
struct SessionResult {
    bool Ok = false;
    QString Error;  // the bus's or service's reason, for diagnostics only
};

enum class SessionExit { LogOff = 0, Reboot = 1, PowerOff = 2 };

// The five commands of the desktop group of the context menu.
enum class DesktopCommand {
    Cascade = 0,
    TileHorizontally = 1,
    TileVertically = 2,
    MinimizeAll = 3,
    UndoMinimizeAll = 4
};

// What changed on the desktop under the bar.
enum class DesktopChange {
    Managers,  // the window manager or the compositing manager
    Monitors,  // the screen's size or its monitors
};

// Native window handle (an X11 window id on Linux, an opaque id in the fake).
using NativeWindow = uintptr_t;

// A native child window that shows one picture and nothing else. The toolkit
// never paints it; the pointer's events pass through it to the window it lies
// in; whenever the display has lost its pixels (an expose) the platform puts
// the picture back. Created hidden.
class PictureWindow {
public:
    virtual ~PictureWindow() = default;
    // Its place inside its parent, in device pixels.
    virtual void SetGeometry(const PixelRect& place) = 0;
    virtual void SetVisible(bool visible) = 0;
    // Shows picture at once, in one request to the display and without a
    // round trip, and keeps it to put back. Device pixels, 32 bits a pixel,
    // the top-left corner at the window's.
    virtual void Show(const QImage& picture) = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // --- version and system -------------------------------------------------
    virtual VersionInfo GetVersion() = 0;
    virtual SystemInfo GetSystemInfo() = 0;
    // The system library folder. On Linux a fixed folder that holds no RSRC32.DLL.
    virtual QString GetSystemDirectory() = 0;

    // --- memory and processor -----------------------------------------------
    virtual MemoryStatus GetMemoryStatus() = 0;
    virtual CpuTimes GetCpuTimes() = 0;
    // The 95/98/Me dynamic-registry statistic: reads "KERNEL\CPUUsage" under
    // key (e.g. "PerfStats\StatData"). Empty when the key or value is absent.
    virtual std::optional<int32_t> ReadDynDataDword(const QString& key, const QString& value) = 0;
    // Time-stamp counter; nullopt where the processor has none.
    virtual std::optional<int64_t> ReadTimeStampCounter() = 0;
    virtual int64_t PerformanceFrequency() = 0;  // counts per second; 0 when there is no counter
    virtual int64_t PerformanceCounter() = 0;

    // --- resource library (95/98/Me family only) -----------------------------
    // Free share in percent of resource type 0 system, 1 GDI, 2 user, from the
    // resource library at libraryPath. Empty when it cannot be bound.
    virtual std::optional<int32_t> FreeSystemResources(const QString& libraryPath, int32_t type) = 0;

    // --- drives ----------------------------------------------------------------
    virtual QList<LogicalDrive> GetLogicalDrives() = 0;
    virtual DiskSpace GetDiskFreeSpace(const QString& root) = 0;
    virtual VolumeInfo GetVolumeInformation(const QString& root) = 0;
    virtual bool SetVolumeLabel(const QString& root, const QString& label) = 0;

    // --- desktop work area -----------------------------------------------------
    // Everything here is in device pixels, the X server's own, on the primary
    // monitor (the one the bar docks on).
    // The current desktop's work area, clipped to the primary monitor.
    virtual PixelRect GetWorkArea() = 0;
    // Make other windows keep clear of what lies outside rect. On X11 only the
    // bar's own strip can be kept clear: the strut window reserves it when rect
    // ends where the bar begins; any other rectangle clears it.
    virtual void SetWorkArea(const PixelRect& rect) = 0;
    // The window that reserves the strip, and the bar's rectangle on the
    // screen; window 0 when the bar is gone.
    virtual void SetStrutWindow(NativeWindow window, const PixelRect& bar) = 0;
    // The primary monitor.
    virtual PixelRect GetScreenRect() = 0;
    // Called on the user-interface thread when the desktop changes under the
    // bar: another window manager or compositing manager takes over or goes,
    // so the bar can ask the newcomer for what it needs (its strut is put back
    // first where it was dropped), or the monitors change. An empty handler
    // stops the calls.
    virtual void SetDesktopChangeHandler(std::function<void(DesktopChange)> handler) = 0;

    // --- windows -----------------------------------------------------------------
    // Borderless dock: no task-list entry, on all desktops. Call before the window is shown.
    virtual void PrepareDockWindow(NativeWindow window) = 0;
    virtual void SetTopMost(NativeWindow window) = 0;
    // The title bar of a fixed-size framed window offers exactly these: the
    // window menu and close box (together, as one control box), minimise,
    // maximise. Call before the window is shown.
    virtual void SetWindowDecorations(NativeWindow window, bool close, bool minimize, bool maximize) = 0;
    // Whether a whole window can be made translucent (a compositor runs).
    virtual bool CanMakeTranslucent() = 0;
    virtual void SetWindowAlpha(NativeWindow window, int32_t alpha) = 0;
    // Puts a top-level window at rect, in device pixels: the toolkit places
    // windows in logical pixels and rounds, which at a fractional scale leaves
    // a pixel between a bar and its edge.
    virtual void PlaceWindow(NativeWindow window, const PixelRect& rect) = 0;
    // A picture window inside the top-level window parent; nullptr where the
    // display cannot take the pictures as they are (its depth or visual) or
    // has no native windows: the caller then paints through the toolkit.
    virtual std::unique_ptr<PictureWindow> CreatePictureWindow(NativeWindow parent) = 0;
    // Arrange the normal windows of the current desktop; the bar is never moved.
    virtual bool RunDesktopCommand(DesktopCommand command, NativeWindow bar) = 0;

    // --- session -------------------------------------------------------------------
    virtual SessionResult ExitSession(SessionExit how) = 0;

    // --- processes and documents ------------------------------------------------------
    // True when this call took the per-user, per-display instance lock of the
    // program; false when another instance holds it. The lock lives until exit.
    virtual bool AcquireInstanceLock(const QString& programName) = 0;
    // Open a document with the desktop's opener, or start a program directly.
    // Returns a value above 32 when it started and 0 otherwise. An opener that
    // starts but then reports that it could not open the document calls
    // failedLater, on the user-interface thread.
    virtual int32_t ShellOpen(const QString& path, std::function<void()> failedLater = nullptr) = 0;
    // Start program with arguments, never through a shell; does not wait.
    virtual bool StartProgram(const QString& program, const QStringList& arguments) = 0;
};

// The platform in use. Set once at start-up (or by a test fixture).
Platform& CurrentPlatform();
void SetCurrentPlatform(Platform* platform);
Platform* CurrentPlatformOrNull();

// The real one for this machine: the Linux sources plus the X11 desktop.
std::unique_ptr<Platform> CreateSystemPlatform();
