#pragma once
// The real platform on Linux: system figures from /proc, /sys and /dev/disk
// under a root folder ("/" on a running system; tests point it at a small tree
// of fixture files), the desktop through X11Desktop, the session through logind.

#include <sys/statvfs.h>

#include <QHash>
#include <memory>
#include <vector>

#include "platform/Platform.h"
#include "platform/linux/DocumentOpener.h"
#include "platform/linux/InstanceLock.h"
#include "platform/linux/Mounts.h"
#include "platform/linux/ProcFile.h"

class X11Desktop;
class NetworkSource;
class SensorSource;
class BatterySource;
class DiskActivitySource;

class LinuxPlatform : public Platform {
public:
    explicit LinuxPlatform(const QString& root = QStringLiteral("/"));
    ~LinuxPlatform() override;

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

protected:
    // The file-system figures of path (statvfs); 0 on success, -1 otherwise.
    virtual int StatFileSystem(const char* path, struct statvfs& out);

private:
    // Where a drive's free space is asked for, and whether it is a mount point
    // as the mount table stood at mountsGeneration.
    struct DrivePath {
        QByteArray Path;  // inside the root folder, encoded for the system
        QString MountPoint;
        bool Mounted = false;
        uint64_t Generation = 0;
    };

    QString Under(const QString& path) const;  // path inside the root folder
    QByteArray ReadFile(const QString& path) const;
    // The visible mount whose mount point is exactly root; nullopt when none is.
    std::optional<MountEntry> MountAt(const QString& root);
    std::optional<BlockDevice> LookUpBlockDevice(const MountEntry& mount) const;
    // The X11 desktop when the application runs on X11; made on first use, as
    // it needs the running application's connection.
    X11Desktop* Desktop();
    // Reads the mount table again when it has changed since the last call.
    void RefreshMounts();

    QString root_;
    int64_t ticksPerSecond_ = 100;
    std::vector<char> buffer_;  // the text of the last /proc file read per tick
    ProcFile meminfo_;
    ProcFile stat_;
    ProcFile mountinfo_;
    bool mountsSignalled_ = false;  // the kernel flags changes of this mount table (poll)
    bool mountsCurrent_ = false;    // mounts_ was read through the descriptor now open
    QByteArray mounts_;             // the mount table's text when last read
    uint64_t mountsGeneration_ = 0;
    QHash<QString, MountEntry> visibleMounts_;  // by mount point, as of visibleGeneration_
    uint64_t visibleGeneration_ = 0;
    QHash<QString, DrivePath> drivePaths_;
    InstanceLocks locks_;
    std::unique_ptr<X11Desktop> desktop_;
    bool desktopTried_ = false;
    std::function<void(DesktopChange)> desktopChanged_;  // kept for a desktop made after it was given
    DocumentOpener opener_;
    // The sources of the network, temperature, battery and disk-activity meters.
    std::unique_ptr<NetworkSource> network_;
    std::unique_ptr<SensorSource> sensors_;
    std::unique_ptr<BatterySource> batteries_;
    std::unique_ptr<DiskActivitySource> disks_;
};
