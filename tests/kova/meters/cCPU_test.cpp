#include "kova/meters/cCPU.h"

#include <QApplication>
#include <deque>

#include "tests/kova/meters/MeterTestSupport.h"

namespace {

class CpuTest : public MeterTest {};

constexpr int64_t kSecond = 10000000;  // 100 ns units

CpuTimes Sample(int64_t idle, int64_t time, uint32_t processors) { return CpuTimes{true, idle, time, processors}; }

struct UsageCase {
    uint32_t processors;
    int64_t idlePerProcessor;  // idle time of each processor over one second
    int32_t reading;           // what NTGetCPUUsage answers
    int32_t used;              // what the gauge shows
};

TEST_F(CpuTest, NtUsageComparesIdleTimePerProcessorWithTheClock) {
    const UsageCase cases[] = {
        {1, kSecond / 4, 75, 75},
        {1, kSecond / 8, 88, 88},      // 87.5 rounds to the even 88
        {1, kSecond * 3 / 8, 62, 62},  // 62.5 rounds to the even 62
        {2, kSecond / 4, 75, 75},
        {2, kSecond / 8, 88, 88},
        {4, kSecond * 3 / 8, 62, 62},
        {2, kSecond, 0, 0},  // both processors idle the whole second
        {1, 0, 100, 100},
        {1, kSecond * 2, -100, 0},  // more idle than time: outside 0 to 100
    };
    for (const UsageCase& c : cases) {
        cCPU cpu;
        const int64_t idle0 = 5 * kSecond;
        fake->CpuSamples = {Sample(idle0, 100 * kSecond, c.processors),
                            Sample(idle0 + c.idlePerProcessor * c.processors, 101 * kSecond, c.processors),
                            Sample(idle0, 100 * kSecond, c.processors),
                            Sample(idle0 + c.idlePerProcessor * c.processors, 101 * kSecond, c.processors)};
        EXPECT_EQ(cpu.NTGetCPUUsage(), 0) << "the first reading has nothing to compare with";
        EXPECT_EQ(cpu.NTGetCPUUsage(), c.reading) << c.processors << " x " << c.idlePerProcessor;
        cCPU other;
        EXPECT_EQ(other.Used(0), 0);
        EXPECT_EQ(other.Used(0), c.used) << c.processors << " x " << c.idlePerProcessor;
    }
}

TEST_F(CpuTest, AFailedQueryReadsZeroAndKeepsTheEarlierSample) {
    cCPU cpu;
    fake->CpuSamples = {Sample(kSecond, 10 * kSecond, 1), CpuTimes{}, Sample(kSecond + kSecond / 4, 12 * kSecond, 1)};
    EXPECT_EQ(cpu.Used(0), 0);
    EXPECT_EQ(cpu.Used(0), 0);
    // Two seconds with a quarter second idle.
    EXPECT_EQ(cpu.Used(0), 88);
}

TEST_F(CpuTest, AClockThatDidNotMoveReadsZeroAndTheNextReadingWorks) {
    cCPU cpu;
    fake->CpuSamples = {Sample(kSecond, 10 * kSecond, 1), Sample(kSecond + 5, 10 * kSecond, 1),
                        Sample(kSecond + kSecond / 4, 11 * kSecond, 1)};
    EXPECT_EQ(cpu.NTGetCPUUsage(), 0);
    EXPECT_EQ(cpu.NTGetCPUUsage(), 0);
    EXPECT_EQ(cpu.NTGetCPUUsage(), 75);
}

TEST_F(CpuTest, Windows9xStatisticIsStartedReadUncheckedAndStopped) {
    fake->PlayWindows9x();
    PlatformId = PlatformFamily::Windows9x;
    fake->DynData[QStringLiteral("PerfStats\\StatData|KERNEL\\CPUUsage")] = 150;
    {
        cCPU cpu;
        EXPECT_EQ(fake->DynDataReads, QStringList{QStringLiteral("PerfStats\\StartStat")});
        EXPECT_EQ(cpu.Used(0), 150);
        fake->DynData.clear();
        EXPECT_EQ(cpu.Used(0), 0) << "an unreadable value is 0";
    }
    EXPECT_EQ(fake->DynDataReads.last(), QStringLiteral("PerfStats\\StopStat"));
}

TEST_F(CpuTest, OtherPlatformCodesShowZeroButStillRunTheStatistic) {
    PlatformId = PlatformFamily::Win32s;
    fake->DynData[QStringLiteral("PerfStats\\StatData|KERNEL\\CPUUsage")] = 40;
    fake->CpuSamples = {Sample(1, 1, 1), Sample(2, 2, 1)};
    {
        cCPU cpu;
        EXPECT_EQ(cpu.Used(0), 0);
    }
    EXPECT_EQ(fake->DynDataReads,
              (QStringList{QStringLiteral("PerfStats\\StartStat"), QStringLiteral("PerfStats\\StopStat")}));
    EXPECT_EQ(fake->CpuSamples.size(), 2u);

    PlatformId = PlatformFamily::NT;
    fake->DynDataReads.clear();
    { cCPU cpu; }
    EXPECT_TRUE(fake->DynDataReads.isEmpty());
}

TEST_F(CpuTest, DefaultsAndRelease) {
    {
        cCPU cpu;
        EXPECT_EQ(cpu.Name(), QStringLiteral("CPU"));
        EXPECT_EQ(cpu.Num(), 1);
        EXPECT_EQ(cpu.Title(0), QStringLiteral("CPU"));
        EXPECT_EQ(cpu.GraphColor(0), 255);
        cpu.SetGraphColor(0, 65280);
    }
    EXPECT_EQ(Lines(QStringLiteral("CPU.ini")),
              (QStringList{"[CPU]", "Enabled=True", "GraphColor=65280", "ForeColor=12648430", "Title=CPU", "[Main]",
                           "Graph=0", "Interval=1000"}));
}

struct NameCase {
    uint16_t architecture;
    int16_t level;
    uint16_t revision;
    const char* expectedArchitecture;
    const char* expectedName;
};

TEST_F(CpuTest, IdentificationNamesTheProcessor) {
    const NameCase cases[] = {
        {0, 3, 0x0000, "INTEL", "386"},
        {0, 4, 0x0100, "INTEL", "486DX"},
        {0, 4, 0x0300, "INTEL", "487 or DX2"},
        {0, 4, 0x0600, "INTEL", "486系？"},
        {0, 4, 0x0700, "INTEL", "Write-Back Enhanced DX2"},
        {0, 4, 0x0900, "INTEL", "486系？"},
        {0, 5, 0x0100, "INTEL", "Pentium 60 / 66"},
        {0, 5, 0x0300, "INTEL", "Pentium OverDrive for 486"},
        {0, 5, 0x0800, "INTEL", "MMX Pentium"},
        {0, 6, 0x0200, "INTEL", "Pentium Pro"},
        {0, 6, 0x0500, "INTEL", "Pentium Ⅱ"},
        {0, 6, 0x0600, "INTEL", "Celeron"},
        {0, 6, 0x0801, "INTEL", "Pentium Ⅲ"},
        {0, 6, 0x0A00, "INTEL", "Petium Ⅲ Xeon"},
        {0, 6, 0x0B00, "INTEL", "Pentium Ⅱ OverDrive"},
        {0, 6, 0x0D00, "INTEL", "Pentium系？"},
        {0, 15, 0x0203, "INTEL", "Pentium 4"},
        {0, 7, 0x0000, "INTEL", "Intel系?"},
        {0, 2, 0x0000, "INTEL", "Intel系?"},
        {0, 16, 0x0000, "INTEL", "Intel系?"},
        {1, 4, 0, "MIPS", "MIPS R4000"},
        {1, -3, 0, "MIPS", "MIPS ProcessorLebel -3"},
        {2, 21164, 0, "ALPHA", "Alpha 21164"},
        {2, 21264, 0, "ALPHA", "Alpha ProcessorLebel 21264"},
        {3, 6, 0, "PPC", "PPC 603+"},
        {3, 20, 0, "PPC", "PPC 620"},
        {3, 7, 0, "PPC", "PPC ProcessorLebel 7"},
        {4, 0, 0, "SHX", "SHX"},
        {5, 8, 0, "ARM", "ARM"},
        {8, 0, 0, "MSIL", "MSIL"},
        {0xFFFF, 0, 0, "UNKNOWN", "Unknown CPU"},
    };
    for (const NameCase& c : cases) {
        fake->System = SystemInfo{c.architecture, 4, c.level, c.revision};
        cCPU cpu;
        cpu.GetCpuInfo();
        EXPECT_EQ(cpu.CpuArchitecture(), QString::fromUtf8(c.expectedArchitecture)) << c.architecture << "/" << c.level;
        EXPECT_EQ(cpu.CpuName(), QString::fromUtf8(c.expectedName)) << c.architecture << "/" << c.level;
    }
}

TEST_F(CpuTest, IdentificationFieldsAndAnUnknownArchitecture) {
    fake->System = SystemInfo{9, 8, 6, 0x0801};
    cCPU cpu;
    cpu.GetCpuInfo();
    EXPECT_EQ(cpu.CpuArchitecture(), QString());
    EXPECT_EQ(cpu.CpuName(), QString());
    EXPECT_EQ(cpu.CpuFamily(), 6);
    EXPECT_EQ(cpu.CpuModel(), 8);
    EXPECT_EQ(cpu.CpuStepping(), 1);
    EXPECT_EQ(cpu.CpuNumber(), 8);

    fake->System = SystemInfo{0, 2, 15, 0x0000};
    cpu.GetCpuInfo();
    fake->System = SystemInfo{9, 2, 6, 0x0000};
    cpu.GetCpuInfo();
    EXPECT_EQ(cpu.CpuArchitecture(), QStringLiteral("INTEL"));
    EXPECT_EQ(cpu.CpuName(), QStringLiteral("Pentium 4"));
}

// A fake whose time-stamp counter runs on while the performance counter is read,
// as a processor's does while the clock is measured.
class ClockFake : public FakePlatform {
public:
    int64_t CyclesPerCounterRead = 0;
    Qt::CursorShape CursorWhileMeasuring = Qt::ArrowCursor;
    int64_t PerformanceCounter() override {
        if (TimeStampCounter) *TimeStampCounter += CyclesPerCounterRead;
        if (QApplication::overrideCursor()) CursorWhileMeasuring = QApplication::overrideCursor()->shape();
        return FakePlatform::PerformanceCounter();
    }
};

class ClockTest : public MeterTest {
protected:
    ClockTest() : previous_(CurrentPlatformOrNull()) { SetCurrentPlatform(&clock); }
    ~ClockTest() override { SetCurrentPlatform(previous_); }
    ClockFake clock;

private:
    Platform* previous_;
};

struct ClockCase {
    int64_t counterStep;  // performance counts per read, frequency 1e9
    int64_t cyclesPerRead;
    int32_t mhz;
};

TEST_F(ClockTest, ClockRoundsHalvesToEven) {
    const ClockCase cases[] = {
        // p0 then one read reaching p0 + f: two counter reads, one second.
        {1000000000, 500250000, 1000},  // 1000.5 MHz
        {1000000000, 500750000, 1002},  // 1001.5 MHz
        // Counter reads at 0.6 s steps: 1.2 s measured over three reads.
        {600000000, 400600000, 1002},  // 1201.8e6 cycles / 1.2 s = 1001.5 MHz
        {250000000, 600000000, 3000},  // five reads, one second
    };
    for (const ClockCase& c : cases) {
        clock.TimeStampCounter = 1000;
        clock.TimeStampStep = 7;  // the cost of one counter read, subtracted again
        clock.Counter = 0;
        clock.CounterStep = c.counterStep;
        clock.CyclesPerCounterRead = c.cyclesPerRead;
        cCPU cpu;
        EXPECT_EQ(cpu.CpuClock(), c.mhz) << c.counterStep << "/" << c.cyclesPerRead;
        EXPECT_EQ(clock.CursorWhileMeasuring, Qt::WaitCursor);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(ClockTest, WithoutACounterTheClockIsZeroWithoutWaiting) {
    cCPU cpu;
    clock.CounterStep = 1;
    clock.TimeStampCounter = std::nullopt;
    EXPECT_EQ(cpu.CpuClock(), 0);
    clock.TimeStampCounter = 0;
    clock.Frequency = 0;
    EXPECT_EQ(cpu.CpuClock(), 0);
    EXPECT_EQ(clock.Counter, 0) << "the performance counter is never read";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ClockTest, ACounterThatStandsStillEndsTheWait) {
    cCPU cpu;
    clock.TimeStampStep = 1000;
    clock.CounterStep = 0;
    EXPECT_EQ(cpu.CpuClock(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
