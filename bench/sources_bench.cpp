// What the network, temperature, battery, disk-activity and per-processor
// sources cost: each parser on the text of a fixture machine, and one full
// call of each source on the fixture machines and on this machine ("/").
// The calls are those a meter makes at every tick, after its first.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

#include "platform/linux/BatterySource.h"
#include "platform/linux/DiskActivitySource.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/NetworkSource.h"
#include "platform/linux/ProcText.h"
#include "platform/linux/SensorSource.h"

namespace {

// Machine maps a fixture name to its folder under tests/fixtures/machines; "/" is returned as it
// is, so the platform then reads this machine's own files.
QString Machine(const char* name) {
    if (QByteArrayView(name) == "/") return QStringLiteral("/");
    // The build names this file by its full path: the fixtures lie beside the tests.
    return QDir::cleanPath(QFileInfo(QStringLiteral(__FILE__)).absolutePath() +
                           QStringLiteral("/../tests/fixtures/machines/") + QString::fromUtf8(name));
}

// Text reads one file of a machine's tree; a file that will not open gives an empty array, and the
// parser benchmarks then time empty input.
QByteArray Text(const char* machine, const char* file) {
    QFile f(Machine(machine) + QLatin1Char('/') + QString::fromUtf8(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// --- parsers -------------------------------------------------------------------

void BM_ParseNetDev(benchmark::State& state, const char* machine) {
    const QByteArray text = Text(machine, "proc/net/dev");
    // Declared outside the loop, so the label below reports what the last pass left in it.
    std::vector<NetDevLine> lines;
    for (auto _ : state) {
        ParseNetDev(text, lines);
        // DoNotOptimize on the data keeps the parse from being dropped as unused work.
        benchmark::DoNotOptimize(lines.data());
    }
    // The count is that of the last pass, reported beside the timing.
    state.SetLabel(std::to_string(lines.size()) + " interfaces");
}
BENCHMARK_CAPTURE(BM_ParseNetDev, laptop, "laptop");
BENCHMARK_CAPTURE(BM_ParseNetDev, server, "server");

void BM_ParseDiskStats(benchmark::State& state, const char* machine) {
    const QByteArray text = Text(machine, "proc/diskstats");
    std::vector<DiskStatsLine> lines;
    for (auto _ : state) {
        ParseDiskStats(text, lines);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetLabel(std::to_string(lines.size()) + " devices");
}
BENCHMARK_CAPTURE(BM_ParseDiskStats, laptop, "laptop");
BENCHMARK_CAPTURE(BM_ParseDiskStats, server, "server");

void BM_ParseProcStatEachProcessor(benchmark::State& state, const char* machine) {
    const QByteArray text = Text(machine, "proc/stat");
    std::vector<ProcessorTime> each;
    // Each pass also hands each to the parser for the per-processor figures; only the returned
    // value is guarded against being optimised away.
    for (auto _ : state) benchmark::DoNotOptimize(ParseProcStat(text, 100, &each));
}
BENCHMARK_CAPTURE(BM_ParseProcStatEachProcessor, laptop, "laptop");

// For scale: the memory meter's parser on the same machine's meminfo.
void BM_ParseMemoryStatus(benchmark::State& state, const char* machine) {
    const QByteArray text = Text(machine, "proc/meminfo");
    for (auto _ : state) benchmark::DoNotOptimize(ParseMemoryStatus(text));
}
BENCHMARK_CAPTURE(BM_ParseMemoryStatus, laptop, "laptop");

void BM_ParsePowerSupply(benchmark::State& state) {
    const QByteArray text = Text("laptop", "sys/devices/LNXSYSTM:00/LNXSYBUS:00/PNP0C0A:00/power_supply/BAT0/uevent");
    BatteryStatus status;
    for (auto _ : state) {
        ParsePowerSupply(text, status);
        benchmark::DoNotOptimize(status.Percent);
    }
}
BENCHMARK(BM_ParsePowerSupply);

void BM_ParseSysNumber(benchmark::State& state) {
    // One number and a line break, as a single sysfs value file holds.
    const QByteArray text = "52000\n";
    for (auto _ : state) benchmark::DoNotOptimize(ParseSysNumber(text));
}
BENCHMARK(BM_ParseSysNumber);

// --- one call of each source ----------------------------------------------------

void BM_NetworkSample(benchmark::State& state, const char* machine) {
    LinuxPlatform p(Machine(machine));
    // This untimed first call doubles as the check that the source works; after SkipWithError the
    // loop runs no iterations, and every timed call comes after a first one, as at a meter's later
    // ticks.
    if (!p.GetNetworkSample().Ok) state.SkipWithError("no /proc/net/dev");
    for (auto _ : state) benchmark::DoNotOptimize(p.GetNetworkSample());
}
// Whole-source calls read files, so they are reported in microseconds, not nanoseconds.
BENCHMARK_CAPTURE(BM_NetworkSample, laptop, "laptop")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NetworkSample, server, "server")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NetworkSample, this_machine, "/")->Unit(benchmark::kMicrosecond);

// The link of the first interface that is up and no loopback.
void BM_NetworkLink(benchmark::State& state, const char* machine) {
    LinuxPlatform p(Machine(machine));
    QString name;
    // The isEmpty guard keeps the first match; later interfaces that are up are passed over.
    for (const NetworkInterface& i : p.GetNetworkInterfaces())
        if (name.isEmpty() && i.Link.Up && !i.Loopback) name = i.Name;
    // The label is set even on a skipped run; it is then empty.
    if (name.isEmpty()) state.SkipWithError("no link up");
    state.SetLabel(name.toStdString());
    for (auto _ : state) benchmark::DoNotOptimize(p.GetNetworkLink(name));
}
BENCHMARK_CAPTURE(BM_NetworkLink, laptop, "laptop")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NetworkLink, this_machine, "/")->Unit(benchmark::kMicrosecond);

// The preferred sensor.
void BM_ReadTemperature(benchmark::State& state, const char* machine) {
    LinuxPlatform p(Machine(machine));
    QString id;
    for (const TemperatureSensor& s : p.GetTemperatureSensors())
        if (s.Preferred) id = s.Id;
    if (id.isEmpty()) state.SkipWithError("no temperature sensor");
    state.SetLabel(id.toStdString());
    for (auto _ : state) benchmark::DoNotOptimize(p.ReadTemperature(id));
}
BENCHMARK_CAPTURE(BM_ReadTemperature, laptop, "laptop")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadTemperature, nohwmon, "nohwmon")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadTemperature, this_machine, "/")->Unit(benchmark::kMicrosecond);

void BM_Batteries(benchmark::State& state, const char* machine) {
    LinuxPlatform p(Machine(machine));
    // The call for the label is also the untimed first call; there is no skip, so a machine with
    // no battery times an empty list.
    state.SetLabel(std::to_string(p.GetBatteries().size()) + " batteries");
    for (auto _ : state) benchmark::DoNotOptimize(p.GetBatteries());
}
BENCHMARK_CAPTURE(BM_Batteries, laptop, "laptop")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Batteries, this_machine, "/")->Unit(benchmark::kMicrosecond);

void BM_DiskActivity(benchmark::State& state, const char* machine) {
    LinuxPlatform p(Machine(machine));
    // Kept so that the label and the check use one sample, taken before any timing.
    const DiskActivitySample first = p.GetDiskActivity();
    if (!first.Ok) state.SkipWithError("no /proc/diskstats");
    state.SetLabel(std::to_string(first.Disks.size()) + " disks");
    for (auto _ : state) benchmark::DoNotOptimize(p.GetDiskActivity());
}
BENCHMARK_CAPTURE(BM_DiskActivity, laptop, "laptop")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DiskActivity, server, "server")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DiskActivity, this_machine, "/")->Unit(benchmark::kMicrosecond);

// Against BM_SampleCpu of meters_bench: what each processor's figures add.
void BM_ProcessorTimes(benchmark::State& state, const char* machine) {
    LinuxPlatform p(Machine(machine));
    // Only the overall figures' Ok is checked; the per-processor ones are not.
    if (!p.GetProcessorTimes().All.Ok) state.SkipWithError("no /proc/stat");
    for (auto _ : state) benchmark::DoNotOptimize(p.GetProcessorTimes());
}
BENCHMARK_CAPTURE(BM_ProcessorTimes, laptop, "laptop")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ProcessorTimes, this_machine, "/")->Unit(benchmark::kMicrosecond);

void BM_CpuTimes(benchmark::State& state, const char* machine) {
    LinuxPlatform p(Machine(machine));
    // No check and no label: only this machine is timed here.
    for (auto _ : state) benchmark::DoNotOptimize(p.GetCpuTimes());
}
BENCHMARK_CAPTURE(BM_CpuTimes, this_machine, "/")->Unit(benchmark::kMicrosecond);

}  // namespace
