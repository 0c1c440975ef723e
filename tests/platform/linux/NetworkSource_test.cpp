/*
 * Tests the /proc/net/dev parser, the counter and link helpers, and NetworkSource, which reads
 * interfaces, counters and link state from the machine root directory given to its constructor.
 * FixtureMachinePath points at prepared trees; FixtureMachineCopy gives a writable copy, so a test
 * can add, change or remove proc and sys files between calls on one NetworkSource and check that
 * Sample, Interfaces and Link follow. ParseNetDev fills a caller's vector of NetDevLine, each a
 * name plus sixteen 64-bit counters.
 */
#include "platform/linux/NetworkSource.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "tests/platform/QtPrinters.h"
#include "tests/support/FixtureMachine.h"

namespace {

// The kernel's two heading lines; neither holds a colon, and the parser yields no entry for them.
const QByteArray kHeading =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls "
    "carrier compressed\n";

QStringList Names(const std::vector<NetDevLine>& lines) {
    QStringList names;
    // Name holds raw bytes, read here as UTF-8.
    for (const NetDevLine& l : lines) names << QString::fromUtf8(l.Name);
    return names;
}

TEST(NetDev, NamesAndCountersOfEveryInterface) {
    const QByteArray text =
        kHeading +
        "    lo:  322365     322    0    0    0     0          0         0   322365     322    0    0"
        "    0     0       0          0\n"
        "  eth0: 205717461    6773    1    2    3     4          5         6   341322    4008    7"
        "    8    9    10       11          12\n";
    std::vector<NetDevLine> lines;
    ParseNetDev(text, lines);
    ASSERT_EQ(Names(lines), QStringList({"lo", "eth0"}));
    // Counters keep the file's order: eight receive fields, then eight transmit fields.
    const uint64_t eth0[16] = {205717461, 6773, 1, 2, 3, 4, 5, 6, 341322, 4008, 7, 8, 9, 10, 11, 12};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(lines[1].Fields[i], eth0[i]) << "field " << i;
}

TEST(NetDev, OddLines) {
    // Exactly the sixteen counters a line needs; the case with fifteen is dropped.
    const QByteArray numbers = " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16";
    struct Case {
        const char* name;
        QByteArray text;
        QStringList names;
    } cases[] = {
        {"heading only", kHeading, {}},
        {"empty", "", {}},
        // The last colon ends the name: numbers never hold one.
        {"a colon in the name", "eth0:1:" + numbers + "\n", {"eth0:1"}},
        {"a long name against its colon", "verylongname012:" + numbers + "\n", {"verylongname012"}},
        {"unusual characters",
         "br-5f2c1a9e7d3b:" + numbers + "\nwg.vpn@home:" + numbers + "\n\xc3\xbcnic:" + numbers,
         {"br-5f2c1a9e7d3b", "wg.vpn@home", QString::fromUtf8("\xc3\xbcnic")}},
        {"too few counters", "eth0: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\nlo:" + numbers + "\n", {"lo"}},
        {"a counter that is no number", "eth0: 1 2 3 x 5 6 7 8 9 10 11 12 13 14 15 16\n", {}},
        {"a negative counter", "eth0: 1 2 3 -4 5 6 7 8 9 10 11 12 13 14 15 16\n", {}},
        {"no name", ":" + numbers + "\n", {}},
        {"CRLF and tabs", "\teth0:\t1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\r\n", {"eth0"}},
        {"no line end", "eth0:" + numbers, {"eth0"}},
        {"more counters than known", "eth0:" + numbers + " 17 18\n", {"eth0"}},
    };
    // One vector serves every case, yet each case sees only its own names, so ParseNetDev replaces
    // the contents instead of appending. A line with a short, non-numeric or negative counter or
    // an empty name is dropped without losing its neighbours; tabs, CR, a missing final newline
    // and counters past sixteen are tolerated.
    std::vector<NetDevLine> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParseNetDev(c.text, lines);
        EXPECT_EQ(Names(lines), c.names);
    }
}

TEST(NetDev, CountersAreSixtyFourBits) {
    std::vector<NetDevLine> lines;
    // 18446744073709551615 is UINT64_MAX itself, 4294967296 is one past 32 bits, and the ninth
    // value has 23 digits.
    ParseNetDev("eth0: 18446744073709551615 4294967296 0 0 0 0 0 0 99999999999999999999999 1 0 0 0 0 0 0\n", lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Fields[0], UINT64_MAX);
    EXPECT_EQ(lines[0].Fields[1], 4294967296u);
    EXPECT_EQ(lines[0].Fields[8], UINT64_MAX);  // beyond 64 bits: saturated, never wrapped
}

TEST(NetDev, CounterGrowthRefusesCountersThatWentBack) {
    EXPECT_EQ(CounterGrowth(100, 250), 150u);
    EXPECT_EQ(CounterGrowth(5, 5), 0u);
    // Growth is the later reading minus the earlier; equal readings give 0, and values at the top
    // of the range still subtract correctly.
    EXPECT_EQ(CounterGrowth(UINT64_MAX - 1, UINT64_MAX), 1u);
    // An interface made anew (or a 32-bit counter that wrapped) starts again:
    // no rate for that span rather than a huge one.
    EXPECT_EQ(CounterGrowth(4294967200u, 100), std::nullopt);
}

TEST(NetDev, LinkStateAndSpeed) {
    // Input keeps the sysfs trailing newline; only "up" and "unknown" count as up, and an empty
    // file is refused like the other states.
    EXPECT_TRUE(OperstateIsUp("up\n"));
    EXPECT_TRUE(OperstateIsUp("unknown\n"));  // loopback, tunnels
    for (const char* s : {"down\n", "dormant\n", "lowerlayerdown\n", "notpresent\n", "testing\n", ""})
        EXPECT_FALSE(OperstateIsUp(s)) << s;
    EXPECT_EQ(ParseLinkSpeed("1000\n"), 1000);
    EXPECT_EQ(ParseLinkSpeed("400000\n"), 400000);
    // Anything that is not a positive number, and 4294967295 too, reads as -1, the value Link
    // reports when there is no speed.
    for (const char* s : {"-1\n", "", "0\n", "4294967295\n", "fast\n"}) EXPECT_EQ(ParseLinkSpeed(s), -1) << s;
}

QStringList Summary(const std::vector<NetworkInterface>& all) {
    QStringList out;
    for (const NetworkInterface& i : all) {
        // One line per interface: name, up or down, speed only when positive, then loopback,
        // virtual, type and master when set, e.g. "eth0 up 10000M in bond0".
        QString s = i.Name + (i.Link.Up ? " up" : " down");
        if (i.Link.SpeedMbps > 0) s += QStringLiteral(" %1M").arg(i.Link.SpeedMbps);
        if (i.Loopback) s += " loopback";
        if (i.Virtual) s += " virtual";
        if (!i.Type.isEmpty()) s += " " + i.Type;
        if (!i.Master.isEmpty()) s += " in " + i.Master;
        out << s;
    }
    return out;
}

TEST(NetworkSource, Laptop) {
    NetworkSource source(FixtureMachinePath("laptop"));
    // The laptop fixture lists lo, eth0 and wlan0 in that order; only wlan0 has a type.
    EXPECT_EQ(Summary(source.Interfaces()), QStringList({"lo up loopback virtual", "eth0 down", "wlan0 up wlan"}));
    const NetworkSample s = source.Sample();
    ASSERT_TRUE(s.Ok);
    EXPECT_GT(s.Time, 0);
    // Find takes a UTF-16 name and returns a pointer into the sample, or nullptr when absent, as
    // wlan1 shows.
    const NetworkCounters* wlan = s.Find(u"wlan0");
    ASSERT_TRUE(wlan);
    EXPECT_EQ(wlan->ReceivedBytes, 1843926337u);
    EXPECT_EQ(wlan->ReceivedPackets, 1498203u);
    EXPECT_EQ(wlan->ReceiveDrops, 112u);
    EXPECT_EQ(wlan->SentBytes, 98211446u);
    EXPECT_EQ(wlan->SentPackets, 402117u);
    EXPECT_EQ(s.Find(u"wlan1"), nullptr);
    // Wireless has no fixed speed; a link that is down has none either.
    const NetworkLink w = source.Link("wlan0");
    EXPECT_TRUE(w.Ok);
    EXPECT_TRUE(w.Up);
    EXPECT_EQ(w.SpeedMbps, -1);
    EXPECT_FALSE(source.Link("eth0").Up);
    // A name the machine does not have reports Ok false, unlike eth0, which exists and is only
    // down.
    EXPECT_FALSE(source.Link("eth9").Ok);
}

TEST(NetworkSource, ServerBondsBridgesAndVirtualInterfaces) {
    NetworkSource source(FixtureMachinePath("server"));
    // Bond members and the veth name their master; bond0, docker0, the veth and the br- bridge are
    // all virtual.
    EXPECT_EQ(Summary(source.Interfaces()),
              QStringList({"lo up loopback virtual", "eth0 up 10000M in bond0", "eth1 up 10000M in bond0", "eth2 down",
                           "bond0 up 20000M virtual bond", "docker0 up 10000M virtual bridge",
                           "vethd3adb33 up 10000M virtual in docker0", "br-5f2c1a9e7d3b down virtual bridge"}));
    const NetworkSample s = source.Sample();
    // All eight interfaces are sampled, the one that is down included.
    ASSERT_EQ(s.Interfaces.size(), 8u);
    // Counters beyond 32 bits.
    EXPECT_EQ(s.Find(u"bond0")->ReceivedBytes, 1814455177465u);
    EXPECT_EQ(source.Link("bond0").SpeedMbps, 20000);
}

TEST(NetworkSource, NoProcNetDevIsNoSample) {
    FixtureMachineCopy machine("laptop");
    ASSERT_TRUE(machine.IsValid());
    machine.Remove("proc/net/dev");
    NetworkSource source(machine.Path());
    EXPECT_FALSE(source.Sample().Ok);
    EXPECT_TRUE(source.Interfaces().empty());
    // wlan0's sys files are still there, so Link depends on the interface being listed in
    // proc/net/dev.
    EXPECT_FALSE(source.Link("wlan0").Ok);
}

// An interface that comes or goes between two calls: a USB adapter plugged
// in, a VPN brought up and down.
TEST(NetworkSource, InterfacesThatComeAndGo) {
    FixtureMachineCopy machine("laptop");
    ASSERT_TRUE(machine.IsValid());
    NetworkSource source(machine.Path());
    // One source serves every step below and is never recreated, so it must notice interfaces
    // appearing and disappearing by itself.
    ASSERT_EQ(source.Sample().Interfaces.size(), 3u);
    ASSERT_TRUE(source.Link("wlan0").Up);

    const QByteArray netDev = machine.Read("proc/net/dev");
    const QByteArray usb =
        "enx00e04c680001:   90000      70    0    0    0     0          0         0    12000      40"
        "    0    0    0     0       0          0\n";
    // The adapter is added the way sysfs shows one: its files under the device path, a class/net
    // symlink to them, then its line in proc/net/dev.
    machine.Write("sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/net/enx00e04c680001/operstate", "up\n");
    machine.Write("sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/net/enx00e04c680001/speed", "1000\n");
    machine.Write("sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/net/enx00e04c680001/type", "1\n");
    machine.Link("../../devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/net/enx00e04c680001",
                 "sys/class/net/enx00e04c680001");
    machine.Write("proc/net/dev", netDev + usb);
    NetworkSample s = source.Sample();
    ASSERT_EQ(s.Interfaces.size(), 4u);
    ASSERT_TRUE(s.Find(u"enx00e04c680001"));
    EXPECT_EQ(s.Find(u"enx00e04c680001")->ReceivedBytes, 90000u);
    EXPECT_EQ(source.Link("enx00e04c680001").SpeedMbps, 1000);
    const QString adapter = "sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/net/enx00e04c680001";
    EXPECT_GT(machine.DescriptorsOpenUnder(adapter), 0);  // its link is read through kept files

    // Unplugged: it is absent at once, and the others keep their figures.
    machine.Remove("sys/class/net/enx00e04c680001");
    machine.Write("proc/net/dev", netDev);
    s = source.Sample();
    EXPECT_EQ(s.Find(u"enx00e04c680001"), nullptr);
    EXPECT_FALSE(source.Link("enx00e04c680001").Ok);
    // Zero descriptors under the adapter's path shows its kept files are closed once it is gone.
    EXPECT_EQ(machine.DescriptorsOpenUnder(adapter), 0);
    EXPECT_EQ(s.Find(u"wlan0")->ReceivedBytes, 1843926337u);
    EXPECT_TRUE(source.Link("wlan0").Up);

    // wlan0 itself goes (rfkill, a driver reloaded) while eth0 stays.
    QByteArray withoutWlan = netDev;
    // Truncating at " wlan0:" drops wlan0's line and everything after it; the leading space
    // matches that line's indentation.
    withoutWlan.truncate(withoutWlan.indexOf(" wlan0:"));
    machine.Write("proc/net/dev", withoutWlan);
    EXPECT_EQ(source.Sample().Find(u"wlan0"), nullptr);
    EXPECT_FALSE(source.Link("wlan0").Ok);
    // Restoring the file brings wlan0 back with its link up, so an interface that went away is not
    // remembered as failed.
    machine.Write("proc/net/dev", netDev);
    EXPECT_TRUE(source.Sample().Find(u"wlan0"));
    EXPECT_TRUE(source.Link("wlan0").Up);
}

TEST(NetworkSource, SpeedIsReadAgainWhenTheLinkChanges) {
    FixtureMachineCopy machine("server");
    ASSERT_TRUE(machine.IsValid());
    const QString eth2 = "sys/devices/pci0000:00/0000:00:1c.4/0000:03:00.0/net/eth2/";
    NetworkSource source(machine.Path());
    // Sample runs once before any Link call here.
    source.Sample();
    EXPECT_EQ(source.Link("eth2").SpeedMbps, -1);
    // The speed file alone changing is not looked at while the link stays down...
    machine.Write(eth2 + "speed", "100\n");
    EXPECT_EQ(source.Link("eth2").SpeedMbps, -1);
    // ...but a cable plugged in brings the link up at its negotiated speed.
    machine.Write(eth2 + "speed", "2500\n");
    // Both files change before the next Link call; once the link is up the speed is read afresh,
    // giving 2500 rather than the earlier 100.
    machine.Write(eth2 + "operstate", "up\n");
    const NetworkLink up = source.Link("eth2");
    EXPECT_TRUE(up.Up);
    EXPECT_EQ(up.SpeedMbps, 2500);
    machine.Write(eth2 + "operstate", "down\n");
    machine.Write(eth2 + "speed", "");  // a link that is down has no speed to read
    EXPECT_EQ(source.Link("eth2").SpeedMbps, -1);
    EXPECT_FALSE(source.Link("eth2").Up);
}

}  // namespace
