// The metrics the figures use, gathered from an answer: each series once,
// the root file system from one device, no loopback, the processor's modes
// summed as the local meter sums idle and iowait.
#include "kova/hosts/NodeSample.h"

#include <gtest/gtest.h>

#include <QFile>

#include "kova/hosts/Exposition.h"

namespace {

NodeSample FromText(QByteArrayView text) {
    NodeSampleBuilder builder;
    const auto error = Exposition::Parse(text, [&](const Exposition::Sample& s) {
        builder.Add(
            s.Name, [&s](QByteArrayView l) { return s.LabelValue(l); }, s.Value);
    });
    EXPECT_FALSE(error) << (error ? error->What.toStdString() : std::string());
    return builder.Take();
}

TEST(NodeSample, FromARealNodeExporterAnswer) {
    QFile f(QStringLiteral(KOVA_HOSTS_FIXTURES "/node_exporter.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const NodeSample s = FromText(f.readAll());
    EXPECT_EQ(s.MemTotal, 25275899904.0);
    EXPECT_TRUE(s.MemAvailable && *s.MemAvailable > 0);
    EXPECT_EQ(s.SwapTotal, 0.0);
    ASSERT_TRUE(s.Root);
    EXPECT_GT(s.Root->Size, s.Root->Free);
    ASSERT_TRUE(s.CpuIdle && s.CpuAll);
    EXPECT_LT(*s.CpuIdle, *s.CpuAll);
    EXPECT_TRUE(s.Time);
    // eth0, ifb0, ifb1; lo is left out. eth0's speed is the kernel's -1: unknown.
    ASSERT_EQ(s.Links.size(), 3u);
    EXPECT_EQ(s.Links[0].Device, "eth0");
    EXPECT_EQ(s.Links[0].Up, 1);
    EXPECT_TRUE(std::isnan(s.Links[0].Speed));
    EXPECT_TRUE(s.Sensors.empty());
}

TEST(NodeSample, ProcessorModesAreSummedOnceEach) {
    const NodeSample s = FromText(
        "node_cpu_seconds_total{cpu=\"0\",mode=\"idle\"} 10\n"
        "node_cpu_seconds_total{cpu=\"0\",mode=\"iowait\"} 1\n"
        "node_cpu_seconds_total{cpu=\"0\",mode=\"user\"} 5\n"
        "node_cpu_seconds_total{cpu=\"1\",mode=\"idle\"} 20\n"
        "node_cpu_seconds_total{cpu=\"1\",mode=\"steal\"} 2\n"
        "node_cpu_seconds_total{cpu=\"1\",mode=\"future\"} 3\n"
        // Repeats of a series do not count twice, not even for an unknown mode.
        "node_cpu_seconds_total{cpu=\"1\",mode=\"idle\"} 999\n"
        "node_cpu_seconds_total{cpu=\"1\",mode=\"future\"} 999\n"
        "node_cpu_seconds_total{cpu=\"x\",mode=\"idle\"} 4\n");
    EXPECT_EQ(s.CpuIdle, 10.0 + 1 + 20 + 4);
    EXPECT_EQ(s.CpuAll, 10.0 + 1 + 5 + 20 + 2 + 3 + 4);
}

TEST(NodeSample, RootFileSystemIsTheFirstWholeDeviceOnSlash) {
    const NodeSample s = FromText(
        "node_filesystem_size_bytes{device=\"rootfs\",mountpoint=\"/\"} 1\n"
        "node_filesystem_size_bytes{device=\"/dev/sda1\",mountpoint=\"/\"} 1000\n"
        "node_filesystem_size_bytes{device=\"/dev/sda2\",mountpoint=\"/home\"} 5\n"
        "node_filesystem_free_bytes{device=\"/dev/sda1\",mountpoint=\"/\"} 600\n"
        "node_filesystem_free_bytes{device=\"/dev/sda1\",mountpoint=\"/\"} 1\n"
        "node_filesystem_avail_bytes{device=\"/dev/sda1\",mountpoint=\"/\"} 550\n"
        "node_filesystem_avail_bytes{device=\"rootfs\",mountpoint=\"/\"} 1\n");
    ASSERT_TRUE(s.Root);
    EXPECT_EQ(s.Root->Size, 1000);
    EXPECT_EQ(s.Root->Free, 600);
    EXPECT_EQ(s.Root->Avail, 550);
    EXPECT_FALSE(FromText("node_filesystem_size_bytes{mountpoint=\"/\"} 1000\n").Root);
}

TEST(NodeSample, LinksSensorsAndWhatIsNotUsed) {
    NodeSampleBuilder empty;
    empty.Add(
        "go_goroutines", [](QByteArrayView) { return QByteArrayView(); }, 7);
    EXPECT_TRUE(empty.Empty());
    EXPECT_FALSE(NodeSampleBuilder::Uses("node_memory_MemTotal"));  // the names before 0.16 are not read
    const NodeSample s = FromText(
        "node_network_receive_bytes_total{device=\"lo\"} 1e9\n"
        "node_network_receive_bytes_total{device=\"eth0\"} 100\n"
        "node_network_transmit_bytes_total{device=\"eth0\"} 50\n"
        "node_network_speed_bytes{device=\"eth0\"} 1.25e+08\n"
        "node_network_up{device=\"eth0\"} 1\n"
        "node_network_up{device=\"wlan0\"} 0\n"
        "node_hwmon_temp_celsius{chip=\"platform_coretemp_0\",sensor=\"temp1\"} 48\n"
        "node_hwmon_temp_crit_celsius{chip=\"platform_coretemp_0\",sensor=\"temp1\"} 100\n"
        "node_thermal_zone_temp{type=\"acpitz\",zone=\"0\"} 30\n");
    ASSERT_EQ(s.Links.size(), 2u);
    EXPECT_EQ(s.Links[0].Received, 100);
    EXPECT_EQ(s.Links[0].Sent, 50);
    EXPECT_EQ(s.Links[0].Speed, 125e6);
    EXPECT_EQ(s.Links[1].Device, "wlan0");
    EXPECT_EQ(s.Links[1].Up, 0);
    ASSERT_EQ(s.Sensors.size(), 2u);
    EXPECT_EQ(s.Sensors[0].Name, "platform_coretemp_0/temp1");
    EXPECT_EQ(s.Sensors[0].Critical, 100);
    EXPECT_EQ(s.Sensors[1].Name, "thermal/acpitz");
}

}  // namespace
