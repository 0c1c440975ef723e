#include "kova/meters/cCPU.h"

#include <QApplication>
#include <QFile>
#include <deque>
#include <memory>
#include <vector>

#include "kova/meters/mMeter.h"
#include "tests/kova/meters/MeterTestSupport.h"
#include "tests/support/LoggingPlatform.h"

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

namespace {

// Processors by number with their idle and total times (100 ns units).
ProcessorTimes Processors(std::initializer_list<ProcessorTime> each) {
    ProcessorTimes times;
    times.All = CpuTimes{true, 0, 0, static_cast<uint32_t>(each.size())};
    times.Processors = each;
    return times;
}

class PerProcessorTest : public CpuTest {
protected:
    PerProcessorTest() {
        LayoutMetrics.GaugeFontSize = 9;
        Write(QStringLiteral("CPU.ini"), QStringLiteral("[CPU]\nTitle=C\n[Main]\nPerProcessor=True\n"));
    }
    // Gives each gauge of the meter a box, 1 to Num.
    void Boxes(cCPU& cpu) {
        boxes.clear();
        for (int32_t i = 0; i < cpu.Num(); ++i) {
            boxes.push_back(std::make_unique<GaugeBox>());
            boxes.back()->resize(49, 49);
            cpu.SetIndex(i, i + 1);
        }
        cpu.SetGaugeLookup(
            [this](int32_t n) { return n >= 1 && n <= int32_t(boxes.size()) ? boxes[n - 1].get() : nullptr; });
    }
    std::optional<GaugeBox::Drawing> Drawn(int32_t n) const { return boxes[n - 1]->LastDrawing(); }

    ScopedRestore<LayoutMetricsRecord> metrics_{LayoutMetrics};
    std::vector<std::unique_ptr<GaugeBox>> boxes;
};

// One gauge per processor online, titled by the section's title and the
// kernel's number of the processor, all from one reading of the statistic
// per tick; the first tick measures from the reading taken at creation.
TEST_F(PerProcessorTest, EachProcessorHasAGaugeFromOneReadingPerTick) {
    ScopedLoggingPlatform log(*fake);
    log->ProcessorSamples = {
        Processors({{0, 0, 0}, {1, 0, 0}, {4, 0, 0}}),                                    // at creation
        Processors({{0, kSecond / 4, kSecond}, {1, kSecond, kSecond}, {4, 0, kSecond}}),  // first tick
    };
    cCPU cpu;
    ASSERT_EQ(cpu.Num(), 3);
    EXPECT_EQ(cpu.Processors(), (std::vector<uint32_t>{0, 1, 4}));
    Boxes(cpu);
    log->Reads.clear();
    cpu.Tick();
    EXPECT_EQ(log->Reads, QStringList{QStringLiteral("processors")});
    const struct {
        const char* title;
        int32_t used;
    } shown[] = {{"C0", 75}, {"C1", 0}, {"C4", 100}};
    for (int32_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(Drawn(n)) << n;
        EXPECT_EQ(Drawn(n)->Title, QString::fromLatin1(shown[n - 1].title));
        EXPECT_EQ(Drawn(n)->Used, shown[n - 1].used);
        EXPECT_EQ(Drawn(n)->GraphColor, 255);
    }
    EXPECT_EQ(cpu.Tip(0), QStringLiteral("CPU0\n使用率：75%"));
    EXPECT_EQ(cpu.Tip(2), QStringLiteral("CPU4\n使用率：100%"));
}

// A span over which a processor's counters went back (its iowait may) has no
// figure: the gauge keeps the one before. A processor taken offline reads 0,
// and one the meter was not created with gets no gauge.
TEST_F(PerProcessorTest, CountersThatGoBackKeepTheFigureAndOfflineProcessorsReadZero) {
    fake->ProcessorSamples = {
        Processors({{0, 0, 0}, {1, 0, 0}}),
        Processors({{0, kSecond / 2, kSecond}, {1, kSecond / 8, kSecond}}),
        // Processor 0's idle time went back; processor 1 is offline; 2 came online.
        Processors({{0, kSecond / 2 - 5, 2 * kSecond}, {2, 0, kSecond}}),
        Processors({{0, kSecond, 3 * kSecond}, {1, kSecond, 2 * kSecond}}),
        Processors({{0, kSecond, 4 * kSecond}, {1, kSecond + kSecond / 4, 3 * kSecond}}),
    };
    cCPU cpu;
    ASSERT_EQ(cpu.Num(), 2);
    Boxes(cpu);
    const struct {
        int32_t first, second;
        const char* what;
    } ticks[] = {
        {50, 88, "87.5 rounds to even"},
        {50, 0, "idle time went back; processor 1 offline"},
        {50, 0, "processor 1 back: nothing to compare with yet"},
        {100, 75, "both measured again"},
    };
    for (const auto& t : ticks) {
        cpu.Tick();
        EXPECT_EQ(Drawn(1)->Used, t.first) << t.what;
        EXPECT_EQ(Drawn(2)->Used, t.second) << t.what;
    }
    EXPECT_TRUE(fake->ProcessorSamples.empty());
}

// Where the platform has no figures of each processor (the 95/98/Me family,
// a machine whose statistic cannot be read), the one gauge for all stays.
TEST_F(PerProcessorTest, WithoutFiguresOfEachProcessorOneGaugeStays) {
    fake->CpuSamples = {Sample(kSecond, 10 * kSecond, 1), Sample(kSecond + kSecond / 4, 11 * kSecond, 1)};
    cCPU cpu;
    EXPECT_FALSE(cCPU::HasProcessorFigures());
    EXPECT_TRUE(cpu.PerProcessor());
    EXPECT_EQ(cpu.Num(), 1);
    EXPECT_TRUE(cpu.Processors().empty());
    EXPECT_EQ(cpu.Used(0), 0);
    EXPECT_EQ(cpu.Used(0), 75);
}

// The choice is written once it has been made, and from then on always; a
// file that never had it is written as it always was. Every processor's gauge
// keeps its settings in the one section.
TEST_F(PerProcessorTest, TheChoiceIsWrittenOnlyOnceMade) {
    fake->ProcessorTimesDefault = Processors({{0, 0, 0}, {1, 0, 0}});
    {
        cCPU cpu;
        ASSERT_EQ(cpu.Num(), 2);
        EXPECT_EQ(cpu.Title(1), QStringLiteral("C"));
        for (int32_t i = 0; i < 2; ++i) cpu.SetGraphColor(i, 65280);
        cpu.SetPerProcessor(false);
    }
    EXPECT_EQ(Lines(QStringLiteral("CPU.ini")),
              (QStringList{"[CPU]", "Title=C", "Enabled=True", "GraphColor=65280", "ForeColor=12648430", "[Main]",
                           "PerProcessor=False", "Graph=0", "Interval=1000"}));
    {
        cCPU cpu;
        EXPECT_FALSE(cpu.PerProcessor());
        EXPECT_EQ(cpu.Num(), 1);
    }
    EXPECT_TRUE(Lines(QStringLiteral("CPU.ini")).contains(QStringLiteral("PerProcessor=False")));

    QFile::remove(folder.File(QStringLiteral("CPU.ini")));
    {
        cCPU cpu;
        EXPECT_FALSE(cpu.PerProcessor());
        cpu.SetPerProcessor(true);
    }
    EXPECT_EQ(Lines(QStringLiteral("CPU.ini")),
              (QStringList{"[CPU]", "Enabled=True", "GraphColor=255", "ForeColor=12648430", "Title=CPU", "[Main]",
                           "Graph=0", "Interval=1000", "PerProcessor=True"}));
}

}  // namespace
