/*
 * Tests the power-supply uevent parsing and BatterySource, which lists batteries under a root
 * directory. ParsePowerSupply fills a BatteryStatus from one uevent text: state, percent, energy
 * or charge counts, rate and the times to empty or full. The values are in the micro-units of the
 * kernel's power_supply interface. BatterySource is run on a writable copy of a fixture machine,
 * whose files are rewritten, linked and removed between calls to Batteries to show that each call
 * reads the present state again.
 */
#include "platform/linux/BatterySource.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include "tests/platform/QtPrinters.h"
#include "tests/support/FixtureMachine.h"

namespace {

const QString kBattery = "sys/devices/LNXSYSTM:00/LNXSYBUS:00/PNP0C0A:00/power_supply/BAT0";

// An unreadable fixture gives an empty array, which the laptop test rejects before using it.
QByteArray Discharging() {
    QFile f(FixtureMachinePath("../batteries/BAT0-discharging.uevent"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starts from a default BatteryStatus so each case sees only what its own text sets.
BatteryStatus Parse(const QByteArray& uevent) {
    BatteryStatus s;
    ParsePowerSupply(uevent, s);
    return s;
}

TEST(PowerSupply, UeventValues) {
    const QByteArray text = "POWER_SUPPLY_NAME=BAT0\nPOWER_SUPPLY_STATUS=Not charging\nPOWER_SUPPLY_STATUS_X=1\n";
    // A key must match a whole name before "="; "POWER_SUPPLY_STATUS_X" and a prefix such as
    // "POWER_SUPPLY_STAT" do not match.
    EXPECT_EQ(UeventValue(text, "POWER_SUPPLY_STATUS"), "Not charging");
    EXPECT_EQ(UeventValue(text, "POWER_SUPPLY_NAME"), "BAT0");
    EXPECT_TRUE(UeventValue(text, "POWER_SUPPLY_STAT").isEmpty());
    EXPECT_TRUE(UeventValue(text, "POWER_SUPPLY_SCOPE").isEmpty());
}

TEST(PowerSupply, Batteries) {
    struct Case {
        const char* name;
        QByteArray uevent;
        bool ok;
        BatteryState state;
        int32_t percent;
        bool countsCharge;
        int64_t remaining, full, rate;
        std::optional<int64_t> toEmpty, toFull;
    } cases[] = {
        {"energy, discharging",
         "POWER_SUPPLY_STATUS=Discharging\nPOWER_SUPPLY_PRESENT=1\nPOWER_SUPPLY_CAPACITY=56\n"
         "POWER_SUPPLY_ENERGY_NOW=29520000\nPOWER_SUPPLY_ENERGY_FULL=52110000\nPOWER_SUPPLY_POWER_NOW=9840000\n",
         true, BatteryState::Discharging, 56, false, 29520000, 52110000, 9840000, 10800, std::nullopt},
        {"energy, charging",
         "POWER_SUPPLY_STATUS=Charging\nPOWER_SUPPLY_CAPACITY=50\nPOWER_SUPPLY_ENERGY_NOW=25000000\n"
         "POWER_SUPPLY_ENERGY_FULL=50000000\nPOWER_SUPPLY_POWER_NOW=25000000\n",
         true, BatteryState::Charging, 50, false, 25000000, 50000000, 25000000, std::nullopt, 3600},
        // Many batteries count charge and current instead; some drivers give
        // the current a sign (negative while discharging).
        {"charge, negative current",
         "POWER_SUPPLY_STATUS=Discharging\nPOWER_SUPPLY_CHARGE_NOW=2000000\nPOWER_SUPPLY_CHARGE_FULL=4000000\n"
         "POWER_SUPPLY_CURRENT_NOW=-1000000\n",
         true, BatteryState::Discharging, 50, true, 2000000, 4000000, 1000000, 7200, std::nullopt},
        // No capacity: worked out from what is left of what, halves to even.
        {"no capacity", "POWER_SUPPLY_STATUS=Full\nPOWER_SUPPLY_ENERGY_NOW=1250\nPOWER_SUPPLY_ENERGY_FULL=10000\n",
         true, BatteryState::Full, 12, false, 1250, 10000, 0, std::nullopt, std::nullopt},
        {"more than full", "POWER_SUPPLY_STATUS=Full\nPOWER_SUPPLY_ENERGY_NOW=10300\nPOWER_SUPPLY_ENERGY_FULL=10000\n",
         true, BatteryState::Full, 100, false, 10300, 10000, 0, std::nullopt, std::nullopt},
        {"capacity above 100", "POWER_SUPPLY_STATUS=Full\nPOWER_SUPPLY_CAPACITY=101\n", true, BatteryState::Full, 100,
         false, 0, 0, 0, std::nullopt, std::nullopt},
        // Power from current and voltage: 1 A at 12 V is 12 W.
        {"energy with current and voltage",
         "POWER_SUPPLY_STATUS=Discharging\nPOWER_SUPPLY_CAPACITY=50\nPOWER_SUPPLY_ENERGY_NOW=24000000\n"
         "POWER_SUPPLY_ENERGY_FULL=48000000\nPOWER_SUPPLY_CURRENT_NOW=1000000\nPOWER_SUPPLY_VOLTAGE_NOW=12000000\n",
         true, BatteryState::Discharging, 50, false, 24000000, 48000000, 12000000, 7200, std::nullopt},
        {"charge with power and voltage",
         "POWER_SUPPLY_STATUS=Charging\nPOWER_SUPPLY_CHARGE_NOW=1000000\nPOWER_SUPPLY_CHARGE_FULL=3000000\n"
         "POWER_SUPPLY_POWER_NOW=24000000\nPOWER_SUPPLY_VOLTAGE_NOW=12000000\n",
         true, BatteryState::Charging, 33, true, 1000000, 3000000, 2000000, std::nullopt, 3600},
        // A fuel gauge that tells the times itself is believed.
        {"times told by the gauge",
         "POWER_SUPPLY_STATUS=Discharging\nPOWER_SUPPLY_CAPACITY=80\nPOWER_SUPPLY_TIME_TO_EMPTY_NOW=5400\n", true,
         BatteryState::Discharging, 80, false, 0, 0, 0, 5400, std::nullopt},
        // No flow: no time rather than an endless one.
        {"discharging at no rate",
         "POWER_SUPPLY_STATUS=Discharging\nPOWER_SUPPLY_CAPACITY=80\nPOWER_SUPPLY_ENERGY_NOW=8\n"
         "POWER_SUPPLY_ENERGY_FULL=10\nPOWER_SUPPLY_POWER_NOW=0\n",
         true, BatteryState::Discharging, 80, false, 8, 10, 0, std::nullopt, std::nullopt},
        {"not charging (held below full to spare it)",
         "POWER_SUPPLY_STATUS=Not charging\nPOWER_SUPPLY_CAPACITY=79\nPOWER_SUPPLY_POWER_NOW=0\n", true,
         BatteryState::NotCharging, 79, false, 0, 0, 0, std::nullopt, std::nullopt},
        {"an unknown state", "POWER_SUPPLY_STATUS=Weird\nPOWER_SUPPLY_CAPACITY=79\n", true, BatteryState::Unknown, 79,
         false, 0, 0, 0, std::nullopt, std::nullopt},
        // Taken out of its bay: the folder stays, the battery is not there.
        {"not present", "POWER_SUPPLY_STATUS=Unknown\nPOWER_SUPPLY_PRESENT=0\n", false, BatteryState::Unknown, 0, false,
         0, 0, 0, std::nullopt, std::nullopt},
        {"only a level", "POWER_SUPPLY_STATUS=Discharging\nPOWER_SUPPLY_CAPACITY_LEVEL=Normal\n", false,
         BatteryState::Discharging, 0, false, 0, 0, 0, std::nullopt, std::nullopt},
        {"a full of zero", "POWER_SUPPLY_ENERGY_NOW=5\nPOWER_SUPPLY_ENERGY_FULL=0\n", false, BatteryState::Unknown, 0,
         false, 0, 0, 0, std::nullopt, std::nullopt},
        {"unreadable", "", false, BatteryState::Unknown, 0, false, 0, 0, 0, std::nullopt, std::nullopt},
        {"garbage", "POWER_SUPPLY_CAPACITY=lots\nPOWER_SUPPLY_ENERGY_NOW=\n=\n\n", false, BatteryState::Unknown, 0,
         false, 0, 0, 0, std::nullopt, std::nullopt},
    };
    // Worked cases: 29520000 µWh at 9840000 µW is 3 h, 10800 s; charge 2000000 at a current of
    // −1000000 takes its size, 2 h. 1250 of 10000 is 12.5%, halved to even, 12; 24 W at 12 V is 2
    // A, and the 2000000 still missing take 1 h. A rate of 0 gives no time. Cases not Ok may still
    // carry a state, as "only a level" does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BatteryStatus s = Parse(c.uevent);
        EXPECT_EQ(s.Ok, c.ok);
        EXPECT_EQ(s.State, c.state);
        EXPECT_EQ(s.Percent, c.percent);
        EXPECT_EQ(s.CountsCharge, c.countsCharge);
        EXPECT_EQ(s.Remaining, c.remaining);
        EXPECT_EQ(s.FullCapacity, c.full);
        EXPECT_EQ(s.Rate, c.rate);
        EXPECT_EQ(s.SecondsToEmpty, c.toEmpty);
        EXPECT_EQ(s.SecondsToFull, c.toFull);
    }
}

// The same BatteryStatus is parsed twice; every field the second text lacks must be reset, not
// kept from the first.
TEST(PowerSupply, AReadingLeavesNothingOfTheOneBefore) {
    BatteryStatus s;
    ParsePowerSupply(Discharging(), s);
    ASSERT_TRUE(s.SecondsToEmpty);
    ParsePowerSupply("POWER_SUPPLY_STATUS=Full\nPOWER_SUPPLY_CAPACITY=100\n", s);
    EXPECT_EQ(s.SecondsToEmpty, std::nullopt);
    EXPECT_EQ(s.Rate, 0);
    EXPECT_EQ(s.Remaining, 0);
}

TEST(BatterySource, LaptopChargingThenDischarging) {
    FixtureMachineCopy machine("laptop");
    ASSERT_TRUE(machine.IsValid());
    // The copy's root is given to the source; Batteries reads it anew on each call.
    BatterySource source(machine.Path());
    // The mains adapter is no battery, nor is the mouse's.
    std::vector<BatteryStatus> all = source.Batteries();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].Name, "BAT0");
    EXPECT_EQ(all[0].Model, "SMP 5B10W13975");
    EXPECT_TRUE(all[0].Ok);
    EXPECT_EQ(all[0].State, BatteryState::Charging);
    EXPECT_EQ(all[0].Percent, 57);
    // (52.11 − 30.16) Wh at 21.504 W: 3674 s to full.
    EXPECT_EQ(all[0].SecondsToFull, 3674);
    EXPECT_EQ(all[0].SecondsToEmpty, std::nullopt);

    // The charger is unplugged.
    const QByteArray discharging = Discharging();
    ASSERT_FALSE(discharging.isEmpty());
    // Only the uevent file changes; the next call must show it, so readings are not cached between
    // calls.
    machine.Write(kBattery + "/uevent", discharging);
    all = source.Batteries();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].State, BatteryState::Discharging);
    EXPECT_EQ(all[0].Percent, 56);
    EXPECT_EQ(all[0].Rate, 9840000);
    EXPECT_EQ(all[0].SecondsToEmpty, 10800);  // 29.52 Wh at 9.84 W
    EXPECT_EQ(all[0].SecondsToFull, std::nullopt);
}

TEST(BatterySource, BatteriesThatComeAndGo) {
    FixtureMachineCopy machine("laptop");
    ASSERT_TRUE(machine.IsValid());
    BatterySource source(machine.Path());
    ASSERT_EQ(source.Batteries().size(), 1u);

    // A second battery slides into the bay.
    const QString bat1 = "sys/devices/LNXSYSTM:00/LNXSYBUS:00/PNP0C0A:01/power_supply/BAT1";
    machine.Write(bat1 + "/type", "Battery\n");
    machine.Write(bat1 + "/uevent",
                  "POWER_SUPPLY_NAME=BAT1\nPOWER_SUPPLY_STATUS=Discharging\nPOWER_SUPPLY_PRESENT=1\n"
                  "POWER_SUPPLY_CAPACITY=91\n");
    // A battery is found through its link in the power_supply class directory; writing its device
    // files alone is not enough.
    machine.Link("../../devices/LNXSYSTM:00/LNXSYBUS:00/PNP0C0A:01/power_supply/BAT1", "sys/class/power_supply/BAT1");
    std::vector<BatteryStatus> all = source.Batteries();
    ASSERT_EQ(all.size(), 2u);
    // The new battery is listed after BAT0.
    EXPECT_EQ(all[1].Name, "BAT1");
    EXPECT_EQ(all[1].Percent, 91);

    // BAT0 goes: the battery of a machine docked and undocked, a UPS
    // unplugged.
    EXPECT_EQ(machine.DescriptorsOpenUnder(kBattery), 1);
    machine.Remove("sys/class/power_supply/BAT0");
    all = source.Batteries();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].Name, "BAT1");
    EXPECT_EQ(machine.DescriptorsOpenUnder(kBattery), 0);

    // BAT1's file cannot be read: it stays listed, without a figure.
    machine.Write(bat1 + "/uevent", "");
    all = source.Batteries();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_FALSE(all[0].Ok);
}

TEST(BatterySource, MachinesWithoutBatteries) {
    for (const char* name : {"server", "nohwmon"}) {
        SCOPED_TRACE(name);
        BatterySource source(FixtureMachinePath(name));
        EXPECT_TRUE(source.Batteries().empty());
        // Called twice, so a second call on a machine without batteries also comes back empty.
        EXPECT_TRUE(source.Batteries().empty());
    }
}

}  // namespace
