/*
 * Checks parsers that take Linux /proc text as a QByteArray, so every case is a literal and
 * nothing is read from disk. Meminfo text gives byte counts and a MemoryStatus, and statm lines
 * give a size in bytes. Stat text gives idle time in 100 ns units, cpuinfo text gives family,
 * model and stepping, and a kernel release string gives a VersionInfo. A parser that cannot use
 * its input reports it by a false Ok, an empty optional or zero.
 */
#include "platform/linux/ProcText.h"

#include <gtest/gtest.h>

#include "tests/platform/QtPrinters.h"

namespace {

const QByteArray kMemInfo =
    "MemTotal:       16318412 kB\n"
    "MemFree:         1203344 kB\n"
    "MemAvailable:    9437184 kB\n"
    "Buffers:          312000 kB\n"
    "Cached:          6000000 kB\n"
    "SwapCached:            0 kB\n"
    "SwapTotal:       2097148 kB\n"
    "SwapFree:        1048574 kB\n"
    "HugePages_Total:       0\n";

TEST(MemInfo, CountsAreKilobytesAsBytes) {
    // Meminfo counts are in kB and come back multiplied by 1024: 16318412 kB is 16710053888 bytes.
    EXPECT_EQ(MemInfoBytes(kMemInfo, "MemTotal"), 16318412ull * 1024);
    // Whole key only: "SwapCached" is no answer for "Swap", "MemTotal" none for "Mem".
    EXPECT_EQ(MemInfoBytes(kMemInfo, "Mem"), std::nullopt);
    // A key whose count is 0 gives 0, not an empty optional, so a present zero stays distinct from
    // a missing key.
    EXPECT_EQ(MemInfoBytes(kMemInfo, "SwapCached"), 0u);
    EXPECT_EQ(MemInfoBytes(kMemInfo, "Missing"), std::nullopt);
}

TEST(MemInfo, StatusHoldsSixtyFourBitCounts) {
    // 1 TiB of memory does not fit in 32 bits.
    const QByteArray big = "MemTotal: 1073741824 kB\nMemAvailable: 536870912 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n";
    // The second argument is subtracted from the third to give AvailVirtual: 2^47 − 2^28 bytes
    // here.
    const MemoryStatus m = ParseMemoryStatus(big, 256ull << 20, 1ull << 47);
    ASSERT_TRUE(m.Ok);
    EXPECT_EQ(m.TotalPhys, 1ull << 40);
    EXPECT_EQ(m.AvailPhys, 1ull << 39);
    EXPECT_EQ(m.TotalPageFile, 0u);
    EXPECT_EQ(m.AvailPageFile, 0u);
    EXPECT_EQ(m.TotalVirtual, 1ull << 47);
    EXPECT_EQ(m.AvailVirtual, (1ull << 47) - (256ull << 20));
}

TEST(MemInfo, SwapAndAddressSpace) {
    // With MemAvailable present it is used as is for AvailPhys (9437184 kB), and the swap lines
    // become the page file counts.
    const MemoryStatus m = ParseMemoryStatus(kMemInfo, 1000 * 1024, 4ull << 30);
    ASSERT_TRUE(m.Ok);
    EXPECT_EQ(m.AvailPhys, 9437184ull * 1024);
    EXPECT_EQ(m.TotalPageFile, 2097148ull * 1024);
    EXPECT_EQ(m.AvailPageFile, 1048574ull * 1024);
    EXPECT_EQ(m.AvailVirtual, (4ull << 30) - 1000 * 1024);
}

TEST(MemInfo, MappedBeyondTheLimitLeavesNothingFree) {
    // 8 GiB against a 4 GiB limit would go below zero; the expected result is 0, not an unsigned
    // wrap to a huge number.
    const MemoryStatus m = ParseMemoryStatus(kMemInfo, 8ull << 30, 4ull << 30);
    EXPECT_EQ(m.AvailVirtual, 0u);
}

TEST(MemInfo, StatmCountsPages) {
    // Only the first field counts, as pages times the page size; an empty line or a first field
    // that is no number gives 0.
    EXPECT_EQ(StatmSizeBytes("125000 5000 3000 100 0 20000 0\n", 4096), 125000ull * 4096);
    EXPECT_EQ(StatmSizeBytes("", 4096), 0u);
    EXPECT_EQ(StatmSizeBytes("x 1 2", 4096), 0u);
}

TEST(MemInfo, OldKernelWithoutMemAvailableCountsCaches) {
    // Without MemAvailable, available memory is MemFree + Buffers + Cached: 100 + 20 + 300 = 420
    // kB.
    const MemoryStatus m =
        ParseMemoryStatus("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 300 kB\n", 0, 1);
    EXPECT_EQ(m.AvailPhys, 420u * 1024);
}

TEST(MemInfo, EmptyOrForeignTextIsNotOk) {
    // Text with no usable MemTotal is not Ok, even when other text is there.
    EXPECT_FALSE(ParseMemoryStatus("", 0, 1).Ok);
    EXPECT_FALSE(ParseMemoryStatus("\x01\x02garbage\nMemTotal: lots kB\n", 0, 1).Ok);
}

TEST(ProcStat, IdleAndIowaitInHundredNanosecondUnits) {
    const QByteArray stat =
        "cpu  39984 0 18681 139977 496 0 228 0 0 0\n"
        "cpu0 18996 0 8680 71855 23 0 68 0 0 0\n"
        "cpu1 20988 0 10000 68121 472 0 160 0 0 0\n"
        "intr 387430 0 0\n"
        "ctxt 618427\n";
    // The second argument is the tick rate; one tick at 100 Hz is 10 ms, which is 100000 units of
    // 100 ns.
    const CpuTimes t = ParseProcStat(stat, 100);
    ASSERT_TRUE(t.Ok);
    EXPECT_EQ(t.IdleTime, (139977 + 496) * 100000LL);  // one tick of 100 Hz = 100 000 units
    // Only the numbered cpuN lines are counted; the aggregate "cpu" line is not a processor.
    EXPECT_EQ(t.ProcessorCount, 2u);
    EXPECT_EQ(t.CurrentTime, 0);
}

TEST(ProcStat, OtherTickRatesAndHugeCountsDoNotOverflow) {
    // A tick at 300 Hz is 1/300 s, so 3 ticks are 10 ms, which is 100000 units.
    EXPECT_EQ(ParseProcStat("cpu 0 0 0 3 0\n", 300).IdleTime, 100000);  // 3 ticks at 300 Hz = 10 ms
    // Ten years of idle ticks on 256 processors at 1000 Hz.
    const long long ticks = 10LL * 365 * 86400 * 1000 * 256;
    const CpuTimes t = ParseProcStat("cpu 1 2 3 " + QByteArray::number(ticks) + " 0\n", 1000);
    // About 8.1e13 ticks times 10000 is about 8.1e17 and fits in 64 bits, but multiplying by 10^7
    // before dividing by 1000 would reach about 8.1e20 and would not.
    EXPECT_EQ(t.IdleTime, ticks * 10000);
}

TEST(ProcStat, UnusableTextIsNotOk) {
    EXPECT_FALSE(ParseProcStat("", 100).Ok);
    // Only the aggregate "cpu" line with a space is read; per-processor lines alone give no idle
    // time.
    EXPECT_FALSE(ParseProcStat("cpu0 1 2 3 4\n", 100).Ok);  // no aggregate line
    EXPECT_FALSE(ParseProcStat("cpu 1 2\n", 100).Ok);
    // A tick rate of 0 cannot be turned into time units, so the result is not Ok.
    EXPECT_FALSE(ParseProcStat("cpu 1 2 3 4 5\n", 0).Ok);
    // An old kernel without the iowait column still counts idle.
    EXPECT_EQ(ParseProcStat("cpu 1 2 3 40\n", 100).IdleTime, 4000000);
}

TEST(CpuInfo, FirstProcessorsFamilyModelStepping) {
    const QByteArray text =
        "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
        "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\nstepping\t: 10\n\n"
        "processor\t: 1\nvendor_id\t: GenuineIntel\ncpu family\t: 7\nmodel\t\t: 1\nstepping\t: 2\n\n"
        "processor\t: 2\n\nprocessor\t: 3\n";
    // Fields come from the first processor block; later blocks with other values change only the
    // count of "processor" lines.
    const CpuInfoFields f = ParseCpuInfo(text);
    EXPECT_EQ(f.Family, 6);
    EXPECT_EQ(f.Model, 158);  // not confused by "model name"
    EXPECT_EQ(f.Stepping, 10);
    EXPECT_EQ(f.Processors, 4u);
}

TEST(CpuInfo, ArmArchitectureVariantRevision) {
    const QByteArray text =
        "processor\t: 0\nBogoMIPS\t: 108.00\nCPU implementer\t: 0x41\nCPU architecture: 8\n"
        "CPU variant\t: 0x1\nCPU part\t: 0xd0c\nCPU revision\t: 3\n\nprocessor\t: 1\n";
    // On ARM, architecture fills Family, variant (given in hex, 0x1) fills Model and revision
    // fills Stepping.
    const CpuInfoFields f = ParseCpuInfo(text);
    EXPECT_EQ(f.Family, 8);
    EXPECT_EQ(f.Model, 1);
    EXPECT_EQ(f.Stepping, 3);
    EXPECT_EQ(f.Processors, 2u);
}

TEST(OsRelease, KernelVersionNeverMatchesAWindowsName) {
    struct Case {
        const char* text;
        uint32_t major, minor, build;
    } cases[] = {
        {"6.1.0-18-amd64\n", 6, 1, 0x060100},
        {"6.18.44-fc-v2633", 6, 18, 0x06122C},
        {"7.2.3", 7, 2, 0x070203},
        // 3.x to 5.x would read as NT 3.51, NT 4.0, 2000 and XP: major stays 6.
        {"5.15.0-91-generic", 6, 15, 0x050F00},
        {"5.0.21", 6, 0, 0x050015},
        {"4.19.300", 6, 19, 0x0413FF},  // patch levels cap at 255, as KERNEL_VERSION does
        {"3.10.0-1160.el7.x86_64", 6, 10, 0x030A00},
        {"", 6, 0, 0},
        {"garbage", 6, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // BuildNumber packs major, minor and patch one byte each: 6.18.44 is 0x06, 0x12, 0x2C.
        // Kernels below 6 report major 6 but keep their own numbers in BuildNumber.
        const VersionInfo v = ParseOsRelease(c.text);
        EXPECT_EQ(v.PlatformId, 2u);
        EXPECT_EQ(v.MajorVersion, c.major);
        EXPECT_EQ(v.MinorVersion, c.minor);
        EXPECT_EQ(v.BuildNumber, c.build);
    }
}

}  // namespace
