#include "kova/meters/Meter.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <map>
#include <memory>

#include "kova/meters/cCPU.h"
#include "kova/meters/cDrive.h"
#include "kova/meters/cMemory.h"
#include "kova/meters/cResource.h"
#include "kova/meters/mMeter.h"
#include "tests/kova/meters/MeterTestSupport.h"
#include "tests/support/LoggingPlatform.h"

namespace {

constexpr int64_t kSecond = 10000000;

class TickTest : public MeterTest {
protected:
    TickTest() {
        LayoutMetrics.GaugeFontSize = 9;
        SkinSettings.BackColor = 0;
    }

    // Gauge boxes 1 to n, 735 twips square, as the bar hands them out.
    void MakeBoxes(int n) {
        for (int i = 1; i <= n; ++i) {
            boxes[i] = std::make_unique<GaugeBox>();
            boxes[i]->resize(49, 49);
            boxes[i]->SetBackColor(SkinSettings.BackColor);
        }
    }
    Meter::GaugeLookup Lookup() {
        return [this](int32_t n) -> GaugeBox* { return boxes.count(n) ? boxes[n].get() : nullptr; };
    }
    static bool Blank(const GaugeBox& box) {
        const QImage& image = box.Image();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != image.pixel(0, 0)) return false;
        return true;
    }

    std::map<int32_t, std::unique_ptr<GaugeBox>> boxes;
};

// The one table of kinds: names, order, the platforms that show each kind,
// and the class each name makes.
TEST_F(TickTest, KindNamesMakeTheirClasses) {
    const std::unique_ptr<Meter> resource(CreateMeter(QStringLiteral("リソース")));
    const std::unique_ptr<Meter> memory(CreateMeter(QStringLiteral("メモリー")));
    const std::unique_ptr<Meter> cpu(CreateMeter(QStringLiteral("CPU")));
    const std::unique_ptr<Meter> drive(CreateMeter(QStringLiteral("ドライブ")));
    EXPECT_NE(dynamic_cast<cResource*>(resource.get()), nullptr);
    EXPECT_NE(dynamic_cast<cMemory*>(memory.get()), nullptr);
    EXPECT_NE(dynamic_cast<cCPU*>(cpu.get()), nullptr);
    EXPECT_NE(dynamic_cast<cDrive*>(drive.get()), nullptr);
    EXPECT_EQ(CreateMeter(QStringLiteral("cpu")), nullptr);
    EXPECT_EQ(CreateMeter(QStringLiteral("メモリ")), nullptr);
    EXPECT_EQ(CreateMeter(QString()), nullptr);

    EXPECT_EQ(memory->Kind(), MeterKind::Memory);
    EXPECT_EQ(memory->Name(), QStringLiteral("メモリー"));
    EXPECT_EQ(resource->Name(), QStringLiteral("リソース"));
    EXPECT_EQ(cpu->Name(), QStringLiteral("CPU"));
    EXPECT_EQ(drive->Name(), QStringLiteral("ドライブ"));
    EXPECT_EQ(DefaultMeterOrder(PlatformFamily::Windows9x), QStringLiteral("リソース メモリー CPU ドライブ"));
    EXPECT_EQ(DefaultMeterOrder(PlatformFamily::Win32s), QStringLiteral("リソース メモリー CPU ドライブ"));
    EXPECT_EQ(DefaultMeterOrder(PlatformFamily::NT), QStringLiteral("メモリー CPU ドライブ"));
    EXPECT_EQ(DefaultMeterOrder(PlatformFamily::CE), QString());
}

// A click on the meter's menu item comes out as a request for its settings;
// once the meter lets go of the item, clicks no longer reach it.
TEST_F(TickTest, TheMenuItemClickAsksForTheSettings) {
    QAction item(nullptr);
    cMemory memory;
    int requests = 0;
    QObject::connect(&memory, &Meter::settingsRequested, &memory, [&] { ++requests; });
    memory.SetMenuItem(&item);
    item.trigger();
    EXPECT_EQ(requests, 1);
    memory.SetMenuItem(nullptr);
    item.trigger();
    EXPECT_EQ(requests, 1);
}

TEST_F(TickTest, ATickDrawsEveryEnabledGaugeIntoItsBox) {
    MakeBoxes(3);
    cMemory memory;
    memory.SetEnabled(1, false);
    memory.SetIndex(0, 3);
    memory.SetIndex(2, 1);
    memory.SetGaugeLookup(Lookup());
    memory.Tick();
    EXPECT_FALSE(Blank(*boxes[3]));
    EXPECT_FALSE(Blank(*boxes[1]));
    EXPECT_TRUE(Blank(*boxes[2])) << "a disabled sub-meter draws nothing";
}

// The three memory gauges show one reading of the memory status per tick,
// while a read of Used on its own (a dialog, a test) still asks afresh.
TEST_F(TickTest, TheMemoryGaugesOfATickShareOneSample) {
    constexpr uint64_t MB = 1048576;
    MakeBoxes(3);
    ScopedLoggingPlatform log(*fake);
    log->Memory = MemoryStatus{true, 8 * MB, 1 * MB, 8 * MB, 3 * MB, 8 * MB, 8 * MB};
    cMemory memory;
    for (int32_t i = 0; i < 3; ++i) memory.SetIndex(i, i + 1);
    memory.SetGaugeLookup(Lookup());

    memory.Tick();
    EXPECT_EQ(log->Reads, QStringList{QStringLiteral("memory")});
    const int32_t shown[] = {88, 62, 0};
    for (int32_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(boxes[n]->LastDrawing().has_value()) << n;
        EXPECT_EQ(boxes[n]->LastDrawing()->Used, shown[n - 1]) << n;
    }

    // The next tick reads again and shows the new figures.
    log->Memory.AvailPhys = 2 * MB;
    log->Reads.clear();
    memory.Tick();
    EXPECT_EQ(log->Reads.size(), 1);
    EXPECT_EQ(boxes[1]->LastDrawing()->Used, 75);

    log->Reads.clear();
    log->Memory.AvailPageFile = 8 * MB;
    EXPECT_EQ(memory.Used(1), 0);
    EXPECT_EQ(memory.Used(1), 0);
    EXPECT_EQ(log->Reads.size(), 2);

    // A meter with no gauge shown samples nothing.
    for (int32_t i = 0; i < 3; ++i) memory.SetEnabled(i, false);
    log->Reads.clear();
    memory.Tick();
    EXPECT_TRUE(log->Reads.isEmpty());
}

TEST_F(TickTest, AGraphStyleOtherThanZeroClearsButStillSamples) {
    MakeBoxes(1);
    DrawPieGauge(boxes[1].get(), 255, 255, 0, QStringLiteral("x"), 50);
    ASSERT_FALSE(Blank(*boxes[1]));
    cCPU cpu;
    cpu.SetGraph(1);
    cpu.SetIndex(0, 1);
    cpu.SetGaugeLookup(Lookup());
    fake->CpuSamples = {CpuTimes{true, kSecond, kSecond, 1}};
    cpu.Tick();
    EXPECT_TRUE(Blank(*boxes[1]));
    EXPECT_TRUE(fake->CpuSamples.empty());
}

TEST_F(TickTest, TheBarTimerDrivesTheTicks) {
    MakeBoxes(1);
    cCPU cpu;
    cpu.SetIndex(0, 1);
    cpu.SetGaugeLookup(Lookup());
    QTimer timer;
    cpu.SetTimer(&timer);
    timer.setInterval(1);
    timer.start();
    const QDeadlineTimer deadline(10000);
    while (Blank(*boxes[1]) && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(Blank(*boxes[1]));

    // Once released, the meter no longer listens to the bar's timer.
    cpu.SetTimer(nullptr);
    boxes[1]->Clear();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(Blank(*boxes[1]));
}

// An interval of 0 or below means "never": a tick that comes anyway (the
// timer was started by someone else, or with 0 it would spin a core) samples
// nothing and stops the timer.
TEST_F(TickTest, AnIntervalOfZeroOrBelowNeverTicks) {
    struct Case {
        const char* stored;
        int timerInterval;
    } cases[] = {{"0", 0}, {"-5", 1000}, {"1000", 0}};
    for (const Case& c : cases) {
        Write(QStringLiteral("CPU.ini"), QStringLiteral("[Main]\nInterval=") + QLatin1String(c.stored) + '\n');
        MakeBoxes(1);
        cCPU cpu;
        ASSERT_EQ(cpu.Interval(), QByteArray(c.stored).toInt());
        cpu.SetIndex(0, 1);
        cpu.SetGaugeLookup(Lookup());
        fake->CpuSamples = {CpuTimes{true, kSecond, kSecond, 1}};
        QTimer timer;
        cpu.SetTimer(&timer);
        timer.setInterval(c.timerInterval);
        timer.start();
        ASSERT_TRUE(timer.isActive());
        cpu.Tick();
        EXPECT_FALSE(timer.isActive()) << c.stored;
        EXPECT_EQ(fake->CpuSamples.size(), 1u) << "nothing sampled at " << c.stored;
        EXPECT_TRUE(Blank(*boxes[1]));
    }
}

// A gauge the bar has no room for (its box number names no box) costs the
// tick nothing, and the tick goes on.
TEST_F(TickTest, AGaugeWithoutABoxIsNeitherSampledNorDrawn) {
    MakeBoxes(1);
    cCPU cpu;
    cpu.SetGaugeLookup(Lookup());
    fake->CpuSamples = {CpuTimes{true, kSecond, kSecond, 1}};
    for (int32_t index : {7, 0}) {
        cpu.SetIndex(0, index);
        cpu.Tick();
        EXPECT_EQ(fake->CpuSamples.size(), 1u) << index;
    }
    EXPECT_TRUE(Blank(*boxes[1]));
    cpu.SetIndex(0, 1);
    cpu.Tick();
    EXPECT_TRUE(fake->CpuSamples.empty());
    EXPECT_FALSE(Blank(*boxes[1]));
}

}  // namespace
