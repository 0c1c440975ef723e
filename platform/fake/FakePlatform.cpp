/*
 * Implements the scriptable test platform: calls answer from public fields a test sets, pop the
 * next queued sample and fall back to a default once the queue is empty, or append the request to
 * a record list and return a scripted result. Counters advance by a step after each read. The
 * constructor fills a default machine; PlayWindows9x and PlayLinuxDevices overwrite fields
 * afterwards, so a test calls them before the code under test reads those fields. When Machine is
 * set, the network, temperature, battery, disk-activity and per-processor calls go to it instead
 * of the fields.
 */
#include "platform/fake/FakePlatform.h"

FakePlatform::FakePlatform() {
    // 8 GiB of memory, half of it free, 2 GiB of swap unused, 6 GiB committed
    // against the commit limit of 10 GiB.
    Memory = MemoryStatus{true, 8ull << 30, 4ull << 30, 2ull << 30, 2ull << 30, 10ull << 30, 4ull << 30};
    CpuTimesDefault = CpuTimes{false, 0, 0, 2};
    Drives = {LogicalDrive{QStringLiteral("/"), DriveKind::Fixed}};
    Space[QStringLiteral("/")] = DiskSpace{true, 20ull << 30, 100ull << 30, 25ull << 30};
    Volumes[QStringLiteral("/")] = VolumeInfo{
        true,
        QStringLiteral("root"),
        0x1234ABCD,
        QStringLiteral("ext4"),
        255,
        FsFlag::CaseSensitiveSearch | FsFlag::CasePreservedNames | FsFlag::UnicodeOnDisk | FsFlag::PersistentAcls};
}

// Overwrites the version and adds the resource library and one dynamic-registry value; fields it
// does not touch keep their constructor defaults.
void FakePlatform::PlayWindows9x() {
    Version = VersionInfo{4, 10, 1998, 1};
    // Built from SystemDirectory as it is at this call, so a test that changes SystemDirectory
    // must do so before calling this for the two to agree.
    ResourceLibraryPath = SystemDirectory + QStringLiteral("/RSRC32.DLL");
    FreeResources = {{0, 85}, {1, 90}, {2, 80}};
    // The key joins registry key and value with '|', the same form ReadDynDataDword looks up.
    DynData[QStringLiteral("PerfStats\\StatData|KERNEL\\CPUUsage")] = 10;
}

VersionInfo FakePlatform::GetVersion() { return Version; }
SystemInfo FakePlatform::GetSystemInfo() { return System; }
QString FakePlatform::GetSystemDirectory() { return SystemDirectory; }
MemoryStatus FakePlatform::GetMemoryStatus() { return Memory; }

CpuTimes FakePlatform::GetCpuTimes() {
    // Each call consumes one queued sample; once the queue is drained, every call answers the same
    // default.
    if (CpuSamples.empty()) return CpuTimesDefault;
    CpuTimes t = CpuSamples.front();
    CpuSamples.pop_front();
    return t;
}

std::optional<int32_t> FakePlatform::ReadDynDataDword(const QString& key, const QString& value) {
    // The key is recorded whether or not a value is found, and the value name is not recorded.
    DynDataReads << key;
    auto it = DynData.constFind(key + QLatin1Char('|') + value);
    if (it == DynData.constEnd()) return std::nullopt;
    return *it;
}

std::optional<int64_t> FakePlatform::ReadTimeStampCounter() {
    // Returns the value before the step is added: starting at 0 with step 100, reads give 0, 100,
    // 200.
    if (!TimeStampCounter) return std::nullopt;
    int64_t v = *TimeStampCounter;
    *TimeStampCounter += TimeStampStep;
    return v;
}

int64_t FakePlatform::PerformanceFrequency() { return Frequency; }

// Same pattern as the time-stamp counter, but with no way to be absent.
int64_t FakePlatform::PerformanceCounter() {
    int64_t v = Counter;
    Counter += CounterStep;
    return v;
}

std::optional<int32_t> FakePlatform::FreeSystemResources(const QString& libraryPath, int32_t type) {
    // The type is recorded before the path check, so calls with a wrong path still show up in
    // ResourceCalls.
    ResourceCalls << type;
    // An empty ResourceLibraryPath means no library at all; otherwise the path must match ignoring
    // case.
    if (ResourceLibraryPath.isEmpty() || libraryPath.compare(ResourceLibraryPath, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // A type missing from FreeResources answers 0, not nullopt: after PlayWindows9x, type 1 gives
    // 90 and type 3 gives 0.
    return FreeResources.value(type, 0);
}

QList<LogicalDrive> FakePlatform::GetLogicalDrives() { return Drives; }
// An unknown root answers a default-constructed DiskSpace.
DiskSpace FakePlatform::GetDiskFreeSpace(const QString& root) { return Space.value(root); }
VolumeInfo FakePlatform::GetVolumeInformation(const QString& root) { return Volumes.value(root); }

bool FakePlatform::SetVolumeLabel(const QString& root, const QString& label) {
    // Every attempt is recorded, including those that fail.
    LabelsSet << qMakePair(root, label);
    // The stored label changes only when the scripted result is success and the volume is already
    // known; an unknown root is never added.
    if (SetVolumeLabelResult && Volumes.contains(root)) Volumes[root].Label = label;
    return SetVolumeLabelResult;
}

// While DesktopWorkArea is set, SetWorkArea still records and stores its rectangle, but reads no
// longer see it.
PixelRect FakePlatform::GetWorkArea() { return DesktopWorkArea.value_or(WorkArea); }

void FakePlatform::SetWorkArea(const PixelRect& rect) {
    WorkAreaSets << rect;
    WorkArea = rect;
}

void FakePlatform::SetStrutWindow(NativeWindow window, const PixelRect& bar) {
    StrutWindow = window;
    // Window 0 hands back the strip, so the bar rectangle is cleared to match.
    StrutBar = window ? bar : PixelRect{};
}

PixelRect FakePlatform::GetScreenRect() { return Screen; }
void FakePlatform::SetDesktopChangeHandler(std::function<void(DesktopChange)> handler) {
    DesktopChangeHandler = std::move(handler);
}

void FakePlatform::ChangeDesktop(DesktopChange what) {
    // With no handler installed, as after a dock stops watching, the change is silently dropped.
    if (DesktopChangeHandler) DesktopChangeHandler(what);
}
void FakePlatform::PrepareDockWindow(NativeWindow window, const PixelRect& bar) {
    DockWindows << window;
    DockBars << bar;
}
void FakePlatform::SetTopMost(NativeWindow window) { TopMostCalls << window; }

void FakePlatform::SetWindowDecorations(NativeWindow window, bool close, bool minimize, bool maximize) {
    DecorationCalls << Decorations{window, close, minimize, maximize};
}
bool FakePlatform::CanMakeTranslucent() { return Translucent; }
void FakePlatform::SetWindowAlpha(NativeWindow window, int32_t alpha) { AlphaCalls << qMakePair(window, alpha); }

void FakePlatform::PlaceWindow(NativeWindow window, const PixelRect& rect) { WindowPlaces << qMakePair(window, rect); }

namespace {

// Records what is asked of it; the record outlives the window and the platform.
class FakePictureWindow : public PictureWindow {
public:
    // The record is shared with Pictures, so a test can still inspect it after the window is
    // destroyed.
    explicit FakePictureWindow(std::shared_ptr<FakePlatform::Picture> record) : record_(std::move(record)) {}
    ~FakePictureWindow() override { record_->Destroyed = true; }
    void SetGeometry(const PixelRect& place) override { record_->Place = place; }
    void SetVisible(bool visible) override { record_->Visible = visible; }
    void Show(const QImage& picture) override { record_->Shown << picture; }

private:
    std::shared_ptr<FakePlatform::Picture> record_;
};

}  // namespace

std::unique_ptr<PictureWindow> FakePlatform::CreatePictureWindow(NativeWindow parent) {
    // Nothing is recorded when no window is made.
    if (!MakePictureWindows || parent == 0) return nullptr;
    auto record = std::make_shared<Picture>();
    record->Parent = parent;
    Pictures.push_back(record);
    return std::make_unique<FakePictureWindow>(std::move(record));
}

bool FakePlatform::RunDesktopCommand(DesktopCommand command, NativeWindow) {
    DesktopCommands << command;
    return DesktopCommandResult;
}

SessionResult FakePlatform::ExitSession(SessionExit how) {
    SessionRequests << how;
    return SessionAnswer;
}

bool FakePlatform::AcquireInstanceLock(const QString& programName) {
    InstanceLocks << programName;
    return InstanceLockFree;
}

int32_t FakePlatform::ShellOpen(const QString& path, std::function<void()> failedLater) {
    ShellOpened << path;
    // Empty callbacks are stored too, so index i here always matches ShellOpened at index i.
    ShellOpenFailedLater << std::move(failedLater);
    return ShellOpenResult;
}

bool FakePlatform::StartProgram(const QString& program, const QStringList& arguments) {
    ProgramsStarted << qMakePair(program, arguments);
    return StartProgramResult;
}

NetworkSample FakePlatform::GetNetworkSample() {
    // Machine takes precedence and the queue is left untouched.
    if (Machine) return Machine->GetNetworkSample();
    if (NetworkSamples.empty()) return NetworkDefault;
    NetworkSample s = std::move(NetworkSamples.front());
    NetworkSamples.pop_front();
    return s;
}

std::vector<NetworkInterface> FakePlatform::GetNetworkInterfaces() {
    if (Machine) return Machine->GetNetworkInterfaces();
    return NetworkInterfaces;
}

NetworkLink FakePlatform::GetNetworkLink(const QString& name) {
    if (Machine) return Machine->GetNetworkLink(name);
    // The first interface with that name wins; no match gives a default NetworkLink.
    for (const NetworkInterface& i : NetworkInterfaces)
        if (i.Name == name) return i.Link;
    return {};
}

std::vector<TemperatureSensor> FakePlatform::GetTemperatureSensors() {
    if (Machine) return Machine->GetTemperatureSensors();
    return TemperatureSensors;
}

TemperatureSensor FakePlatform::ReadTemperature(const QString& id) {
    // The read is recorded even when Machine answers, unlike the other forwarded calls.
    TemperatureReads << id;
    if (Machine) return Machine->ReadTemperature(id);
    for (const TemperatureSensor& s : TemperatureSensors)
        if (s.Id == id) return s;
    // An unknown id gives a default sensor carrying only the asked Id.
    TemperatureSensor none;
    none.Id = id;
    return none;
}

std::vector<BatteryStatus> FakePlatform::GetBatteries() {
    if (Machine) return Machine->GetBatteries();
    return Batteries;
}

DiskActivitySample FakePlatform::GetDiskActivity() {
    if (Machine) return Machine->GetDiskActivity();
    if (DiskSamples.empty()) return DiskDefault;
    DiskActivitySample s = std::move(DiskSamples.front());
    DiskSamples.pop_front();
    return s;
}

ProcessorTimes FakePlatform::GetProcessorTimes() {
    if (Machine) return Machine->GetProcessorTimes();
    if (ProcessorSamples.empty()) return ProcessorTimesDefault;
    ProcessorTimes t = std::move(ProcessorSamples.front());
    ProcessorSamples.pop_front();
    return t;
}

void FakePlatform::PlayLinuxDevices() {
    const auto link = [](bool up, int32_t speed) { return NetworkLink{true, up, speed}; };
    NetworkInterfaces = {
        NetworkInterface{QStringLiteral("lo"), link(true, -1), true, true, {}, {}},
        NetworkInterface{QStringLiteral("eth0"), link(false, -1), false, false, {}, {}},
        NetworkInterface{QStringLiteral("wlan0"), link(true, -1), false, false, QStringLiteral("wlan"), {}},
    };
    NetworkDefault = NetworkSample{true, 0, {}};
    // One zeroed counters entry per interface, in the same order and by name; it reads
    // NetworkInterfaces, so it must follow that assignment.
    for (const NetworkInterface& i : NetworkInterfaces) NetworkDefault.Interfaces.push_back(NetworkCounters{i.Name});

    const auto sensor = [](const char* id, const char* chip, const char* label, int32_t milli,
                           std::optional<int32_t> critical, std::optional<int32_t> max, bool preferred) {
        TemperatureSensor s;
        s.Id = QString::fromUtf8(id);
        s.Chip = QString::fromUtf8(chip);
        s.Label = QString::fromUtf8(label);
        // For example "coretemp" and "Package id 0" give "coretemp Package id 0".
        s.Name = s.Chip + QLatin1Char(' ') + s.Label;
        s.Ok = true;
        s.MilliCelsius = milli;
        s.CriticalMilliCelsius = critical;
        s.MaxMilliCelsius = max;
        s.Preferred = preferred;
        return s;
    };
    TemperatureSensors = {
        sensor("acpitz@thermal_zone0/temp1", "acpitz", "temp1", 41000, 103000, std::nullopt, false),
        sensor("coretemp@coretemp.0/Package id 0", "coretemp", "Package id 0", 52000, 100000, 80000, true),
        sensor("nvme@nvme0/Composite", "nvme", "Composite", 38850, 84850, 81850, false),
    };

    BatteryStatus battery;
    battery.Name = QStringLiteral("BAT0");
    battery.Model = QStringLiteral("SMP 5B10W13975");
    battery.Ok = true;
    battery.State = BatteryState::Discharging;
    battery.Percent = 80;
    battery.Remaining = 40000000;  // µWh
    battery.FullCapacity = 50000000;
    battery.Rate = 10000000;  // µW: four hours left
    // Remaining over Rate, 40000000 over 10000000, is 4 hours, which is 14400 seconds.
    battery.SecondsToEmpty = 4 * 3600;
    Batteries = {battery};

    DiskDefault = DiskActivitySample{true, 0, {}};
    DiskActivity disk;
    disk.Name = QStringLiteral("nvme0n1");
    disk.Model = QStringLiteral("SAMSUNG MZVLB512HBJQ-000L7");
    // The disk keeps zero figures, because the default answers every read.
    DiskDefault.Disks.push_back(disk);

    ProcessorTimesDefault.All = CpuTimes{true, 0, 0, 2};
    ProcessorTimesDefault.Processors = {ProcessorTime{0, 0, 0}, ProcessorTime{1, 0, 0}};
}

// previous_ is taken before the fake is installed; fake_ is declared first, so it is already
// constructed here.
ScopedFakePlatform::ScopedFakePlatform() : previous_(CurrentPlatformOrNull()) { SetCurrentPlatform(&fake_); }
// The destructor body runs before fake_ is destroyed, so the current platform never points at a
// dead fake.
ScopedFakePlatform::~ScopedFakePlatform() { SetCurrentPlatform(previous_); }
