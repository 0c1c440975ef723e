/*
 * Tests the FakePlatform used in place of the real platform: by default it has no Linux devices,
 * PlayLinuxDevices gives it scripted ones, and queued samples or cleared lists change what it
 * returns. Setting its Machine to a LinuxPlatform over a fixture directory sends device queries
 * through the real Linux sources, while other queries such as memory stay scripted.
 */
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/linux/LinuxPlatform.h"
#include "tests/platform/QtPrinters.h"
#include "tests/support/FixtureMachine.h"

namespace {

// Every device query must come back empty or not Ok; the interface name and sensor key are ones
// the scripted devices do know.
void ExpectNoDevices(FakePlatform& fake) {
    EXPECT_FALSE(fake.GetNetworkSample().Ok);
    EXPECT_TRUE(fake.GetNetworkInterfaces().empty());
    EXPECT_FALSE(fake.GetNetworkLink("eth0").Ok);
    EXPECT_TRUE(fake.GetTemperatureSensors().empty());
    EXPECT_FALSE(fake.ReadTemperature("coretemp@coretemp.0/Package id 0").Ok);
    EXPECT_TRUE(fake.GetBatteries().empty());
    EXPECT_FALSE(fake.GetDiskActivity().Ok);
    EXPECT_TRUE(fake.GetProcessorTimes().Processors.empty());
}

// The NT family the fake plays by default and the 95/98/Me family have none
// of these devices.
TEST(FakePlatform, TheFamiliesHaveNoLinuxDevices) {
    FakePlatform nt;
    ExpectNoDevices(nt);
    FakePlatform win98;
    win98.PlayWindows9x();
    ExpectNoDevices(win98);
}

TEST(FakePlatform, ScriptedDevices) {
    FakePlatform fake;
    fake.PlayLinuxDevices();
    EXPECT_EQ(fake.GetNetworkInterfaces().size(), 3u);
    EXPECT_TRUE(fake.GetNetworkLink("wlan0").Up);
    EXPECT_FALSE(fake.GetNetworkLink("eth0").Up);
    EXPECT_FALSE(fake.GetNetworkLink("eth9").Ok);
    EXPECT_TRUE(fake.ReadTemperature("coretemp@coretemp.0/Package id 0").Ok);
    // The fake records each sensor key passed to ReadTemperature, in order.
    EXPECT_EQ(fake.TemperatureReads, QStringList({"coretemp@coretemp.0/Package id 0"}));
    int preferred = 0;
    // Exactly one scripted sensor is marked Preferred; a sum of 0 or of 2 fails.
    for (const TemperatureSensor& s : fake.GetTemperatureSensors()) preferred += s.Preferred;
    EXPECT_EQ(preferred, 1);
    ASSERT_EQ(fake.GetBatteries().size(), 1u);
    EXPECT_EQ(fake.GetBatteries()[0].SecondsToEmpty, 4 * 3600);
    EXPECT_EQ(fake.GetDiskActivity().Disks.size(), 1u);
    EXPECT_EQ(fake.GetProcessorTimes().Processors.size(), 2u);

    // Samples queued for rates; then the default again.
    NetworkSample first{true, 1000000000, {NetworkCounters{"wlan0", 1000}}};
    NetworkSample second{true, 2000000000, {NetworkCounters{"wlan0", 126000}}};
    // Queued samples come back one per call in order; once the queue is empty the default sample
    // returns, with Time 0.
    fake.NetworkSamples = {first, second};
    EXPECT_EQ(fake.GetNetworkSample().Time, 1000000000);
    EXPECT_EQ(fake.GetNetworkSample().Find(u"wlan0")->ReceivedBytes, 126000u);
    EXPECT_EQ(fake.GetNetworkSample().Time, 0);

    // Hardware taken away: an empty list.
    fake.Batteries.clear();
    EXPECT_TRUE(fake.GetBatteries().empty());
}

// A fixture machine played through the real Linux sources.
TEST(FakePlatform, PlaysAFixtureMachine) {
    FakePlatform fake;
    // The fixture "laptop" directory is read as if it were the machine's root.
    fake.Machine = std::make_shared<LinuxPlatform>(FixtureMachinePath("laptop"));
    EXPECT_EQ(fake.GetNetworkInterfaces().size(), 3u);
    EXPECT_TRUE(fake.GetNetworkSample().Find(u"wlan0"));
    EXPECT_TRUE(fake.GetNetworkLink("wlan0").Up);
    EXPECT_EQ(fake.ReadTemperature("coretemp@coretemp.0/Package id 0").MilliCelsius, 52000);
    EXPECT_EQ(fake.GetBatteries().at(0).State, BatteryState::Charging);
    EXPECT_EQ(fake.GetDiskActivity().Disks.at(0).Name, "nvme0n1");
    EXPECT_EQ(fake.GetProcessorTimes().Processors.size(), 4u);
    // The rest of the fake stays scripted.
    EXPECT_EQ(fake.GetMemoryStatus().TotalPhys, 8ull << 30);
}

}  // namespace
