#include "kova/meters/cBattery.h"

#include <QFile>

#include "common/mIniFile.h"
#include "tests/kova/meters/DeviceMeterTest.h"
#include "tests/support/LoggingPlatform.h"
#include "tests/support/StderrCapture.h"

namespace {

const QString kBat0 = QStringLiteral("sys/devices/LNXSYSTM:00/LNXSYBUS:00/PNP0C0A:00/power_supply/BAT0");

QByteArray Discharging() {
    QFile f(FixtureMachinePath("../batteries/BAT0-discharging.uevent"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

BatteryStatus Battery(const char* name, BatteryState state, int32_t percent) {
    BatteryStatus b;
    b.Name = QString::fromUtf8(name);
    b.Ok = true;
    b.State = state;
    b.Percent = percent;
    return b;
}

using BatteryTest = DeviceMeterTest;

// The laptop's battery charging, then the charger unplugged: the mark in the
// middle follows, and the tooltip says how long to full, then to empty.
TEST_F(BatteryTest, TheLaptopChargingThenDischarging) {
    FixtureMachineCopy machine("laptop");
    ASSERT_TRUE(machine.IsValid());
    PlayMachine(machine.Path());
    cBattery meter;
    ASSERT_EQ(meter.Num(), 1) << "neither the mains adapter nor the mouse's battery";
    EXPECT_EQ(meter.BatteryName(0), "BAT0");
    EXPECT_EQ(meter.Title(0), "BAT0");
    EXPECT_TRUE(meter.Enabled(0));
    Show(meter);
    meter.Tick();
    EXPECT_EQ(Drawn(meter, 0).Used, 57);
    EXPECT_EQ(Drawn(meter, 0).Text, "57%+");
    EXPECT_EQ(meter.Tip(0),
              "BAT0（SMP 5B10W13975）\n充電量：57%\n状態：充電中\n満充電まで：1時間01分\n"
              "残量：30.16 / 52.11 Wh\n電力：21.50 W");

    const QByteArray discharging = Discharging();
    ASSERT_FALSE(discharging.isEmpty());
    machine.Write(kBat0 + "/uevent", discharging);
    meter.Tick();
    EXPECT_EQ(Drawn(meter, 0).Used, 56);
    EXPECT_EQ(Drawn(meter, 0).Text, "56%-");
    EXPECT_EQ(meter.Tip(0),
              "BAT0（SMP 5B10W13975）\n充電量：56%\n状態：放電中\n残り時間：3時間00分\n"
              "残量：29.52 / 52.11 Wh\n電力：9.84 W");
}

TEST_F(BatteryTest, TheMarkForEachState) {
    const struct {
        BatteryState state;
        int32_t percent;
        const char* text;
        const char* said;
    } cases[] = {
        {BatteryState::Charging, 40, "40%+", "充電中"},       {BatteryState::Charging, 100, "100%+", "充電中"},
        {BatteryState::Discharging, 100, "100%-", "放電中"},  {BatteryState::Full, 100, "100%", "満充電"},
        {BatteryState::NotCharging, 80, "80%", "充電停止中"}, {BatteryState::Unknown, 5, "5%", "不明"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        fake->Batteries = {Battery("BAT0", c.state, c.percent)};
        cBattery meter;
        Show(meter);
        meter.Tick();
        EXPECT_EQ(Drawn(meter, 0).Text, QString::fromUtf8(c.text));
        EXPECT_EQ(Drawn(meter, 0).Used, c.percent);
        EXPECT_EQ(meter.Tip(0), QStringLiteral("BAT0\n充電量：%1%\n状態：").arg(c.percent) + QString::fromUtf8(c.said));
    }
}

// A battery that counts charge shows ampere-hours and amperes.
TEST_F(BatteryTest, ABatteryThatCountsCharge) {
    BatteryStatus b = Battery("CMB1", BatteryState::Discharging, 50);
    b.CountsCharge = true;
    b.Remaining = 2000000;
    b.FullCapacity = 4000000;
    b.Rate = 1000000;
    b.SecondsToEmpty = 7200;
    fake->Batteries = {b};
    cBattery meter;
    Show(meter);
    meter.Tick();
    EXPECT_EQ(meter.Tip(0), "CMB1\n充電量：50%\n状態：放電中\n残り時間：2時間00分\n残量：2.00 / 4.00 Ah\n電流：1.00 A");
}

// At or below the level the gauge is drawn in its warning colour, unless the
// battery is charging or full.
TEST_F(BatteryTest, WarnsAtOrBelowTheLevelUnlessCharging) {
    Write("Battery.ini", "[BAT0]\nAlert=20\nGraphColor=100\n");
    fake->Batteries = {Battery("BAT0", BatteryState::Discharging, 50)};
    cBattery meter;
    Show(meter);
    const struct {
        BatteryState state;
        int32_t percent;
        bool warned;
    } steps[] = {
        {BatteryState::Discharging, 21, false}, {BatteryState::Discharging, 20, true}, {BatteryState::Unknown, 8, true},
        {BatteryState::NotCharging, 8, true},   {BatteryState::Charging, 8, false},    {BatteryState::Full, 15, false},
        {BatteryState::Discharging, 60, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.percent);
        fake->Batteries[0].State = s.state;
        fake->Batteries[0].Percent = s.percent;
        meter.Tick();
        EXPECT_EQ(meter.Warned(0), s.warned);
        EXPECT_EQ(Drawn(meter, 0).GraphColor, s.warned ? 255 : 100) << "the kind's red while warned";
        EXPECT_EQ(meter.Tip(0).endsWith("\n警告：残り 20%以下"), s.warned);
    }
}

// One look at the batteries a tick, whatever number of them is shown.
TEST_F(BatteryTest, ATickReadsTheBatteriesOnce) {
    fake->Batteries = {Battery("BAT0", BatteryState::Discharging, 50), Battery("BAT1", BatteryState::Full, 100)};
    ScopedLoggingPlatform log(*fake);
    cBattery meter;
    ASSERT_EQ(meter.Num(), 2);
    Show(meter);
    log->Reads.clear();
    meter.Tick();
    EXPECT_EQ(log->Reads, QStringList{"batteries"});
    EXPECT_EQ(Drawn(meter, 1).Text, "100%");
}

// Taken out while the bar runs: grey with "—", said once; put back, shown again.
TEST_F(BatteryTest, ABatteryTakenOutShowsADashAndComesBack) {
    fake->PlayLinuxDevices();
    cBattery meter;
    Show(meter);
    meter.Tick();
    EXPECT_EQ(Drawn(meter, 0).Text, "80%-");
    StderrCapture err;
    const std::vector<BatteryStatus> batteries = fake->Batteries;
    fake->Batteries.clear();
    for (int tick = 0; tick < 3; ++tick) meter.Tick();
    EXPECT_EQ(Drawn(meter, 0).GraphColor, kNoFigureColor);
    EXPECT_EQ(Drawn(meter, 0).Text, NoFigureText());
    EXPECT_EQ(meter.Tip(0), "BAT0（SMP 5B10W13975）\n取得できませんでした");
    EXPECT_EQ(meter.Used(0), 0);
    // In its bay again but not telling its charge yet.
    fake->Batteries = batteries;
    fake->Batteries[0].Ok = false;
    meter.Tick();
    EXPECT_EQ(Drawn(meter, 0).Text, NoFigureText());
    fake->Batteries[0].Ok = true;
    meter.Tick();
    EXPECT_EQ(Drawn(meter, 0).Text, "80%-");
    EXPECT_EQ(Drawn(meter, 0).GraphColor, 40960);
    EXPECT_EQ(err.Lines(), "KOVA: battery BAT0: not there\n");
}

// The file's order first; a battery it names that is not there has no gauge,
// its section is kept as it was and said once. A battery that comes later
// gets its gauge at the next tick, with its section's settings.
TEST_F(BatteryTest, TheFilesOrderAndBatteriesThatAreNotThere) {
    fake->Batteries = {Battery("BAT0", BatteryState::Discharging, 50), Battery("BAT1", BatteryState::Full, 100)};
    Write("Battery.ini", "[BAT2]\nTitle=Slice\n[BAT1]\nTitle=Bay\n[Main]\nInterval=5000\n");
    StderrCapture err;
    {
        cBattery meter;
        EXPECT_EQ(err.Lines(), "KOVA: battery BAT2: not there\n");
        ASSERT_EQ(meter.Num(), 2);
        EXPECT_EQ(meter.BatteryName(0), "BAT1");
        EXPECT_EQ(meter.Title(0), "Bay");
        EXPECT_EQ(meter.BatteryName(1), "BAT0");

        int changes = 0;
        QObject::connect(&meter, &Meter::gaugesChanged, [&] { ++changes; });
        meter.Tick();
        EXPECT_EQ(changes, 0);
        fake->Batteries.push_back(Battery("BAT2", BatteryState::Charging, 30));
        meter.Tick();
        EXPECT_EQ(changes, 1);
        ASSERT_EQ(meter.Num(), 3);
        EXPECT_EQ(meter.BatteryName(2), "BAT2");
        EXPECT_EQ(meter.Title(2), "Slice");
        meter.Tick();
        meter.FindBatteries();
        EXPECT_EQ(meter.Num(), 3);
        EXPECT_EQ(changes, 1);
    }
    QStringList sections;
    ReadIniSectionNames(sections, folder.File("Battery.ini"));
    EXPECT_EQ(sections, (QStringList{"BAT2", "BAT1", "Main", "BAT0"}));
}

// Put in while the bar runs, with none before: its gauge comes at the next
// tick and is drawn by it, in the box the bar lays out for it then.
TEST_F(BatteryTest, ABatteryPutInIsShownAtTheNextTick) {
    cBattery meter;
    ASSERT_EQ(meter.Num(), 0);
    Show(meter);
    QObject::connect(&meter, &Meter::gaugesChanged, [&] { Show(meter); });
    StderrCapture err;
    meter.Tick();
    EXPECT_TRUE(boxes.empty());
    fake->Batteries = {Battery("BAT0", BatteryState::Discharging, 64)};
    meter.Tick();
    ASSERT_EQ(meter.Num(), 1);
    EXPECT_EQ(meter.Index(0), 1);
    EXPECT_EQ(Drawn(meter, 0).Text, "64%-");
    EXPECT_EQ(err.Lines(), "");
}

TEST_F(BatteryTest, NoBatteryNoGauge) {
    PlayMachine(FixtureMachinePath("server"));
    cBattery meter;
    EXPECT_EQ(meter.Num(), 0);
    Show(meter);
    meter.Tick();
    EXPECT_TRUE(boxes.empty());
}

TEST(BatteryFigures, Durations) {
    EXPECT_EQ(cBattery::Duration(0), "0時間00分");
    EXPECT_EQ(cBattery::Duration(29), "0時間00分");
    EXPECT_EQ(cBattery::Duration(30), "0時間01分");
    EXPECT_EQ(cBattery::Duration(3674), "1時間01分");
    EXPECT_EQ(cBattery::Duration(36000 + 59 * 60), "10時間59分");
}

}  // namespace
