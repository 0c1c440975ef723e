#pragma once
// The real platform on Linux: system figures from /proc, /sys and /dev/disk
// under a root folder ("/" on a running system; tests point it at a small tree
// of fixture files), the desktop through X11Desktop, the session through logind.

#include <memory>

#include "platform/Platform.h"
#include "platform/linux/InstanceLock.h"
#include "platform/linux/Mounts.h"

class X11Desktop;

class LinuxPlatform : public Platform {
public:
    explicit LinuxPlatform(const QString& root = QStringLiteral("/"));
    ~LinuxPlatform() override;

    // The size of the address space this process may use: its RLIMIT_AS, or
    // when unlimited the user address space of the architecture.
    static uint64_t AddressSpaceLimit();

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
    void SetStrutWindow(NativeWindow window) override;
    PixelRect GetScreenRect() override;
    void PrepareDockWindow(NativeWindow window) override;
    void SetTopMost(NativeWindow window) override;
    void SetWindowDecorations(NativeWindow window, bool close, bool minimize, bool maximize) override;
    bool CanMakeTranslucent() override;
    void SetWindowAlpha(NativeWindow window, int32_t alpha) override;
    bool RunDesktopCommand(DesktopCommand command, NativeWindow bar) override;
    SessionResult ExitSession(SessionExit how) override;
    bool AcquireInstanceLock(const QString& programName) override;
    int32_t ShellOpen(const QString& path) override;
    bool StartProgram(const QString& program, const QStringList& arguments) override;

private:
    QString Under(const QString& path) const;  // path inside the root folder
    QByteArray ReadFile(const QString& path) const;
    // The visible mount whose mount point is exactly root; nullopt when none is.
    std::optional<MountEntry> MountAt(const QString& root) const;
    std::optional<BlockDevice> LookUpBlockDevice(const MountEntry& mount) const;
    // The X11 desktop when the application runs on X11; made on first use, as
    // it needs the running application's connection.
    X11Desktop* Desktop();

    QString root_;
    InstanceLocks locks_;
    std::unique_ptr<X11Desktop> desktop_;
    bool desktopTried_ = false;
};
