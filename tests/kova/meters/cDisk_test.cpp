/*
 * Tests for the disk meter, run against a fake platform that holds a queue of disk samples and
 * hands the meter one per reading. The constructor takes the first queued sample to choose its
 * gauges. Each Tick or Refresh takes the next sample and compares its counters with the previous
 * reading. Queue appends samples, Wire gives each gauge a box numbered from 1 and hands the meter
 * a lookup to reach it, and Drawn reports what a box last drew. Settings come from Disk.ini, which
 * the meter rewrites when destroyed, and captured stderr checks that each trouble is reported only
 * once.
 */
#include "kova/meters/cDisk.h"

#include <QFile>
#include <QSignalSpy>
#include <map>
#include <memory>

#include "kova/meters/mMeter.h"
#include "platform/linux/LinuxPlatform.h"
#include "tests/kova/meters/MeterTestSupport.h"
#include "tests/support/FixtureMachine.h"
#include "tests/support/StderrCapture.h"

namespace {

// Sample times are in nanoseconds: Queue multiplies its seconds by this, so Queue(2, ...) stamps
// 2,000,000,000.
constexpr int64_t kSecond = 1'000'000'000;

// The counters of a disk at one reading.
struct Counts {
    const char* Name;
    uint64_t Reads = 0;
    uint64_t SectorsRead = 0;
    uint64_t Writes = 0;
    uint64_t SectorsWritten = 0;
    uint32_t Busy = 0;  // ms
    bool Removable = false;
};

class DiskTest : public MeterTest {
protected:
    DiskTest() {
        LayoutMetrics.GaugeFontSize = 9;
        SkinSettings.BackColor = 0;
    }

    void Queue(double seconds, std::initializer_list<Counts> disks) {
        // Every queued sample is marked readable; the unreadable-counters test pushes
        // value-initialised samples directly instead.
        DiskActivitySample s{true, static_cast<int64_t>(seconds * kSecond), {}};
        for (const Counts& c : disks) {
            DiskActivity d;
            d.Name = QString::fromUtf8(c.Name);
            // The model is built from the name so the tooltip test can expect it inside the tip.
            d.Model = QStringLiteral("Model of ") + d.Name;
            d.Removable = c.Removable;
            d.ReadsCompleted = c.Reads;
            d.SectorsRead = c.SectorsRead;
            d.WritesCompleted = c.Writes;
            d.SectorsWritten = c.SectorsWritten;
            d.BusyMilliseconds = c.Busy;
            s.Disks.push_back(d);
        }
        fake->DiskSamples.push_back(s);
    }
    void Wire(cDisk& meter) {
        for (int32_t i = 0; i < meter.Num(); ++i) {
            auto box = std::make_unique<GaugeBox>();
            box->resize(49, 49);
            // Gauge numbers start at 1, so disk i is drawn in box i + 1 and Drawn(1) is the first
            // disk.
            boxes[i + 1] = std::move(box);
            meter.SetIndex(i, i + 1);
        }
        // count is checked first because operator[] alone would insert an empty entry for an
        // unknown number; such a number gets nullptr.
        meter.SetGaugeLookup([this](int32_t n) -> GaugeBox* { return boxes.count(n) ? boxes[n].get() : nullptr; });
    }
    // A box that has drawn nothing yet gives a default Drawing rather than an empty optional.
    GaugeBox::Drawing Drawn(int32_t n) const { return boxes.at(n)->LastDrawing().value_or(GaugeBox::Drawing{}); }

    std::map<int32_t, std::unique_ptr<GaugeBox>> boxes;
};

QStringList Names(const cDisk& meter) {
    QStringList names;
    for (int32_t i = 0; i < meter.Num(); ++i) names << meter.DiskName(i);
    return names;
}

TEST_F(DiskTest, AGaugeForEachDiskThatStaysInTheMachine) {
    // A fixed disk is present, so the removable sr0 and sdb get no gauge, and the fixed ones keep
    // the sample's order.
    Queue(0, {{"sda"}, {.Name = "sr0", .Removable = true}, {"nvme0n1"}, {.Name = "sdb", .Removable = true}});
    cDisk disk;
    EXPECT_EQ(disk.Name(), QStringLiteral("ディスク"));
    EXPECT_EQ(Names(disk), (QStringList{"sda", "nvme0n1"}));
    for (int32_t i = 0; i < disk.Num(); ++i) {
        EXPECT_EQ(disk.Title(i), disk.DiskName(i));
        EXPECT_EQ(disk.GraphColor(i), 12632064);
    }
    EXPECT_EQ(disk.StatusByte(), 1);
}

// A machine that runs from a stick: that one has a gauge.
TEST_F(DiskTest, WithOnlyRemovableDisksEachHasAGauge) {
    // With no fixed disk at all, the removable one is the only candidate and still gets a gauge.
    Queue(0, {{.Name = "sda", .Removable = true}});
    cDisk disk;
    EXPECT_EQ(Names(disk), QStringList{"sda"});
}

TEST_F(DiskTest, TheFileDecidesFirstAndDisksNotHereGetNoGauge) {
    Write(QStringLiteral("Disk.ini"),
          QStringLiteral("[sdz]\nTitle=Gone\n[sr0]\nTitle=DVD\n[Status]\nByte=3\n[sda]\nEnabled=False\n"));
    Queue(0, {{"sda"}, {.Name = "sr0", .Removable = true}, {"sdb"}});
    StderrCapture err;
    {
        cDisk disk;
        // Disks the file names come first, in the file's order (sr0, then sda), then the unnamed
        // fixed disks in sample order; sr0 has a gauge though removable because the file names it,
        // and sdz, named but absent, has none.
        EXPECT_EQ(Names(disk), (QStringList{"sr0", "sda", "sdb"}));
        EXPECT_EQ(disk.Title(0), QStringLiteral("DVD"));
        // Index 1 is sda, whose Enabled=False from the file is kept.
        EXPECT_FALSE(disk.Enabled(1));
        EXPECT_EQ(disk.StatusByte(), 3);
    }
    const std::string lines = err.Lines();
    // Exactly one stderr line, and it names the absent sdz.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_NE(lines.find("sdz"), std::string::npos) << lines;
    // On release, sdz's section and every existing key stay where they were, missing keys are
    // appended under each section, and sdb, never named, gets a new section.
    EXPECT_EQ(Lines(QStringLiteral("Disk.ini")), (QStringList{"[sdz]",
                                                              "Title=Gone",
                                                              "[sr0]",
                                                              "Title=DVD",
                                                              "Enabled=True",
                                                              "GraphColor=12632064",
                                                              "ForeColor=12648430",
                                                              "[Status]",
                                                              "Byte=3",
                                                              "[sda]",
                                                              "Enabled=False",
                                                              "GraphColor=12632064",
                                                              "ForeColor=12648430",
                                                              "Title=sda",
                                                              "[sdb]",
                                                              "Enabled=True",
                                                              "GraphColor=12632064",
                                                              "ForeColor=12648430",
                                                              "Title=sdb",
                                                              "[Main]",
                                                              "Graph=0",
                                                              "Interval=1000"}));
}

// Busy milliseconds over the time between two readings, as iostat's %util.
struct BusyCase {
    const char* Name;
    uint32_t Before, After;
    double Seconds;
    int32_t Shown;
};

// Each case queues two readings Seconds apart; the share is the busy milliseconds gained over the
// elapsed milliseconds.
class DiskBusy : public DiskTest, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(DiskBusy, TheFirstTickShowsTheBusyShareSinceTheMeterWasMade) {
    const BusyCase& c = GetParam();
    // The constructor takes this reading, so the single Tick compares the second one with it.
    Queue(100, {{.Name = "sda", .Busy = c.Before}});
    Queue(100 + c.Seconds, {{.Name = "sda", .Busy = c.After}});
    cDisk disk;
    Wire(disk);
    disk.Tick();
    EXPECT_EQ(Drawn(1).Used, c.Shown);
    // A shown figure leaves Text empty; the no-figure tests expect NoFigureText there instead.
    EXPECT_EQ(Drawn(1).Text, QString());  // the percentage
}

// Worked cases: 250 ms in 1000 gives 25; in the wrap case 0x64 − 0xFFFFFF00 modulo 2^32 is 356 ms
// in one second, 35.6, shown as 36; 1500 ms in one second is 150 %, held at 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiskBusy,
    ::testing::Values(BusyCase{"Quarter", 1000, 1250, 1.0, 25}, BusyCase{"Idle", 1000, 1000, 1.0, 0},
                      // 62.5 % rounds to the even 62.
                      BusyCase{"HalfRoundsToEven", 0, 1250, 2.0, 62},
                      // The counter is the kernel's 32-bit one: it wraps after 49.7 days of busy time.
                      BusyCase{"ThirtyTwoBitWrap", 0xFFFFFF00u, 0x00000064u, 1.0, 36},
                      // Rounding in the kernel's count and our clock: never above 100.
                      BusyCase{"ClampedAtAHundred", 0, 1500, 1.0, 100}),
    [](const ::testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.Name); });

TEST_F(DiskTest, TheTooltipGivesTheExactFiguresInTheUnitChosen) {
    // The numbers fill Reads, SectorsRead, Writes, SectorsWritten and Busy in that order.
    Queue(0, {{"sda", 100, 0, 50, 0, 0}});
    Queue(2, {{"sda", 120, 4096, 53, 2, 250}});
    cDisk disk;
    Wire(disk);
    disk.Tick();
    // Over 2 s, 250 busy ms is 12.5 %, drawn as 12 but written with its decimal in the tip.
    EXPECT_EQ(Drawn(1).Used, 12);
    // 20 reads give 10.0 a second, 4096 sectors give 1,024.00 KB/s (512 bytes a sector), 3 writes
    // 1.5 a second, and 2 sectors 0.50 KB/s.
    EXPECT_EQ(disk.Tip(0), QStringLiteral("sda（Model of sda）\n稼働率：12.5%\n"
                                          "読み込み：1,024.00 KB/s（10.0 回/秒）\n"
                                          "書き込み：0.50 KB/s（1.5 回/秒）"));
}

TEST_F(DiskTest, CountersThatGoBackKeepTheFiguresBefore) {
    Queue(0, {{"sda", 100, 100, 0, 0, 0}});
    Queue(1, {{"sda", 110, 100, 0, 0, 400}});
    Queue(2, {{"sda", 5, 10, 0, 0, 10}});  // the disk made anew
    Queue(3, {{"sda", 6, 10, 0, 0, 110}});
    cDisk disk;
    Wire(disk);
    // The first tick finds 400 ms in 1 s, giving 40; the second sees every counter fall and
    // repeats 40; the third measures from the fallen values, 10 to 110 ms, giving 10.
    for (int32_t shown : {40, 40, 10}) {
        disk.Tick();
        EXPECT_EQ(Drawn(1).Used, shown);
    }
}

TEST_F(DiskTest, ADiskThatGoesShowsNoFigureUntilItIsBackAndSaysSoOnce) {
    Queue(0, {{"sda"}, {"sdb"}});
    Queue(1, {{.Name = "sda", .Busy = 500}, {"sdb"}});
    Queue(2, {{.Name = "sda", .Busy = 600}});
    Queue(3, {{.Name = "sda", .Busy = 700}});
    Queue(4, {{.Name = "sda", .Busy = 800}, {.Name = "sdb", .Busy = 9000}});
    Queue(5, {{.Name = "sda", .Busy = 900}, {.Name = "sdb", .Busy = 9300}});
    cDisk disk;
    Wire(disk);
    // Capture starts after construction, so only messages from the ticks are counted.
    StderrCapture err;
    disk.Tick();
    // sdb's counters have not moved since construction, so its first tick shows 0.
    EXPECT_EQ(Drawn(2).Used, 0);
    for (int tick = 0; tick < 2; ++tick) {
        disk.Tick();
        // sda gains 100 ms each second, giving 10, while the samples at 2 and 3 lack sdb.
        EXPECT_EQ(Drawn(1).Used, 10);
        EXPECT_EQ(Drawn(2).GraphColor, kNoFigureColor);
        EXPECT_EQ(Drawn(2).Text, NoFigureText());
        EXPECT_EQ(disk.Tip(1), QStringLiteral("sdb\n見つかりません"));
    }
    disk.Tick();
    EXPECT_EQ(Drawn(2).GraphColor, 12632064);
    EXPECT_EQ(Drawn(2).Used, 0);  // back: no activity before its second reading
    disk.Tick();
    // 9300 − 9000 = 300 ms in one second.
    EXPECT_EQ(Drawn(2).Used, 30);
    const std::string lines = err.Lines();
    // sdb is missing on two ticks, yet only one "gone" line is written.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_NE(lines.find("disk sdb: gone"), std::string::npos) << lines;
}

TEST_F(DiskTest, CountersThatCannotBeReadShowNoFigureAndSaySoOnce) {
    Queue(0, {{"sda"}});
    // Both value-initialised samples are unreadable, so both ticks fail.
    fake->DiskSamples.push_back(DiskActivitySample{});
    fake->DiskSamples.push_back(DiskActivitySample{});
    cDisk disk;
    Wire(disk);
    StderrCapture err;
    for (int tick = 0; tick < 2; ++tick) {
        disk.Tick();
        EXPECT_EQ(Drawn(1).Text, NoFigureText());
        EXPECT_EQ(disk.Tip(0), QStringLiteral("sda\n取得できませんでした"));
    }
    const std::string lines = err.Lines();
    // Two failed ticks give a single stderr line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
}

TEST_F(DiskTest, AGaugeAddedForTheDialogIsFollowedAndSaved) {
    // sr0 is removable beside a fixed sda, so it gets no gauge.
    Queue(0, {{"sda"}, {"sr0", 0, 0, 0, 0, 0, true}});
    Queue(1, {{"sda"}, {"sr0", 8, 64, 0, 0, 200, true}});
    {
        cDisk disk;
        ASSERT_EQ(Names(disk), QStringList{"sda"});
        // FigureOf answers for a disk without a gauge.
        EXPECT_TRUE(disk.FigureOf(QStringLiteral("sr0")).Present);
        disk.Refresh();
        const cDisk::Figure sr0 = disk.FigureOf(QStringLiteral("sr0"));
        // Between the readings 200 ms busy in 1 s is 20 %, 8 reads a second, and 64 sectors of 512
        // bytes make 32768 bytes a second.
        EXPECT_DOUBLE_EQ(sr0.Busy, 20.0);
        EXPECT_DOUBLE_EQ(sr0.ReadsPerSecond, 8.0);
        EXPECT_DOUBLE_EQ(sr0.ReadRate, 32768.0);
        // AddGauge returns the gauge's index: the new one for sr0, the existing 0 for sda, which
        // is already shown.
        EXPECT_EQ(disk.AddGauge(QStringLiteral("sr0")), 1);
        EXPECT_EQ(disk.AddGauge(QStringLiteral("sda")), 0);
    }
    Queue(2, {{"sda"}, {.Name = "sr0", .Removable = true}});
    // The added gauge was saved on release, so a new meter shows sr0 though it is still removable.
    cDisk again;
    EXPECT_EQ(Names(again), (QStringList{"sda", "sr0"}));
}

// A disk that comes gets a gauge where the meter would show it: a fixed disk
// the file does not name, or one the file has shown.
TEST_F(DiskTest, ADiskThatComesGetsAGaugeWhereItWouldHaveOne) {
    const struct {
        const char* Case;
        const char* File;
        Counts Comes;
        bool Announced;
    } cases[] = {
        {"a fixed disk", "", {"sdb"}, true},
        {"a stick beside a fixed disk", "", {.Name = "sdb", .Removable = true}, false},
        {"a stick the file shows", "[sdb]\nEnabled=True\n", {.Name = "sdb", .Removable = true}, true},
        {"a fixed disk the file hides", "[sdb]\nEnabled=False\n", {"sdb"}, false},
    };
    for (const auto& c : cases) {
        Write(QStringLiteral("Disk.ini"), QString::fromUtf8(c.File));
        // Each pass rewrites Disk.ini and empties the queue, so the constructor reads this case's
        // first sample.
        fake->DiskSamples.clear();
        Queue(0, {{"sda"}});
        cDisk disk;
        Wire(disk);
        // The spy is attached after construction, so only disks that come during the ticks are
        // counted.
        QSignalSpy announced(&disk, &Meter::gaugesChanged);
        Queue(1, {{"sda"}});
        disk.Tick();
        Queue(2, {{"sda"}, c.Comes});
        // The newcomer appears in two samples over two ticks, yet at most one announcement is
        // expected.
        Queue(3, {{"sda"}, c.Comes});
        disk.Tick();
        disk.Tick();
        EXPECT_EQ(announced.count(), c.Announced ? 1 : 0) << c.Case;
        EXPECT_EQ(Names(disk), (c.Announced ? QStringList{"sda", "sdb"} : QStringList{"sda"})) << c.Case;
        // This case's boxes go before the next meter is wired.
        boxes.clear();
    }
    // A meter with no gauge, on a machine without a disk, sees one come.
    QFile::remove(folder.File(QStringLiteral("Disk.ini")));
    fake->DiskSamples.clear();
    // An empty sample leaves the meter with no gauge to draw.
    Queue(0, {});
    cDisk none;
    ASSERT_EQ(none.Num(), 0);
    QSignalSpy announced(&none, &Meter::gaugesChanged);
    Queue(1, {{"sda"}});
    none.Tick();
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(Names(none), QStringList{"sda"});
}

// The real platform over the fixture machines: whole disks that stay in the
// machine have gauges; partitions, loops, RAM disks, stacked devices and the
// optical drive none.
TEST_F(DiskTest, OnTheFixtureMachines) {
    const struct {
        const char* Machine;
        QStringList Disks;
    } cases[] = {
        {"laptop", {"nvme0n1"}},
        {"server", {"sda", "sdb", "sdc", "sdd", "sde", "sdf", "nvme0n1", "nvme1n1"}},
        {"nohwmon", {"mmcblk0"}},
    };
    for (const auto& c : cases) {
        // The real Linux platform reads the fixture machine's files instead of the fake.
        LinuxPlatform machine(FixtureMachinePath(QString::fromUtf8(c.Machine)));
        SetCurrentPlatform(&machine);
        {
            cDisk disk;
            EXPECT_EQ(Names(disk), c.Disks) << c.Machine;
        }
        // Each machine starts from a folder of its own.
        QFile::remove(folder.File(QStringLiteral("Disk.ini")));
        // The fake goes back in place before the next machine.
        SetCurrentPlatform(&*fake);
    }

    FixtureMachineCopy laptop(QStringLiteral("laptop"));
    ASSERT_TRUE(laptop.IsValid());
    LinuxPlatform machine(laptop.Path());
    SetCurrentPlatform(&machine);
    {
        cDisk disk;
        Wire(disk);
        // The disk goes, then comes back.
        const QByteArray stats = laptop.Read(QStringLiteral("proc/diskstats"));
        QByteArray without;
        for (const QByteArray& line : stats.split('\n'))
            if (!line.contains("nvme0n1")) without += line + '\n';
        // Every diskstats line naming nvme0n1 is dropped, so the next Tick finds that disk gone.
        laptop.Write(QStringLiteral("proc/diskstats"), without);
        StderrCapture err;
        disk.Tick();
        EXPECT_EQ(Drawn(1).Text, NoFigureText());
        EXPECT_NE(err.Lines().find("disk nvme0n1: gone"), std::string::npos);
        // The original content comes back, so the following Tick shows a figure again.
        laptop.Write(QStringLiteral("proc/diskstats"), stats);
        disk.Tick();
        EXPECT_EQ(Drawn(1).Text, QString());
        EXPECT_TRUE(disk.Tip(0).startsWith(QStringLiteral("nvme0n1（"))) << disk.Tip(0).toStdString();
    }
    SetCurrentPlatform(&*fake);
}

}  // namespace
