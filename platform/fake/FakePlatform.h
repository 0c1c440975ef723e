#pragma once
// A scriptable platform for tests. Every answer is a public field a test sets;
// every request the program makes is recorded for the test to inspect. By
// default it plays a Linux-like NT-family machine; PlayWindows9x() turns it into
// the 95/98/Me family with the resource library and the registry statistic.
// Either family has no network, temperature, battery or disk-activity source
// and no per-processor figures; PlayLinuxDevices() gives it a small set of
// them, and Machine the devices of a real platform (a LinuxPlatform over a
// fixture tree).

#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPoint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Platform.h"

class FakePlatform : public Platform {
public:
    FakePlatform();

    // --- scripted answers -------------------------------------------------------
    VersionInfo Version{6, 1, 0, 2};  // what a 6.1 kernel reports: no Windows name
    SystemInfo System{0, 2, 6, 0x9E0A};
    QString SystemDirectory = QStringLiteral("/usr/lib/kova-system");
    MemoryStatus Memory;
    // Queue of CPU samples; when empty, CpuTimesDefault answers.
    std::deque<CpuTimes> CpuSamples;
    CpuTimes CpuTimesDefault;
    // Dynamic-registry values by "key|value" (e.g. "PerfStats\StatData|KERNEL\CPUUsage").
    QHash<QString, int32_t> DynData;
    QStringList DynDataReads;                     // every key read, in order
    std::optional<int64_t> TimeStampCounter = 0;  // nullopt: no counter
    int64_t TimeStampStep = 0;                    // added after every read
    int64_t Frequency = 1000000000;
    int64_t Counter = 0;
    int64_t CounterStep = 0;  // added after every read
    // Resource library: present when ResourceLibraryPath names a path; free
    // percentages by type (0 system, 1 GDI, 2 user).
    QString ResourceLibraryPath;
    QHash<int32_t, int32_t> FreeResources;
    QList<int32_t> ResourceCalls;
    QList<LogicalDrive> Drives;
    QHash<QString, DiskSpace> Space;
    QHash<QString, VolumeInfo> Volumes;
    bool SetVolumeLabelResult = true;
    QList<QPair<QString, QString>> LabelsSet;
    PixelRect Screen{0, 0, 1024, 768};
    PixelRect WorkArea{0, 0, 1024, 768};
    QList<PixelRect> WorkAreaSets;  // every SetWorkArea, in order
    // When set, what GetWorkArea answers whatever was set: the desktop as a
    // window manager keeps it (a monitor that came, a panel).
    std::optional<PixelRect> DesktopWorkArea;
    NativeWindow StrutWindow = 0;
    PixelRect StrutBar;  // the bar's rectangle handed with the strut window
    // The handler the program gave; ChangeDesktop() plays a window manager or
    // compositing manager taking over, or monitors that change.
    std::function<void(DesktopChange)> DesktopChangeHandler;
    void ChangeDesktop(DesktopChange what = DesktopChange::Managers);
    bool Translucent = false;
    QList<QPair<NativeWindow, int32_t>> AlphaCalls;
    // Every window placed in device pixels, in order.
    QList<QPair<NativeWindow, PixelRect>> WindowPlaces;
    // The picture windows made, as the display has them. A display that makes
    // none unless MakePictureWindows: the widgets then paint through the toolkit.
    struct Picture {
        NativeWindow Parent = 0;
        PixelRect Place;
        bool Visible = false;
        QList<QImage> Shown;  // every picture shown, in order
        bool Destroyed = false;
    };
    bool MakePictureWindows = false;
    std::vector<std::shared_ptr<Picture>> Pictures;
    QList<NativeWindow> TopMostCalls;
    struct Decorations {
        NativeWindow Window;
        bool Close, Minimize, Maximize;
        bool operator==(const Decorations&) const = default;
    };
    QList<Decorations> DecorationCalls;
    QList<NativeWindow> DockWindows;
    QList<PixelRect> DockBars;  // the rectangle each was prepared with
    bool DesktopCommandResult = true;
    QList<DesktopCommand> DesktopCommands;
    SessionResult SessionAnswer{true, {}};
    QList<SessionExit> SessionRequests;
    bool InstanceLockFree = true;
    QStringList InstanceLocks;
    int32_t ShellOpenResult = 42;
    QStringList ShellOpened;
    // The failedLater of every ShellOpen, in order (empty ones too): calling
    // one plays an opener that started and then failed.
    QList<std::function<void()>> ShellOpenFailedLater;
    bool StartProgramResult = true;
    QList<QPair<QString, QStringList>> ProgramsStarted;

    // The 95/98/Me family: platform 1, Windows 98 (4.10.1998), the resource
    // library in the system folder with the given free percentages.
    void PlayWindows9x();

    // --- network, temperature, battery, disk activity, each processor ---------
    // Empty lists and samples that are not Ok: no such hardware.
    // Every interface as GetNetworkInterfaces answers; GetNetworkLink answers
    // the Link of the one of that name.
    std::vector<NetworkInterface> NetworkInterfaces;
    // Queue of network samples; when empty, NetworkDefault answers.
    std::deque<NetworkSample> NetworkSamples;
    NetworkSample NetworkDefault;
    // Every sensor as GetTemperatureSensors answers; ReadTemperature answers
    // the one of that Id (Ok false when there is none).
    std::vector<TemperatureSensor> TemperatureSensors;
    QStringList TemperatureReads;  // every Id read, in order
    std::vector<BatteryStatus> Batteries;
    std::deque<DiskActivitySample> DiskSamples;  // when empty, DiskDefault answers
    DiskActivitySample DiskDefault;
    // When empty, ProcessorTimesDefault answers; its All is not Ok and it has
    // no processors until a test says otherwise.
    std::deque<ProcessorTimes> ProcessorSamples;
    ProcessorTimes ProcessorTimesDefault;
    // When set, the network, temperature, battery, disk-activity and
    // per-processor calls are answered by it instead of the fields above.
    std::shared_ptr<Platform> Machine;
    // A laptop's worth: lo, eth0 (down) and wlan0 (up, speed unknown); a CPU
    // package, an ACPI zone and an NVMe sensor; a battery discharging at 80 %;
    // one NVMe disk; two processors. Samples keep their figures (no queue).
    void PlayLinuxDevices();

    // --- Platform ---------------------------------------------------------------
    VersionInfo GetVersion() override;
    SystemInfo GetSystemInfo() override;
    QString GetSystemDirectory() override;
    MemoryStatus GetMemoryStatus() override;
    CpuTimes GetCpuTimes() override;
    std::optional<int32_t> ReadDynDataDword(const QString& key, const QString& value) override;
    std::optional<int64_t> ReadTimeStampCounter() override;
    int64_t PerformanceFrequency() override;
    int64_t PerformanceCounter() override;
    std::optional<int32_t> FreeSystemResources(const QString& libraryPath, int32_t type) override;
    QList<LogicalDrive> GetLogicalDrives() override;
    DiskSpace GetDiskFreeSpace(const QString& root) override;
    VolumeInfo GetVolumeInformation(const QString& root) override;
    bool SetVolumeLabel(const QString& root, const QString& label) override;
    PixelRect GetWorkArea() override;
    void SetWorkArea(const PixelRect& rect) override;
    void SetStrutWindow(NativeWindow window, const PixelRect& bar) override;
    PixelRect GetScreenRect() override;
    void SetDesktopChangeHandler(std::function<void(DesktopChange)> handler) override;
    void PrepareDockWindow(NativeWindow window, const PixelRect& bar) override;
    void SetTopMost(NativeWindow window) override;
    void SetWindowDecorations(NativeWindow window, bool close, bool minimize, bool maximize) override;
    bool CanMakeTranslucent() override;
    void SetWindowAlpha(NativeWindow window, int32_t alpha) override;
    void PlaceWindow(NativeWindow window, const PixelRect& rect) override;
    std::unique_ptr<PictureWindow> CreatePictureWindow(NativeWindow parent) override;
    bool RunDesktopCommand(DesktopCommand command, NativeWindow bar) override;
    SessionResult ExitSession(SessionExit how) override;
    bool AcquireInstanceLock(const QString& programName) override;
    int32_t ShellOpen(const QString& path, std::function<void()> failedLater = nullptr) override;
    bool StartProgram(const QString& program, const QStringList& arguments) override;
    NetworkSample GetNetworkSample() override;
    std::vector<NetworkInterface> GetNetworkInterfaces() override;
    NetworkLink GetNetworkLink(const QString& name) override;
    std::vector<TemperatureSensor> GetTemperatureSensors() override;
    TemperatureSensor ReadTemperature(const QString& id) override;
    std::vector<BatteryStatus> GetBatteries() override;
    DiskActivitySample GetDiskActivity() override;
    ProcessorTimes GetProcessorTimes() override;
};

// Installs a fresh FakePlatform as the current platform for one test and
// restores the previous one afterwards.
class ScopedFakePlatform {
public:
    ScopedFakePlatform();
    ~ScopedFakePlatform();
    FakePlatform& operator*() { return fake_; }
    FakePlatform* operator->() { return &fake_; }

private:
    FakePlatform fake_;
    Platform* previous_ = nullptr;
};
