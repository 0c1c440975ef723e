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

namespace {

constexpr uint64_t GiB = 1ull << 30;

// The tooltip of a gauge holds the exact figures of the last tick, in the unit
// the meter shows its byte counts in, and asking for it reads nothing again.
TEST_F(TickTest, ATipHoldsTheExactFiguresOfTheLastTick) {
    MakeBoxes(3);
    ScopedLoggingPlatform log(*fake);
    log->Memory = MemoryStatus{true, 8 * GiB, 3 * GiB, 2 * GiB, 2 * GiB, 10 * GiB, 4 * GiB};
    cMemory memory;
    for (int32_t i = 0; i < 3; ++i) memory.SetIndex(i, i + 1);
    memory.SetGaugeLookup(Lookup());
    EXPECT_EQ(memory.Tip(0), QString()) << "nothing before the first tick";
    memory.Tick();
    log->Memory.AvailPhys = 1 * GiB;  // read by no tip
    log->Reads.clear();
    EXPECT_EQ(memory.Tip(0), QStringLiteral("物理メモリ\n使用：5,120.00 / 8,192.00 MB（62%）\n空き：3,072.00 MB"));
    EXPECT_EQ(memory.Tip(1), QStringLiteral("ﾍﾟｰｼﾞﾌｧｲﾙ\n使用：0.00 / 2,048.00 MB（0%）\n空き：2,048.00 MB"));
    memory.SetStatusByte(3);
    EXPECT_EQ(memory.Tip(2), QStringLiteral("仮想メモリ\n使用：6.00 / 10.00 GB（60%）\n空き：4.00 GB"));
    memory.SetStatusByte(1);
    EXPECT_EQ(memory.Tip(0),
              QStringLiteral("物理メモリ\n使用：5,242,880.00 / 8,388,608.00 KB（62%）\n空き：3,145,728.00 KB"));
    EXPECT_TRUE(log->Reads.isEmpty());
    log->Memory.Ok = false;
    memory.Tick();
    EXPECT_EQ(memory.Tip(0), QStringLiteral("物理メモリ\n取得できませんでした"));

    // A drive: used of its size for the user, and what is left free.
    Write(QStringLiteral("Drive.ini"), QStringLiteral("[/]\n[/gone]\n[Status]\nByte=3\n"));
    log->Space[QStringLiteral("/")] = DiskSpace{true, 20 * GiB, 100 * GiB, 25 * GiB};
    cDrive drive;
    drive.SetIndex(0, 1);
    drive.SetIndex(1, 2);
    drive.SetGaugeLookup(Lookup());
    drive.Tick();
    log->Reads.clear();
    EXPECT_EQ(drive.Tip(0), QStringLiteral("/\n使用：80.00 / 100.00 GB（80%）\n空き：20.00 GB"));
    EXPECT_EQ(drive.Tip(1), QStringLiteral("/gone\n取得できませんでした"));
    EXPECT_TRUE(log->Reads.isEmpty());

    // The processor: the usage shown.
    log->CpuSamples = {CpuTimes{true, kSecond, 10 * kSecond, 1},
                       CpuTimes{true, kSecond + kSecond / 4, 11 * kSecond, 1}};
    cCPU cpu;
    cpu.SetIndex(0, 1);
    cpu.SetGaugeLookup(Lookup());
    cpu.Tick();
    cpu.Tick();
    EXPECT_EQ(cpu.Tip(0), QStringLiteral("CPU\n使用率：75%"));
}

TEST_F(TickTest, AResourceTipHoldsTheFreeShareOrSaysThereIsNone) {
    fake->PlayWindows9x();
    PlatformId = PlatformFamily::Windows9x;
    MakeBoxes(3);
    cResource resource;
    for (int32_t i = 0; i < 3; ++i) resource.SetIndex(i, i + 1);
    resource.SetGaugeLookup(Lookup());
    resource.Tick();
    EXPECT_EQ(resource.Tip(0), QStringLiteral("ｼｽﾃﾑﾘｿｰｽ\n空き：85%"));
    EXPECT_EQ(resource.Tip(1), QStringLiteral("ﾕｰｻﾞｰﾘｿｰｽ\n空き：80%"));
    EXPECT_EQ(resource.Tip(2), QStringLiteral("GDI ﾘｿｰｽ\n空き：90%"));
    fake->ResourceLibraryPath.clear();
    resource.Tick();
    EXPECT_EQ(resource.Tip(0), QStringLiteral("ｼｽﾃﾑﾘｿｰｽ\n取得できませんでした"));
}

struct WarningCase {
    int32_t level;
    uint64_t free, total;  // for the user, in bytes
    bool warned;
};

// A drive whose free share is at or below its level is drawn in the warning
// colour while it stays there, and in its graph colour again once it is not.
// Level 0 never warns; nor does a drive that cannot be read.
TEST_F(TickTest, ADriveAtOrBelowItsLevelIsDrawnInTheWarningColour) {
    MakeBoxes(1);
    const WarningCase cases[] =
        {
            {20, 25, 100, false},   {20, 20, 100, true},   {20, 19, 100, true},
            {20, 21, 100, false},   {5, 0, 100, true},     {0, 0, 100, false},
            {30, 301, 1000, false}, {30, 300, 1000, true}, {20, 0, 0, false},  // no size to have a share of
        };
    Write(QStringLiteral("Drive.ini"), QStringLiteral("[/]\nGraphColor=100\n"));
    cDrive drive;
    drive.SetIndex(0, 1);
    drive.SetGaugeLookup(Lookup());
    for (const WarningCase& c : cases) {
        drive.SetAlert(0, c.level);
        fake->Space[QStringLiteral("/")] = DiskSpace{true, c.free * GiB, c.total * GiB, c.free * GiB};
        drive.Tick();
        SCOPED_TRACE(testing::Message() << c.level << "%, " << c.free << " of " << c.total);
        EXPECT_EQ(drive.Warned(0), c.warned);
        EXPECT_EQ(boxes[1]->LastDrawing()->GraphColor, c.warned ? 255 : 100);
        EXPECT_EQ(drive.Tip(0).endsWith(QStringLiteral("\n警告：空き %1%以下").arg(c.level)), c.warned);
    }
    fake->Space.remove(QStringLiteral("/"));
    drive.Tick();
    EXPECT_FALSE(drive.Warned(0));
}

// The resource gauges show the free share, and their levels are free shares:
// at or below warns. The warning colour is the user's.
TEST_F(TickTest, AResourceAtOrBelowItsLevelWarnsInTheUsersColour) {
    fake->PlayWindows9x();
    PlatformId = PlatformFamily::Windows9x;
    Write(QStringLiteral("Resource.ini"), QStringLiteral("[System]\nAlert=85\nAlertColor=65535\n[User]\nAlert=75\n"));
    MakeBoxes(2);
    cResource resource;
    resource.SetIndex(0, 1);
    resource.SetIndex(1, 2);
    resource.SetGaugeLookup(Lookup());
    resource.Tick();
    EXPECT_TRUE(resource.Warned(0));
    EXPECT_EQ(boxes[1]->LastDrawing()->GraphColor, 65535);
    EXPECT_EQ(resource.Tip(0), QStringLiteral("ｼｽﾃﾑﾘｿｰｽ\n空き：85%\n警告：85%以下"));
    EXPECT_FALSE(resource.Warned(1));  // 80 % free
    EXPECT_EQ(boxes[2]->LastDrawing()->GraphColor, 4227327);
}

// The warning colour is written once it is not the kind's own, or where the
// file had it: the files of those who never set one stay as they were.
TEST_F(TickTest, TheWarningColourIsWrittenOnlyOnceSet) {
    Write(QStringLiteral("Drive.ini"), QStringLiteral("[/a]\nAlert=10\n[/b]\nAlertColor=255\n[/c]\n"));
    {
        cDrive drive;
        ASSERT_EQ(drive.Num(), 3);
        EXPECT_EQ(drive.AlertColor(0), 255);
        drive.SetAlertColor(2, 65280);
    }
    EXPECT_EQ(Lines(QStringLiteral("Drive.ini")), (QStringList{"[/a]",
                                                               "Alert=10",
                                                               "Enabled=True",
                                                               "GraphColor=16000000",
                                                               "ForeColor=12648430",
                                                               "Title=/a",
                                                               "[/b]",
                                                               "AlertColor=255",
                                                               "Enabled=True",
                                                               "GraphColor=16000000",
                                                               "ForeColor=12648430",
                                                               "Alert=0",
                                                               "Title=/b",
                                                               "[/c]",
                                                               "Enabled=True",
                                                               "GraphColor=16000000",
                                                               "ForeColor=12648430",
                                                               "Alert=0",
                                                               "Title=/c",
                                                               "AlertColor=65280",
                                                               "[Main]",
                                                               "Graph=0",
                                                               "Interval=1000",
                                                               "[Status]",
                                                               "Byte=2"}));
    // Kinds without a level have no warning keys at all.
    { cMemory memory; }
    EXPECT_FALSE(QString::fromUtf8(folder.Read(QStringLiteral("Memory.ini"))).contains(QStringLiteral("Alert")));
}

}  // namespace
