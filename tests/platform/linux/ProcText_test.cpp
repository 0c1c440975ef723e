#include "platform/linux/ProcText.h"

#include <gtest/gtest.h>

#include <vector>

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
    "CommitLimit:    10256352 kB\n"
    "Committed_AS:   12000000 kB\n"
    "VmallocTotal:   34359738367 kB\n"
    "HugePages_Total:       0\n";

TEST(MemInfo, CountsAreKilobytesAsBytes) {
    EXPECT_EQ(MemInfoBytes(kMemInfo, "MemTotal"), 16318412ull * 1024);
    // Whole key only: "SwapCached" is no answer for "Swap", "MemTotal" none for "Mem".
    EXPECT_EQ(MemInfoBytes(kMemInfo, "Mem"), std::nullopt);
    EXPECT_EQ(MemInfoBytes(kMemInfo, "SwapCached"), 0u);
    EXPECT_EQ(MemInfoBytes(kMemInfo, "Missing"), std::nullopt);
    EXPECT_EQ(MemInfoBytes(kMemInfo, "HugePages_Total"), 0u);  // the last line has a number too
}

TEST(MemInfo, PhysicalSwapAndCommitCharge) {
    const MemoryStatus m = ParseMemoryStatus(kMemInfo);
    ASSERT_TRUE(m.Ok);
    EXPECT_EQ(m.TotalPhys, 16318412ull * 1024);
    EXPECT_EQ(m.AvailPhys, 9437184ull * 1024);
    EXPECT_EQ(m.TotalPageFile, 2097148ull * 1024);
    EXPECT_EQ(m.AvailPageFile, 1048574ull * 1024);
    // Virtual is the commit charge against memory plus swap, not the kernel's
    // CommitLimit (which holds only half the memory under the default overcommit).
    EXPECT_EQ(m.TotalVirtual, (16318412ull + 2097148) * 1024);
    EXPECT_EQ(m.AvailVirtual, (16318412ull + 2097148 - 12000000) * 1024);
}

TEST(MemInfo, CommitChargeCases) {
    struct Case {
        const char* name;
        QByteArray text;
        uint64_t totalVirtual, availVirtual;  // in kB
    } cases[] = {
        {"no swap",
         "MemTotal: 8000 kB\nMemAvailable: 5000 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\nCommitted_AS: 2000 kB\n", 8000,
         6000},
        // Overcommitted: more promised than memory and swap hold leaves nothing, never a wrapped count.
        {"overcommitted", "MemTotal: 8000 kB\nSwapTotal: 1000 kB\nSwapFree: 1000 kB\nCommitted_AS: 20000 kB\n", 9000,
         0},
        {"exactly full", "MemTotal: 8000 kB\nSwapTotal: 1000 kB\nCommitted_AS: 9000 kB\n", 9000, 0},
        // 1 TiB of memory and 1 TiB of swap do not fit in 32 bits.
        {"64-bit counts",
         "MemTotal: 1073741824 kB\nMemAvailable: 536870912 kB\nSwapTotal: 1073741824 kB\nSwapFree: 0 kB\n"
         "Committed_AS: 268435456 kB\n",
         2147483648ull, 1879048192ull},
        // Without Committed_AS (no kernel this runs on lacks it): what memory and swap have in use.
        {"no commit line", "MemTotal: 8000 kB\nMemAvailable: 5000 kB\nSwapTotal: 1000 kB\nSwapFree: 400 kB\n", 9000,
         5400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MemoryStatus m = ParseMemoryStatus(c.text);
        ASSERT_TRUE(m.Ok);
        EXPECT_EQ(m.TotalVirtual, c.totalVirtual * 1024);
        EXPECT_EQ(m.AvailVirtual, c.availVirtual * 1024);
        EXPECT_LE(m.AvailPhys, m.TotalPhys);
        EXPECT_LE(m.AvailPageFile, m.TotalPageFile);
    }
}

TEST(MemInfo, OldKernelWithoutMemAvailableCountsCaches) {
    const MemoryStatus m = ParseMemoryStatus("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 300 kB\n");
    EXPECT_EQ(m.AvailPhys, 420u * 1024);
}

TEST(MemInfo, TextCutShortOrForeignIsNotOk) {
    EXPECT_FALSE(ParseMemoryStatus("").Ok);
    EXPECT_FALSE(ParseMemoryStatus(QByteArrayView()).Ok);
    EXPECT_FALSE(ParseMemoryStatus("\x01\x02garbage\nMemTotal: lots kB\n").Ok);
    // A line without its end still counts.
    EXPECT_EQ(ParseMemoryStatus("MemTotal: 1000 kB").TotalPhys, 1000u * 1024);
    // The first line of a key counts; only whole keys match.
    const MemoryStatus m = ParseMemoryStatus("MemTotalX: 5 kB\nMemTotal: 7 kB\nMemTotal: 9 kB\n");
    EXPECT_EQ(m.TotalPhys, 7u * 1024);
}

TEST(ProcStat, IdleAndIowaitInHundredNanosecondUnits) {
    const QByteArray stat =
        "cpu  39984 0 18681 139977 496 0 228 0 0 0\n"
        "cpu0 18996 0 8680 71855 23 0 68 0 0 0\n"
        "cpu1 20988 0 10000 68121 472 0 160 0 0 0\n"
        "intr 387430 0 0\n"
        "ctxt 618427\n";
    const CpuTimes t = ParseProcStat(stat, 100);
    ASSERT_TRUE(t.Ok);
    EXPECT_EQ(t.IdleTime, (139977 + 496) * 100000LL);  // one tick of 100 Hz = 100 000 units
    EXPECT_EQ(t.ProcessorCount, 2u);
    EXPECT_EQ(t.CurrentTime, 0);
}

TEST(ProcStat, OtherTickRatesAndHugeCountsDoNotOverflow) {
    EXPECT_EQ(ParseProcStat("cpu 0 0 0 3 0\n", 300).IdleTime, 100000);  // 3 ticks at 300 Hz = 10 ms
    // Ten years of idle ticks on 256 processors at 1000 Hz.
    const long long ticks = 10LL * 365 * 86400 * 1000 * 256;
    const CpuTimes t = ParseProcStat("cpu 1 2 3 " + QByteArray::number(ticks) + " 0\n", 1000);
    EXPECT_EQ(t.IdleTime, ticks * 10000);
}

TEST(ProcStat, ReadsOnlyWhatTheBufferHolds) {
    // The platform hands over a view into its buffer: nothing beyond it may be read,
    // and a file cut short inside the interrupt counts still gives the processor lines.
    const QByteArray text = "cpu  1 2 3 500 20 0 0\ncpu0 1 2 3 250 10\ncpu1 1 2 3 250 10\nintr 9 9 9 9 9 9 9 9 9 9 9";
    const std::vector<char> buffer(text.begin(), text.begin() + text.indexOf("intr") + 8);  // no NUL at the end
    const CpuTimes t = ParseProcStat(QByteArrayView(buffer.data(), qsizetype(buffer.size())), 100);
    ASSERT_TRUE(t.Ok);
    EXPECT_EQ(t.IdleTime, 520 * 100000LL);
    EXPECT_EQ(t.ProcessorCount, 2u);
}

TEST(ProcStat, UnusableTextIsNotOk) {
    EXPECT_FALSE(ParseProcStat("", 100).Ok);
    EXPECT_FALSE(ParseProcStat("cpu0 1 2 3 4\n", 100).Ok);  // no aggregate line
    EXPECT_FALSE(ParseProcStat("cpu 1 2\n", 100).Ok);
    EXPECT_FALSE(ParseProcStat("cpu 1 2 3 4 5\n", 0).Ok);
    // An old kernel without the iowait column still counts idle.
    EXPECT_EQ(ParseProcStat("cpu 1 2 3 40\n", 100).IdleTime, 4000000);
}

TEST(ProcStat, EachProcessorFromTheSameReading) {
    const QByteArray stat =
        "cpu  39984 20 18681 139977 496 10 228 5 7 1\n"
        "cpu0 18996 10 8680 71855 23 4 68 2 3 0\n"
        "cpu2 20988 10 10001 68122 473 6 160 3 4 1\n"  // cpu1 is offline
        "intr 387430 0 0\n";
    std::vector<ProcessorTime> each;
    const CpuTimes t = ParseProcStat(stat, 100, &each);
    // The aggregate is what it is without asking for each processor.
    const CpuTimes alone = ParseProcStat(stat, 100);
    EXPECT_EQ(t.Ok, alone.Ok);
    EXPECT_EQ(t.IdleTime, alone.IdleTime);
    EXPECT_EQ(t.ProcessorCount, alone.ProcessorCount);
    EXPECT_EQ(t.IdleTime, (139977 + 496) * 100000LL);
    ASSERT_EQ(each.size(), 2u);
    EXPECT_EQ(each[0].Number, 0u);
    EXPECT_EQ(each[0].IdleTime, (71855 + 23) * 100000LL);
    // Guest time is part of user time already: up to steal only.
    EXPECT_EQ(each[0].TotalTime, (18996 + 10 + 8680 + 71855 + 23 + 4 + 68 + 2) * 100000LL);
    EXPECT_EQ(each[1].Number, 2u);
    EXPECT_EQ(each[1].IdleTime, (68122 + 473) * 100000LL);
}

TEST(ProcStat, OddProcessorLines) {
    struct Case {
        const char* name;
        QByteArray text;
        std::vector<uint32_t> numbers;
    } cases[] = {
        // Kernels before 2.6 stop after idle; the figures there still count.
        {"an old kernel's four columns", "cpu 1 2 3 4\ncpu0 1 2 3 4\ncpu1 5 6 7 8\n", {0, 1}},
        {"a line cut short", "cpu 1 2 3 4 5\ncpu0 1 2 3\ncpu1 1 2 3 4 5\n", {1}},
        {"a figure that is no number", "cpu 1 2 3 4 5\ncpu0 1 2 x 4 5\ncpu1 1 2 3 4 5\n", {1}},
        {"a processor with no number", "cpu 1 2 3 4 5\ncpux 1 2 3 4 5\ncpu7 1 2 3 4 5\n", {7}},
        {"no aggregate", "cpu0 1 2 3 4 5\n", {}},
        {"many processors",
         [] {
             QByteArray t = "cpu 1 2 3 4 5\n";
             for (int i = 0; i < 512; ++i) t += "cpu" + QByteArray::number(i) + " 1 2 3 4 5 6 7 8 9 10\n";
             return t + "intr 1\n";
         }(),
         [] {
             std::vector<uint32_t> n(512);
             for (uint32_t i = 0; i < 512; ++i) n[i] = i;
             return n;
         }()},
    };
    std::vector<ProcessorTime> each = {ProcessorTime{99, 1, 1}};  // a vector used before is emptied first
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParseProcStat(c.text, 100, &each);
        std::vector<uint32_t> numbers;
        for (const ProcessorTime& p : each) {
            numbers.push_back(p.Number);
            EXPECT_LE(p.IdleTime, p.TotalTime);
        }
        EXPECT_EQ(numbers, c.numbers);
    }
}

TEST(CpuInfo, FirstProcessorsFamilyModelStepping) {
    const QByteArray text =
        "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
        "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\nstepping\t: 10\n\n"
        "processor\t: 1\nvendor_id\t: GenuineIntel\ncpu family\t: 7\nmodel\t\t: 1\nstepping\t: 2\n\n"
        "processor\t: 2\n\nprocessor\t: 3\n";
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
        const VersionInfo v = ParseOsRelease(c.text);
        EXPECT_EQ(v.PlatformId, 2u);
        EXPECT_EQ(v.MajorVersion, c.major);
        EXPECT_EQ(v.MinorVersion, c.minor);
        EXPECT_EQ(v.BuildNumber, c.build);
    }
}

}  // namespace
