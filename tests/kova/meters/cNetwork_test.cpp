#include "kova/meters/cNetwork.h"

#include <QSignalSpy>
#include <algorithm>
#include <map>
#include <memory>

#include "common/mIniFile.h"
#include "kova/meters/mMeter.h"
#include "platform/linux/LinuxPlatform.h"
#include "tests/kova/meters/MeterTestSupport.h"
#include "tests/support/FixtureMachine.h"
#include "tests/support/StderrCapture.h"

namespace {

constexpr int64_t kSecond = 1'000'000'000;

// The fake platform counting the link reads.
class LinkCounting : public FakePlatform {
public:
    QStringList LinkReads;
    NetworkLink GetNetworkLink(const QString& name) override {
        LinkReads << name;
        return FakePlatform::GetNetworkLink(name);
    }
};

class NetworkTest : public MeterTest {
protected:
    NetworkTest() : previous_(CurrentPlatformOrNull()) {
        SetCurrentPlatform(&platform);
        LayoutMetrics.GaugeFontSize = 9;
        SkinSettings.BackColor = 0;
        platform.NetworkInterfaces = {
            Interface("lo", true, -1, true, true),
            Interface("eth0", false, -1),
            Interface("wlan0", true, -1, false, false, "wlan"),
        };
        // Counters that never move, once the queue of a test is used up.
        platform.NetworkDefault = NetworkSample{true, 0, {}};
        for (const char* name : {"lo", "eth0", "wlan0"})
            platform.NetworkDefault.Interfaces.push_back(NetworkCounters{QString::fromUtf8(name)});
    }
    ~NetworkTest() override { SetCurrentPlatform(previous_); }

    static NetworkInterface Interface(const char* name, bool up, int32_t speed, bool loopback = false,
                                      bool isVirtual = false, const char* type = "", const char* master = "") {
        return NetworkInterface{QString::fromUtf8(name), NetworkLink{true, up, speed}, loopback, isVirtual,
                                QString::fromUtf8(type), QString::fromUtf8(master)};
    }
    // A reading at a time in seconds: each interface with its bytes received and sent.
    struct Count {
        const char* Name;
        uint64_t Received, Sent;
    };
    void Queue(double seconds, std::initializer_list<Count> counts) {
        NetworkSample s{true, static_cast<int64_t>(seconds * kSecond), {}};
        for (const Count& c : counts) {
            NetworkCounters n;
            n.Name = QString::fromUtf8(c.Name);
            n.ReceivedBytes = c.Received;
            n.SentBytes = c.Sent;
            s.Interfaces.push_back(n);
        }
        platform.NetworkSamples.push_back(s);
    }
    void SetLink(const char* name, bool up, int32_t speed) {
        for (NetworkInterface& i : platform.NetworkInterfaces)
            if (i.Name == QLatin1String(name)) i.Link = NetworkLink{true, up, speed};
    }

    // Boxes for every gauge, in order, as the bar hands them out.
    void Wire(cNetwork& meter) {
        for (int32_t i = 0; i < meter.Num(); ++i) {
            auto box = std::make_unique<GaugeBox>();
            box->resize(49, 49);
            boxes[i + 1] = std::move(box);
            meter.SetIndex(i, i + 1);
        }
        meter.SetGaugeLookup([this](int32_t n) -> GaugeBox* { return boxes.count(n) ? boxes[n].get() : nullptr; });
    }
    GaugeBox::Drawing Drawn(int32_t n) const { return boxes.at(n)->LastDrawing().value_or(GaugeBox::Drawing{}); }

    LinkCounting platform;
    Platform* previous_;
    std::map<int32_t, std::unique_ptr<GaugeBox>> boxes;
};

QStringList Names(const cNetwork& meter) {
    QStringList names;
    for (int32_t i = 0; i < meter.Num(); ++i) names << meter.InterfaceName(i);
    return names;
}

TEST_F(NetworkTest, AGaugeForEachInterfaceThatIsUpAndCountsItsOwnTraffic) {
    platform.NetworkInterfaces = {
        Interface("lo", true, -1, true, true),
        Interface("eth0", false, -1),
        Interface("eth1", true, 1000, false, false, "", "bond0"),
        Interface("wlan0", true, -1, false, false, "wlan"),
        Interface("bond0", true, 1000, false, true, "bond"),
        Interface("docker0", true, 10000, false, true, "bridge"),
        Interface("vethd3adb33", true, 10000, false, true, "", "docker0"),
        Interface("wg0", true, -1, false, true, "wireguard"),
    };
    cNetwork network;
    EXPECT_EQ(network.Name(), QStringLiteral("ネットワーク"));
    EXPECT_EQ(Names(network), (QStringList{"wlan0", "bond0"}));
    for (int32_t i = 0; i < network.Num(); ++i) {
        EXPECT_EQ(network.Title(i), network.InterfaceName(i));
        EXPECT_EQ(network.GraphColor(i), 65280);
        EXPECT_EQ(network.GaugeDirection(i), cNetwork::Both);
        EXPECT_EQ(network.Maximum(i), 100);
        EXPECT_TRUE(network.Enabled(i));
    }
    EXPECT_EQ(network.StatusByte(), 1);
    EXPECT_FALSE(network.Bits());
}

// Started before its network: every interface that could be shown is, and
// shows no figure while its link is down.
TEST_F(NetworkTest, WithNoInterfaceUpEveryOneThatCouldBeHasAGauge) {
    SetLink("wlan0", false, -1);
    cNetwork network;
    EXPECT_EQ(Names(network), (QStringList{"eth0", "wlan0"}));
}

TEST_F(NetworkTest, TheFileDecidesFirstAndInterfacesNotHereGetNoGauge) {
    Write(QStringLiteral("Network.ini"),
          QStringLiteral("[usb0]\nTitle=USB\n[Main]\nInterval=2000\n[eth0]\nEnabled=False\nDirection=2\nMaximum=54\n"
                         "[wwan0]\nEnabled=False\n[Status]\nByte=3\nBits=True\n"));
    StderrCapture err;
    {
        cNetwork network;
        // eth0 from the file, then the interface up that the file lacks.
        EXPECT_EQ(Names(network), (QStringList{"eth0", "wlan0"}));
        EXPECT_FALSE(network.Enabled(0));
        EXPECT_EQ(network.GaugeDirection(0), cNetwork::Send);
        EXPECT_EQ(network.Maximum(0), 54);
        EXPECT_EQ(network.Interval(), 2000);
        EXPECT_EQ(network.StatusByte(), 3);
        EXPECT_TRUE(network.Bits());
    }
    const QString lines = QString::fromStdString(err.Lines());
    // One line for the interface that should have had a gauge; none for one switched off.
    EXPECT_EQ(lines.count(QLatin1Char('\n')), 1) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("usb0"))) << lines.toStdString();
    // Its settings stay as they were; the new interface's are added.
    const QStringList saved = Lines(QStringLiteral("Network.ini"));
    EXPECT_EQ(saved.mid(0, 2), (QStringList{"[usb0]", "Title=USB"}));
    EXPECT_TRUE(saved.contains(QStringLiteral("[wlan0]")));
    EXPECT_TRUE(saved.contains(QStringLiteral("Bits=True")));
}

TEST_F(NetworkTest, SavesEveryKeyOfItsInterfaces) {
    {
        cNetwork network;
        ASSERT_EQ(network.Num(), 1);
        network.SetGaugeDirection(0, cNetwork::Receive);
        network.SetGaugeDirection(0, 3);  // ignored
        network.SetMaximum(0, 300);
        network.SetMaximum(0, 0);  // ignored
        network.SetStatusByte(2);
        network.SetStatusByte(4);  // ignored
        network.SetBits(true);
    }
    EXPECT_EQ(
        Lines(QStringLiteral("Network.ini")),
        (QStringList{"[wlan0]", "Enabled=True", "GraphColor=65280", "ForeColor=12648430", "Title=wlan0", "Direction=1",
                     "Maximum=300", "[Main]", "Graph=0", "Interval=1000", "[Status]", "Byte=2", "Bits=True"}));
    cNetwork again;
    EXPECT_EQ(again.GaugeDirection(0), cNetwork::Receive);
    EXPECT_EQ(again.Maximum(0), 300);
}

// wlan0 receives 250 000 and sends 62 500 bytes in the second after the
// meter was made, so the first tick shows them: 2 and 0.5 Mbit/s.
struct RateCase {
    const char* Name;
    int32_t Speed;  // Mbit/s of the link; -1 unknown
    int32_t Direction;
    int32_t Maximum;
    bool Bits;
    int32_t Share;
    const char* Text;
};

class NetworkRates : public NetworkTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(NetworkRates, TheFirstTickShowsTheRateSinceTheMeterWasMade) {
    const RateCase& c = GetParam();
    SetLink("wlan0", true, c.Speed);
    Queue(10, {{"lo", 0, 0}, {"wlan0", 1000, 500}});
    Queue(11, {{"lo", 0, 0}, {"wlan0", 251000, 63000}});
    cNetwork network;
    network.SetGaugeDirection(0, c.Direction);
    network.SetMaximum(0, c.Maximum);
    network.SetBits(c.Bits);
    Wire(network);
    network.Tick();
    EXPECT_EQ(Drawn(1).Used, c.Share);
    EXPECT_EQ(Drawn(1).Text, QString::fromUtf8(c.Text));
    EXPECT_EQ(Drawn(1).GraphColor, 65280);
}

INSTANTIATE_TEST_SUITE_P(Cases, NetworkRates,
                         ::testing::Values(
                             // 2.5 Mbit/s of a maximum of 100: 2.5 % rounds to the even 2.
                             RateCase{"BothOfTheMaximum", -1, cNetwork::Both, 100, false, 2, "305K"},
                             RateCase{"BothOfTheLinkSpeed", 10, cNetwork::Both, 100, false, 25, "305K"},
                             RateCase{"ReceiveOfTheLinkSpeed", 10, cNetwork::Receive, 100, false, 20, "244K"},
                             RateCase{"SendOfTheLinkSpeed", 10, cNetwork::Send, 100, false, 5, "61K"},
                             RateCase{"BeyondTheMaximum", -1, cNetwork::Both, 2, false, 100, "305K"},
                             RateCase{"InBits", 10, cNetwork::Both, 100, true, 25, "2.5M"},
                             RateCase{"SendInBits", 1000, cNetwork::Send, 100, true, 0, "500K"}),
                         [](const ::testing::TestParamInfo<RateCase>& info) { return std::string(info.param.Name); });

TEST_F(NetworkTest, TheTooltipGivesEachWayInTheUnitChosen) {
    SetLink("wlan0", true, 10);
    Queue(0, {{"wlan0", 0, 0}});
    Queue(2, {{"wlan0", 2048000, 1024}});
    Queue(4, {{"wlan0", 4096000, 2048}});
    cNetwork network;
    Wire(network);
    EXPECT_EQ(network.Tip(0), QString());  // nothing drawn yet
    network.Tick();
    EXPECT_EQ(network.Tip(0), QStringLiteral("wlan0（受信＋送信）\n受信：1,000.00 KB/s\n送信：0.50 KB/s\n"
                                             "リンク速度：10 Mbit/s（82%）"));
    network.SetGaugeDirection(0, cNetwork::Receive);
    network.SetBits(true);
    network.SetStatusByte(2);
    SetLink("wlan0", true, -1);  // read again after five seconds only
    network.Tick();
    EXPECT_EQ(network.Tip(0), QStringLiteral("wlan0（受信）\n受信：8.19 Mbit/s\n送信：0.00 Mbit/s\n"
                                             "リンク速度：10 Mbit/s（82%）"));
}

TEST_F(NetworkTest, ACounterThatGoesBackKeepsTheRateBefore) {
    Queue(0, {{"wlan0", 1000, 0}});
    Queue(1, {{"wlan0", 1000 + 102400, 0}});
    Queue(2, {{"wlan0", 50, 0}});  // the driver started counting again
    Queue(3, {{"wlan0", 50 + 2048, 0}});
    cNetwork network;
    Wire(network);
    const QStringList texts = {"100K", "100K", "2.0K"};
    for (const QString& text : texts) {
        network.Tick();
        EXPECT_EQ(Drawn(1).Text, text);
    }
}

// A clock that did not move gives no rate for the span: the one before stays.
TEST_F(NetworkTest, TwoReadingsAtOneMomentKeepTheRateBefore) {
    Queue(0, {{"wlan0", 0, 0}});
    Queue(1, {{"wlan0", 2048, 0}});
    Queue(1, {{"wlan0", 4096, 0}});
    cNetwork network;
    Wire(network);
    network.Tick();
    network.Tick();
    EXPECT_EQ(Drawn(1).Text, QStringLiteral("2.0K"));
}

TEST_F(NetworkTest, AnInterfaceThatGoesShowsNoFigureUntilItIsBackAndSaysSoOnce) {
    Queue(0, {{"wlan0", 0, 0}});
    Queue(1, {{"wlan0", 10240, 0}});
    Queue(2, {{"lo", 0, 0}});
    Queue(3, {{"lo", 0, 0}});
    Queue(4, {{"wlan0", 0, 0}});  // back, counting from nothing
    Queue(5, {{"wlan0", 4096, 0}});
    cNetwork network;
    Wire(network);
    StderrCapture err;
    network.Tick();
    EXPECT_EQ(Drawn(1).Text, QStringLiteral("10K"));
    for (int tick = 0; tick < 2; ++tick) {
        network.Tick();
        EXPECT_EQ(Drawn(1).GraphColor, kNoFigureColor);
        EXPECT_EQ(Drawn(1).Text, NoFigureText());
        EXPECT_EQ(network.Tip(0), QStringLiteral("wlan0（受信＋送信）\n見つかりません"));
    }
    // Back: no rate before its second reading.
    network.Tick();
    EXPECT_EQ(Drawn(1).GraphColor, 65280);
    EXPECT_EQ(Drawn(1).Text, QStringLiteral("0"));
    network.Tick();
    EXPECT_EQ(Drawn(1).Text, QStringLiteral("4.0K"));
    const std::string lines = err.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_NE(lines.find("interface wlan0: gone"), std::string::npos) << lines;
}

TEST_F(NetworkTest, CountersThatCannotBeReadShowNoFigureAndSaySoOnce) {
    Queue(0, {{"wlan0", 0, 0}});
    platform.NetworkSamples.push_back(NetworkSample{});
    platform.NetworkSamples.push_back(NetworkSample{});
    Queue(3, {{"wlan0", 0, 0}});
    cNetwork network;
    Wire(network);
    StderrCapture err;
    for (int tick = 0; tick < 2; ++tick) {
        network.Tick();
        EXPECT_EQ(Drawn(1).Text, NoFigureText());
        EXPECT_EQ(network.Tip(0), QStringLiteral("wlan0（受信＋送信）\n取得できませんでした"));
    }
    network.Tick();
    EXPECT_EQ(Drawn(1).Text, QStringLiteral("0"));
    const std::string lines = err.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
}

// The link's state and speed are asked for every five seconds, and at once
// when a link seen down has traffic: a link that goes down shows so.
TEST_F(NetworkTest, TheLinkIsReadEveryFiveSecondsOrWhenADownLinkHasTraffic) {
    for (int s = 0; s <= 12; ++s) Queue(s, {{"wlan0", 0, 0}});
    cNetwork network;
    Wire(network);
    ASSERT_EQ(platform.LinkReads, QStringList{"wlan0"});  // the reading of its making
    SetLink("wlan0", false, -1);
    for (int s = 1; s <= 10; ++s) {
        network.Tick();
        EXPECT_EQ(Drawn(1).Text, s < 5 ? QStringLiteral("0") : NoFigureText()) << s;
    }
    EXPECT_EQ(platform.LinkReads.size(), 3);  // at 0, 5 and 10 s
    EXPECT_EQ(network.Tip(0), QStringLiteral("wlan0（受信＋送信）\n接続されていません"));
    SetLink("wlan0", true, -1);
    platform.NetworkSamples.clear();
    Queue(11, {{"wlan0", 1024, 0}});
    network.Tick();
    EXPECT_EQ(platform.LinkReads.size(), 4);
    EXPECT_EQ(Drawn(1).Text, QStringLiteral("1.0K"));
}

TEST_F(NetworkTest, AGaugeAddedForTheDialogIsFollowedAndSaved) {
    Queue(0, {{"eth0", 0, 0}, {"wlan0", 0, 0}});
    Queue(1, {{"eth0", 3072, 0}, {"wlan0", 0, 0}});
    {
        cNetwork network;
        ASSERT_EQ(Names(network), QStringList{"wlan0"});
        EXPECT_EQ(network.AddGauge(QStringLiteral("wlan0")), 0);
        EXPECT_EQ(network.FigureOf(QStringLiteral("eth0")).Present, true);
        network.Refresh();
        const cNetwork::Figure eth0 = network.FigureOf(QStringLiteral("eth0"));
        EXPECT_DOUBLE_EQ(eth0.ReceiveRate, 3072.0);
        EXPECT_FALSE(eth0.Up);
        EXPECT_EQ(network.AddGauge(QStringLiteral("eth0")), 1);
        network.SetEnabled(1, false);
    }
    EXPECT_EQ(ReadIniString("eth0", "Enabled", "", folder.File("Network.ini")), QStringLiteral("False"));
    cNetwork again;
    EXPECT_EQ(Names(again), (QStringList{"wlan0", "eth0"}));
}

// An interface that comes gets a gauge where the meter would show it: once
// its link is up, or at once where the file shows it (with the settings of
// its section). Interfaces there from the start, and those never shown by
// default, get none.
TEST_F(NetworkTest, AnInterfaceThatComesGetsAGaugeWhereItWouldHaveOne) {
    Write(QStringLiteral("Network.ini"), QStringLiteral("[wwan0]\nEnabled=True\nTitle=LTE\nDirection=1\n"));
    cNetwork network;
    Wire(network);
    QSignalSpy announced(&network, &Meter::gaugesChanged);
    const auto tickWith = [&](std::initializer_list<NetworkInterface> more) {
        NetworkSample s = platform.NetworkDefault;
        for (const NetworkInterface& i : more) {
            if (std::none_of(platform.NetworkInterfaces.begin(), platform.NetworkInterfaces.end(),
                             [&](const NetworkInterface& known) { return known.Name == i.Name; }))
                platform.NetworkInterfaces.push_back(i);
            s.Interfaces.push_back(NetworkCounters{i.Name});
        }
        platform.NetworkDefault = s;
        network.Tick();
    };
    // eth0 comes up: it was there from the start.
    SetLink("eth0", true, 1000);
    tickWith({});
    // A container's veth and a USB adapter whose link is not up yet.
    tickWith({Interface("veth1c2d", true, 10000, false, false, "", "docker0"), Interface("usb0", false, -1)});
    tickWith({});
    EXPECT_EQ(announced.count(), 0);
    EXPECT_EQ(Names(network), QStringList{"wlan0"});
    SetLink("usb0", true, 100);
    tickWith({});
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(Names(network), (QStringList{"wlan0", "usb0"}));
    EXPECT_EQ(network.Title(1), QStringLiteral("usb0"));
    EXPECT_TRUE(network.Enabled(1));
    tickWith({});
    EXPECT_EQ(announced.count(), 1) << "once";
    EXPECT_EQ(network.Num(), 2);

    cNetwork again;
    QSignalSpy shown(&again, &Meter::gaugesChanged);
    // The modem the file shows comes with its link down: at once.
    platform.NetworkDefault = NetworkSample{true, 0, {NetworkCounters{"wlan0"}, NetworkCounters{"wwan0"}}};
    platform.NetworkInterfaces.push_back(Interface("wwan0", false, -1, false, false, "wwan"));
    again.Tick();
    EXPECT_EQ(shown.count(), 1);
    // eth0 and usb0 are up by now: they have gauges from the start.
    ASSERT_EQ(Names(again), (QStringList{"eth0", "wlan0", "usb0", "wwan0"}));
    EXPECT_EQ(again.Title(3), QStringLiteral("LTE"));
    EXPECT_EQ(again.GaugeDirection(3), cNetwork::Receive);
}

// The real platform over the fixture machines: which interfaces have gauges,
// what the links tell, and rates from the counters as they change.
TEST_F(NetworkTest, OnTheFixtureMachines) {
    FixtureMachineCopy laptop(QStringLiteral("laptop"));
    ASSERT_TRUE(laptop.IsValid());
    LinuxPlatform machine(laptop.Path());
    SetCurrentPlatform(&machine);
    cNetwork network;
    ASSERT_EQ(Names(network), QStringList{"wlan0"});
    Wire(network);
    QByteArray dev = laptop.Read(QStringLiteral("proc/net/dev"));
    dev.replace("1843926337", "1853926337");  // ten million bytes more received
    laptop.Write(QStringLiteral("proc/net/dev"), dev);
    network.Tick();
    EXPECT_EQ(Drawn(1).GraphColor, 65280);
    EXPECT_NE(Drawn(1).Text, QStringLiteral("0"));
    EXPECT_TRUE(network.Tip(0).contains(QStringLiteral("上限：100 Mbit/s"))) << network.Tip(0).toStdString();
    // wlan0 goes: its line leaves /proc/net/dev.
    QByteArray without;
    for (const QByteArray& line : dev.split('\n'))
        if (!line.contains("wlan0:")) without += line + '\n';
    laptop.Write(QStringLiteral("proc/net/dev"), without);
    StderrCapture err;
    network.Tick();
    EXPECT_EQ(Drawn(1).Text, NoFigureText());
    EXPECT_NE(err.Lines().find("interface wlan0: gone"), std::string::npos);

    LinuxPlatform server(FixtureMachinePath(QStringLiteral("server")));
    SetCurrentPlatform(&server);
    cNetwork bonded;
    ASSERT_EQ(Names(bonded), QStringList{"bond0"});
    boxes.clear();
    Wire(bonded);
    bonded.Tick();
    // The bond's speed is its members' together.
    EXPECT_TRUE(bonded.Tip(0).contains(QStringLiteral("リンク速度：20,000 Mbit/s"))) << bonded.Tip(0).toStdString();
    SetCurrentPlatform(&platform);
}

}  // namespace
