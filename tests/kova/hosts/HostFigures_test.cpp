// Another machine's figures follow the local meters' rules: the memory share
// as the memory meter rounds it, the file system by df's rule, the processor
// from its own counters; rates need two readings and survive a server that
// has not read the machine again since.
#include "kova/hosts/HostFigures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kova/meters/MeterBase.h"

namespace {

const double kNaN = std::nan("");

std::optional<int32_t> Gauge(const HostFigures& f, HostGauge g) { return f.Used[size_t(g)]; }

TEST(HostMath, MemoryShareIsTheMemoryMetersOwn) {
    // Halves both ways, a tiny and a huge machine, and swap of 0.
    const uint64_t MB = 1048576;
    const struct {
        uint64_t Available, Total;
    } cases[] = {{1 * MB, 8 * MB},
                 {3 * MB, 8 * MB},
                 {0, 8 * MB},
                 {8 * MB, 8 * MB},
                 {0, 0},
                 {12345, 67890},
                 {23552495616ull, 25275899904ull},
                 {1ull << 50, 3ull << 50},
                 {7 * MB + 1, 8 * MB},
                 {4 * MB, 8 * MB}};
    for (const auto& c : cases)
        EXPECT_EQ(HostMath::UsedShare(double(c.Available), double(c.Total)),
                  MeterMath::UsedPercent(c.Available, c.Total))
            << c.Available << " of " << c.Total;
    // Available beyond the total is the total, as the platform clamps it.
    EXPECT_EQ(HostMath::UsedShare(9 * MB, 8 * MB), 0);
    EXPECT_EQ(HostMath::UsedShare(kNaN, 8 * MB), std::nullopt);
    EXPECT_EQ(HostMath::UsedShare(-1, 8 * MB), std::nullopt);
    EXPECT_EQ(HostMath::UsedShare(1, INFINITY), std::nullopt);
}

TEST(HostMath, FileSystemShareRoundsUpAsDfDoes) {
    const struct {
        double Size, Free, Avail;
        std::optional<int32_t> Used;
    } cases[] = {
        // 12.3 % used shows 13, as df says.
        {1000, 877, 877, 13},
        {1000, 1000, 1000, 0},
        {1000, 0, 0, 100},
        // Blocks reserved for root count neither as free nor as size.
        {1000, 500, 450, 53},
        // This machine's root file system when the fixture was recorded: df said 20 %.
        {270553174016.0, 250919043072.0, 83111149568.0, 20},
        {0, 0, 0, 0},
        // Exact shares are not rounded up.
        {400, 300, 300, 25},
        // Exabytes: no overflow in the hundredfold.
        {9e18, 4.5e18, 4.5e18, 50},
        {1000, kNaN, 10, std::nullopt},
        {-1, 0, 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostMath::DfUsedShare(c.Size, c.Free, c.Avail), c.Used) << c.Size << " " << c.Free << " " << c.Avail;
}

TEST(HostMath, ProcessorShareIsTheCpuMetersOwn) {
    // The CPU meter's cases: a quarter idle 75; an eighth 87.5 -> 88; three
    // eighths 62.5 -> 62 (halves to even).
    EXPECT_EQ(HostMath::BusyShare(1, 4), 75);
    EXPECT_EQ(HostMath::BusyShare(1, 8), 88);
    EXPECT_EQ(HostMath::BusyShare(3, 8), 62);
    EXPECT_EQ(HostMath::BusyShare(0, 8), 100);
    EXPECT_EQ(HostMath::BusyShare(8, 8), 0);
    EXPECT_EQ(HostMath::BusyShare(9, 8), 0);  // beyond the range shows 0
    EXPECT_EQ(HostMath::BusyShare(1, 0), std::nullopt);
}

NodeSample Machine(double idle, double all) {
    NodeSample s;
    s.MemTotal = 8.0 * 1048576;
    s.MemAvailable = 2.0 * 1048576;
    s.SwapTotal = 0;
    s.SwapFree = 0;
    s.CpuIdle = idle;
    s.CpuAll = all;
    s.Root = NodeSample::Space{1000, 877, 877};
    return s;
}

TEST(HostReading, FirstReadingHasNoProcessorFigureAndTheSecondHasIt) {
    HostReading r;
    const HostFigures& first = r.Update(Machine(100, 200), 1.0);
    EXPECT_EQ(Gauge(first, HostGauge::Physical), 75);
    EXPECT_EQ(Gauge(first, HostGauge::PageFile), 0);
    EXPECT_EQ(Gauge(first, HostGauge::Drive), 13);
    EXPECT_EQ(Gauge(first, HostGauge::Cpu), std::nullopt);
    EXPECT_EQ(Gauge(first, HostGauge::Network), std::nullopt);
    EXPECT_EQ(Gauge(first, HostGauge::Temperature), std::nullopt);
    EXPECT_EQ(first.RootTotal, 1000 - 877 + 877);
    // Two processors for one second: 0.5 s idle of 2 s is 75 % busy.
    const HostFigures& second = r.Update(Machine(100.5, 202), 2.0);
    EXPECT_EQ(Gauge(second, HostGauge::Cpu), 75);
    EXPECT_DOUBLE_EQ(second.CpuBusy, 75.0);
}

TEST(HostReading, TheSameReadingAgainKeepsTheFigureAndItsBase) {
    // A Prometheus server scraping every 15 s answers the same counters for
    // every tick between its scrapes.
    HostReading r;
    r.Update(Machine(0, 100), 1);
    r.Update(Machine(1, 102), 2);  // 50 %
    EXPECT_EQ(Gauge(r.Update(Machine(1, 102), 3), HostGauge::Cpu), 50);
    EXPECT_EQ(Gauge(r.Update(Machine(1, 102), 4), HostGauge::Cpu), 50);
    // The next scrape is taken against the last one that moved.
    EXPECT_EQ(Gauge(r.Update(Machine(1.5, 104), 5), HostGauge::Cpu), 75);
}

TEST(HostReading, CountersThatGoBackStartTheRateAgain) {
    HostReading r;
    r.Update(Machine(500, 1000), 1);
    EXPECT_EQ(Gauge(r.Update(Machine(1, 2), 2), HostGauge::Cpu), std::nullopt);  // a restart
    EXPECT_EQ(Gauge(r.Update(Machine(2, 4), 3), HostGauge::Cpu), 50);
    NodeSample none = Machine(0, 0);
    none.CpuIdle.reset();
    EXPECT_EQ(Gauge(r.Update(none, 4), HostGauge::Cpu), std::nullopt);
    r.Reset();
    EXPECT_EQ(Gauge(r.Figures(), HostGauge::Physical), std::nullopt);
}

NodeSample Links(double time, double ethIn, double ethOut, double wlanIn) {
    NodeSample s;
    s.Time = time;
    s.Links.push_back({"eth0", ethIn, ethOut, 125000000.0, 1});  // 1 Gbit/s
    s.Links.push_back({"wlan0", wlanIn, 0, NodeSample::kUnknown, 1});
    s.Links.push_back({"eth1", 1e12, 1e12, 125000000.0, 0});  // down: not counted
    return s;
}

TEST(HostReading, NetworkRatesByTheMachinesClockAgainstTheKnownSpeeds) {
    HostReading r;
    EXPECT_EQ(Gauge(r.Update(Links(100, 0, 0, 0), 1), HostGauge::Network), std::nullopt);
    // 2 s later by the machine's clock (the local one says 9 s): 25 MB in, 25 MB out on eth0.
    const HostFigures& f = r.Update(Links(102, 25e6, 25e6, 4e6), 10);
    EXPECT_DOUBLE_EQ(f.Received, 12.5e6 + 2e6);
    EXPECT_DOUBLE_EQ(f.Sent, 12.5e6);
    EXPECT_DOUBLE_EQ(f.LinkSpeed, 125e6);
    EXPECT_EQ(Gauge(f, HostGauge::Network), 20);  // 25 MB/s of 125 MB/s
    // The same reading again keeps it; without the machine's clock, the local one serves.
    EXPECT_EQ(Gauge(r.Update(Links(102, 25e6, 25e6, 4e6), 11), HostGauge::Network), 20);
    // 250 MB in over the 2 s since the reading at 10: all of the link's speed.
    NodeSample noClock = Links(0, 25e6 + 250e6, 25e6, 4e6);
    noClock.Time.reset();
    EXPECT_EQ(Gauge(r.Update(noClock, 12), HostGauge::Network), 100);
}

TEST(HostReading, NoKnownSpeedGivesRatesButNoShare) {
    HostReading r;
    NodeSample a, b;
    a.Time = 1;
    b.Time = 2;
    a.Links.push_back({"eth0", 0, 0, NodeSample::kUnknown, -1});
    b.Links.push_back({"eth0", 1000, 10, NodeSample::kUnknown, -1});
    r.Update(a, 0);
    const HostFigures& f = r.Update(b, 0);
    EXPECT_EQ(Gauge(f, HostGauge::Network), std::nullopt);
    EXPECT_DOUBLE_EQ(f.Received, 1000);
    EXPECT_TRUE(std::isnan(f.LinkSpeed));
}

TEST(HostReading, TemperatureOfTheHottestSensorAgainstItsLimit) {
    HostReading r;
    NodeSample s;
    s.Sensors.push_back({"acpitz/temp1", 40, NodeSample::kUnknown, NodeSample::kUnknown});
    s.Sensors.push_back({"coretemp/temp1", 63, 105, 100});
    s.Sensors.push_back({"nvme/temp1", kNaN, 80, NodeSample::kUnknown});
    const HostFigures& f = r.Update(s, 0);
    EXPECT_EQ(Gauge(f, HostGauge::Temperature), 60);
    EXPECT_EQ(f.Sensor, "coretemp/temp1");
    s.Sensors = {{"thermal/x86_pkg_temp", 55, NodeSample::kUnknown, NodeSample::kUnknown}};
    EXPECT_EQ(Gauge(r.Update(s, 0), HostGauge::Temperature), 55);  // of 100 °C
    s.Sensors = {{"hot", 130, 120, NodeSample::kUnknown}};
    EXPECT_EQ(Gauge(r.Update(s, 0), HostGauge::Temperature), 100);
}

}  // namespace
