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
#include <vector>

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

// --- network, temperature, battery, disk activity, each processor ----------
// Linux only. A source answers "absent" (Ok false, or an empty list) where the
// machine has no such device or its files cannot be read: never a made-up
// figure. Samples of counters carry a monotonic time, so that a rate comes
// from two of them; devices that come and go are followed from one call to
// the next.

// The growth of a kernel counter from one sample to the next. Empty when it
// went back (the device was made anew, or its driver reset it): no rate holds
// for that span.
inline std::optional<uint64_t> CounterGrowth(uint64_t before, uint64_t after) {
    if (after < before) return std::nullopt;
    return after - before;
}

// The counters of one network interface, as /proc/net/dev keeps them.
struct NetworkCounters {
    QString Name;  // "wlan0"
    uint64_t ReceivedBytes = 0;
    uint64_t ReceivedPackets = 0;
    uint64_t ReceiveErrors = 0;
    uint64_t ReceiveDrops = 0;
    uint64_t SentBytes = 0;
    uint64_t SentPackets = 0;
    uint64_t SendErrors = 0;
    uint64_t SendDrops = 0;
};

// One reading of every interface's counters at one moment.
struct NetworkSample {
    bool Ok = false;                          // the counters could be read
    int64_t Time = 0;                         // monotonic clock, nanoseconds
    std::vector<NetworkCounters> Interfaces;  // every interface, in the kernel's order
    // The interface of that name; nullptr when there is none (it went away).
    const NetworkCounters* Find(QStringView name) const;
};

// The state of an interface's link.
struct NetworkLink {
    bool Ok = false;  // the interface is there and its state could be read
    // It can pass traffic: operstate "up", or "unknown" on a device that does
    // not tell (loopback, tunnels, WireGuard). Down, dormant (a wireless link
    // still authenticating) and lower-layer-down (a bond without members) are not.
    bool Up = false;
    int32_t SpeedMbps = -1;  // the link's speed in Mbit/s; -1 when not known (wireless, virtual, down)
};

// What a picker shows of an interface.
struct NetworkInterface {
    QString Name;
    NetworkLink Link;
    bool Loopback = false;
    bool Virtual = false;  // no hardware of its own: bond, bridge, VLAN, tunnel, veth, loopback
    // The kernel's device type: "wlan", "bond", "bridge", "vlan", "wireguard",
    // ...; empty for plain Ethernet and loopback.
    QString Type;
    // The bond or bridge this interface is a member of. Its traffic is counted
    // again on the master, so a default choice leaves members out.
    QString Master;
};

// A temperature sensor: one temp*_input of a hardware-monitoring chip, or a
// thermal zone whose type no such chip shows.
struct TemperatureSensor {
    // Stable across restarts, for the settings file: chip name, the device it
    // sits on (two chips may share a name) and the label, or the input's name
    // where the chip labels nothing: "coretemp@coretemp.0/Package id 0",
    // "nvme@nvme1/Composite", "acpitz@thermal_zone0/temp1",
    // "x86_pkg_temp@thermal_zone2/temp".
    QString Id;
    QString Name;     // for people: "coretemp Package id 0", "nvme nvme1 Composite"
    QString Chip;     // the chip's name, or the thermal zone's type: "coretemp", "nvme", "acpitz"
    QString Label;    // "Package id 0", "Composite"; "temp1" where the chip labels nothing
    bool Ok = false;  // MilliCelsius is a reading of this call
    int32_t MilliCelsius = 0;
    // Thresholds the sensor gives (only those between 0 and 200 °C: a driver
    // fills a missing one with nonsense such as 65261 °C): temp*_crit, or the
    // zone's critical trip point, and temp*_max.
    std::optional<int32_t> CriticalMilliCelsius;
    std::optional<int32_t> MaxMilliCelsius;
    // The default choice, one sensor of a list: the CPU package (coretemp
    // "Package id 0", k10temp "Tdie" or "Tctl", ...), else the hottest.
    bool Preferred = false;
};

enum class BatteryState { Unknown = 0, Charging = 1, Discharging = 2, NotCharging = 3, Full = 4 };

// A battery of /sys/class/power_supply (type Battery), at one moment.
struct BatteryStatus {
    QString Name;     // the power supply's name, also its id: "BAT0"
    QString Model;    // manufacturer and model as the battery tells them; may be empty
    bool Ok = false;  // present, and its charge could be read
    BatteryState State = BatteryState::Unknown;
    int32_t Percent = 0;  // the charge, 0 to 100: capacity, else remaining ÷ full
    // What is left, what the battery holds when full (as it is now worn), and
    // the flow in or out: µWh and µW, or µAh and µA for a battery that counts
    // charge. 0 where the battery does not tell.
    bool CountsCharge = false;
    int64_t Remaining = 0;
    int64_t FullCapacity = 0;
    int64_t Rate = 0;
    // At the present rate: while discharging, the time to empty; while
    // charging, the time to full. Empty where it cannot be told.
    std::optional<int64_t> SecondsToEmpty;
    std::optional<int64_t> SecondsToFull;
};

// The activity counters of one whole disk, as /proc/diskstats keeps them.
struct DiskActivity {
    QString Name;   // the kernel's name: "sda", "nvme0n1", "mmcblk0"
    QString Model;  // as the disk tells it; may be empty
    bool Removable = false;
    uint64_t ReadsCompleted = 0;
    uint64_t SectorsRead = 0;  // 512-byte units, whatever the disk's own sector size
    uint64_t WritesCompleted = 0;
    uint64_t SectorsWritten = 0;
    uint32_t InFlight = 0;  // requests under way now
    // Time with at least one request under way (iostat's %util is its growth
    // over the time between two samples). The kernel counts it in 32 bits, so
    // it wraps after 49.7 days of busy time: take the growth as a uint32_t
    // difference; a disk made anew shows in the 64-bit counters going back.
    uint32_t BusyMilliseconds = 0;
};

// One reading of every whole disk's counters at one moment.
struct DiskActivitySample {
    bool Ok = false;   // the counters could be read
    int64_t Time = 0;  // monotonic clock, nanoseconds
    // Whole disks only: no partitions, loop devices, RAM disks or zram, and
    // none stacked on other disks (device-mapper, software RAID), whose
    // activity is that of the disks under them.
    std::vector<DiskActivity> Disks;
    const DiskActivity* Find(QStringView name) const;
};

// The time of one processor, from its cpuN line of /proc/stat.
struct ProcessorTime {
    uint32_t Number = 0;    // N of cpuN
    int64_t IdleTime = 0;   // idle and iowait, 100 ns units
    int64_t TotalTime = 0;  // all of its time, 100 ns units: busy share = 1 − Δidle ÷ Δtotal
};

// The processor statistic with the figures of each processor, from one reading.
struct ProcessorTimes {
    CpuTimes All;  // the same figures GetCpuTimes gives
    // The processors online, by number; empty where the platform has no
    // per-processor figures. A processor's iowait may go back a little between
    // two readings (the kernel says so), so its idle time may too.
    std::vector<ProcessorTime> Processors;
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

    // --- network, temperature, battery, disk activity, each processor ----------
    // Linux only; see the records above. The calls meant for every tick read
    // files kept open, with no open or close once the devices are known.
    //
    // Every interface's counters from one read of /proc/net/dev. Per tick.
    virtual NetworkSample GetNetworkSample() = 0;
    // Every interface with its link and what it is. For pickers and defaults;
    // reads a few files of each interface not seen before.
    virtual std::vector<NetworkInterface> GetNetworkInterfaces() = 0;
    // The link of one interface of the last sample: one read of its state,
    // the speed read again only when the state changed. Per tick, per gauge.
    virtual NetworkLink GetNetworkLink(const QString& name) = 0;
    // Every temperature sensor with a reading now. For pickers and defaults.
    virtual std::vector<TemperatureSensor> GetTemperatureSensors() = 0;
    // One sensor by Id: one read. Per tick, per gauge. Ok false while the
    // sensor cannot be read or is gone; one that comes back is found again.
    virtual TemperatureSensor ReadTemperature(const QString& id) = 0;
    // Every battery: one look at the power-supply folder, one read per battery.
    // Per tick.
    virtual std::vector<BatteryStatus> GetBatteries() = 0;
    // Every whole disk's counters from one read of /proc/diskstats. Per tick.
    virtual DiskActivitySample GetDiskActivity() = 0;
    // The processor statistic and each processor's times, from one reading of
    // /proc/stat. Per tick, in place of GetCpuTimes where both are wanted.
    virtual ProcessorTimes GetProcessorTimes() = 0;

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
    // Borderless dock: no task-list entry, on all desktops. Call before the
    // window is shown, with its rectangle on the screen; called again on a
    // shown window, it asks the window manager for the same. Where the window
    // manager cannot dock a bar on that edge, the window is one kept above the
    // others there instead, and reserves nothing.
    virtual void PrepareDockWindow(NativeWindow window, const PixelRect& bar) = 0;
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
