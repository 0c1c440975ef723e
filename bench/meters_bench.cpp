// What a meter costs the machine: one full tick of the five default gauges
// (three memory, the CPU and one drive: sampling plus drawing), one of every
// kind's gauges, and one sample of each source, on this machine's real
// platform and on the fake one.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "common/mFunction.h"
#include "common/mSkinFile.h"
#include "kova/meters/MeterBase.h"
#include "kova/meters/MeterKinds.h"
#include "kova/meters/mMeter.h"
#include "platform/Platform.h"
#include "platform/fake/FakePlatform.h"
#include "platform/linux/LinuxPlatform.h"

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "meters_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// The bar as the meters see it: a program folder of its own and the gauge
// boxes of a large skin. By default the three NT-family meters of the default
// order of old (memory, CPU, one drive: five gauges); with every kind, each
// kind this build has for Linux, the CPU with a gauge per processor.
struct Bar {
    QTemporaryDir home;
    std::vector<std::unique_ptr<GaugeBox>> boxes;
    std::vector<std::unique_ptr<Meter>> meters;

    Bar(Platform& platform, bool everyKind) {
        Prepare(platform);
        // One drive: the root file system.
        Write(QStringLiteral("Drive.ini"), "[/]\n");
        if (everyKind) Write(QStringLiteral("CPU.ini"), "[Main]\nPerProcessor=True\n");
        for (const MeterKindInfo& kind : MeterKinds()) {
            const bool old =
                kind.Kind == MeterKind::Memory || kind.Kind == MeterKind::Cpu || kind.Kind == MeterKind::Drive;
            if (!(everyKind ? MeterKindRunsOn(kind, PlatformId) : old)) continue;
            meters.emplace_back(kind.Create(nullptr));
        }
        Lay();
    }
    // The kinds given alone, every gauge of theirs shown.
    Bar(Platform& platform, std::initializer_list<MeterKind> kinds) {
        Prepare(platform);
        for (const MeterKind kind : kinds) {
            meters.emplace_back(MeterKindOf(kind).Create(nullptr));
            for (int32_t i = 0; i < meters.back()->Num(); ++i) meters.back()->SetEnabled(i, true);
        }
        Lay();
    }
    void Prepare(Platform& platform) {
        App();
        qputenv("KOVA_HOME", home.path().toLocal8Bit());
        SetCurrentPlatform(&platform);
        PlatformId = PlatformFamily::NT;
        LayoutMetrics.GaugeFontSize = 9;
        SkinSettings = SkinSettingsRecord{};
    }
    // A box for every shown gauge, numbered along the bar.
    void Lay() {
        int32_t n = 0;
        for (const std::unique_ptr<Meter>& m : meters) {
            for (int32_t i = 0; i < m->Num(); ++i) {
                if (!m->Enabled(i)) continue;
                auto box = std::make_unique<GaugeBox>();
                box->resize(735 / box->TwipsPerPixel(), 735 / box->TwipsPerPixel());
                box->SetBackColor(SkinSettings.BackColor);
                boxes.push_back(std::move(box));
                m->SetIndex(i, ++n);
            }
            m->SetGaugeLookup([this](int32_t k) { return boxes[static_cast<size_t>(k - 1)].get(); });
        }
    }
    ~Bar() {
        meters.clear();
        SetCurrentPlatform(nullptr);
    }
    void Write(const QString& name, const QByteArray& text) {
        QFile ini(home.filePath(name));
        if (ini.open(QIODevice::WriteOnly)) ini.write(text);
    }
    void Tick() {
        for (const std::unique_ptr<Meter>& m : meters) static_cast<MeterBase*>(m.get())->Tick();
    }
};

Platform& RealPlatform() {
    static std::unique_ptr<Platform> platform = CreateSystemPlatform();
    return *platform;
}

void BM_FullTick_Real(benchmark::State& state) {
    Bar bar(RealPlatform(), false);
    if (bar.boxes.size() != 5) state.SkipWithError("expected five gauges");
    for (auto _ : state) bar.Tick();
}
BENCHMARK(BM_FullTick_Real)->Unit(benchmark::kMicrosecond);

// Every kind on, each of its gauges shown: the gauges counter says how many,
// and the time per gauge is the tick's time divided by it.
void BM_FullTick_Real_EveryKind(benchmark::State& state) {
    Bar bar(RealPlatform(), true);
    for (auto _ : state) bar.Tick();
    state.counters["gauges"] = static_cast<double>(bar.boxes.size());
    state.counters["kinds"] = static_cast<double>(bar.meters.size());
}
BENCHMARK(BM_FullTick_Real_EveryKind)->Unit(benchmark::kMicrosecond);

// The temperature and battery meters on the laptop of the tests' fixture
// machines, each of its eleven sensors and its battery shown: the time per
// gauge of these kinds, which a VM does not have. The fixture's /sys files are
// plain files, so a driver's own time to answer (coretemp asks the processor)
// is not in it.
void BM_DeviceTick_Laptop(benchmark::State& state) {
    LinuxPlatform laptop(QStringLiteral(KOVA_MACHINE_FIXTURES "/laptop"));
    Bar bar(laptop, {MeterKind::Sensor, MeterKind::Battery});
    for (auto _ : state) bar.Tick();
    state.counters["gauges"] = static_cast<double>(bar.boxes.size());
}
BENCHMARK(BM_DeviceTick_Laptop)->Unit(benchmark::kMicrosecond);

// The network and disk-activity meters alone, every gauge shown: on this
// machine, with the kernel's writing of /proc/net/dev or /proc/diskstats,
// and on the fixture machines, whose files are plain files. Between the
// laptop (one disk) and the server (nine) lies the cost of each further
// gauge of a kind.
void BM_DeviceTick(benchmark::State& state, const char* machine, MeterKind kind) {
    const QString root =
        QByteArrayView(machine) == "/" ? QStringLiteral("/") : QStringLiteral(KOVA_MACHINE_FIXTURES "/") + machine;
    LinuxPlatform platform(root);
    Bar bar(platform, {kind});
    for (auto _ : state) bar.Tick();
    state.counters["gauges"] = static_cast<double>(bar.boxes.size());
}
BENCHMARK_CAPTURE(BM_DeviceTick, this_machine_Network, "/", MeterKind::Network)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DeviceTick, this_machine_Disk, "/", MeterKind::Disk)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DeviceTick, laptop_Network, "laptop", MeterKind::Network)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DeviceTick, server_Network, "server", MeterKind::Network)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DeviceTick, laptop_Disk, "laptop", MeterKind::Disk)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DeviceTick, server_Disk, "server", MeterKind::Disk)->Unit(benchmark::kMicrosecond);

void BM_FullTick_Fake(benchmark::State& state) {
    FakePlatform fake;
    Bar bar(fake, false);
    for (auto _ : state) bar.Tick();
}
BENCHMARK(BM_FullTick_Fake)->Unit(benchmark::kMicrosecond);

// A gauge whose figure changes at every tick, going round n figures: with all
// 101 every picture is drawn; with a few, as most gauges go back and forth,
// each is drawn once and then shown from what the box kept.
void BM_DrawPieGauge(benchmark::State& state) {
    App();
    LayoutMetrics.GaugeFontSize = 9;
    GaugeBox box;
    box.resize(49, 49);
    const auto figures = static_cast<int32_t>(state.range(0));
    int32_t used = 0;
    for (auto _ : state) {
        DrawPieGauge(&box, 16777215, 8421631, 0, QStringLiteral("Phys"), used);
        used = (used + 7) % figures;
    }
}
BENCHMARK(BM_DrawPieGauge)->Arg(101)->Arg(10)->Unit(benchmark::kMicrosecond);

// A tick whose figure did not change: the box keeps its picture.
void BM_DrawPieGauge_Unchanged(benchmark::State& state) {
    App();
    LayoutMetrics.GaugeFontSize = 9;
    GaugeBox box;
    box.resize(49, 49);
    const QString title = QStringLiteral("Phys");
    DrawPieGauge(&box, 16777215, 8421631, 0, title, 45);
    for (auto _ : state) DrawPieGauge(&box, 16777215, 8421631, 0, title, 45);
}
BENCHMARK(BM_DrawPieGauge_Unchanged)->Unit(benchmark::kMicrosecond);

// The same pictures drawn from nothing every time, as a plain image is.
void BM_DrawPieGauge_Fresh(benchmark::State& state) {
    App();
    LayoutMetrics.GaugeFontSize = 9;
    QImage image(49, 49, QImage::Format_RGB32);
    int32_t used = 0;
    for (auto _ : state) {
        DrawPieGauge(image, 15, 16777215, 8421631, 0, QStringLiteral("Phys"), used);
        used = (used + 7) % 101;
    }
}
BENCHMARK(BM_DrawPieGauge_Fresh)->Unit(benchmark::kMicrosecond);

// One reading of the memory status: what each memory gauge asks for at every tick.
void BM_SampleMemory(benchmark::State& state) {
    Platform& p = RealPlatform();
    for (auto _ : state) benchmark::DoNotOptimize(p.GetMemoryStatus());
}
BENCHMARK(BM_SampleMemory)->Unit(benchmark::kMicrosecond);

// What the kernel alone costs for that reading: /proc/meminfo kept open and
// read with one pread, nothing parsed. The floor under BM_SampleMemory.
void BM_ReadMeminfoOnly(benchmark::State& state) {
    const int fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0) state.SkipWithError("no /proc/meminfo");
    char buffer[16384];
    for (auto _ : state) benchmark::DoNotOptimize(pread(fd, buffer, sizeof buffer, 0));
    if (fd >= 0) close(fd);
}
BENCHMARK(BM_ReadMeminfoOnly)->Unit(benchmark::kMicrosecond);

void BM_SampleCpu(benchmark::State& state) {
    Platform& p = RealPlatform();
    for (auto _ : state) benchmark::DoNotOptimize(p.GetCpuTimes());
}
BENCHMARK(BM_SampleCpu)->Unit(benchmark::kMicrosecond);

// The root file system: one statvfs.
void BM_SampleDrive(benchmark::State& state) {
    Platform& p = RealPlatform();
    const QString root = QStringLiteral("/");
    for (auto _ : state) benchmark::DoNotOptimize(p.GetDiskFreeSpace(root));
}
BENCHMARK(BM_SampleDrive)->Unit(benchmark::kMicrosecond);

// Any other drive is first checked to be still mounted: another fixed drive of
// this machine, or /proc where there is none.
void BM_SampleDriveMounted(benchmark::State& state) {
    Platform& p = RealPlatform();
    QString root = QStringLiteral("/proc");
    for (const LogicalDrive& d : p.GetLogicalDrives())
        if (d.Root != QLatin1String("/") && d.Kind == DriveKind::Fixed) root = d.Root;
    state.SetLabel(root.toStdString());
    if (!p.GetDiskFreeSpace(root).Ok) state.SkipWithError("no free space for the drive");
    for (auto _ : state) benchmark::DoNotOptimize(p.GetDiskFreeSpace(root));
}
BENCHMARK(BM_SampleDriveMounted)->Unit(benchmark::kMicrosecond);

void BM_SampleResources(benchmark::State& state) {
    Platform& p = RealPlatform();
    const QString library = p.GetSystemDirectory() + QStringLiteral("/RSRC32.DLL");
    for (auto _ : state) benchmark::DoNotOptimize(p.FreeSystemResources(library, 0));
}
BENCHMARK(BM_SampleResources)->Unit(benchmark::kMicrosecond);

}  // namespace
