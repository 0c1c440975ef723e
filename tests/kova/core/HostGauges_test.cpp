// Other hosts on the bar, on the fake platform: their groups after the local
// gauges under their titles, grey with "—" while a host does not answer and
// back when it does, the tooltips and warnings of the local gauges, a new
// layout of their part alone when instances appear, nothing at all without
// hosts, and the menu item that opens their dialog in place of the bar.
#include "kova/core/HostGauges.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <functional>

#include "common/mSkinFile.h"
#include "kova/core/BarControl.h"
#include "kova/core/HostGaugeFace.h"
#include "kova/core/MainMenu.h"
#include "kova/core/fMain.h"
#include "kova/core/mKova.h"
#include "kova/dialogs/fHosts.h"
#include "kova/hosts/Exposition.h"
#include "kova/hosts/HostPoller.h"
#include "kova/hosts/NodeSample.h"
#include "kova/meters/MeterKinds.h"
#include "kova/meters/mMeter.h"
#include "platform/fake/FakePlatform.h"
#include "tests/kova/core/ScopedKovaRecords.h"
#include "tests/kova/dialogs/MetricsServer.h"
#include "tests/support/RecordingUi.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempFolder.h"

// Lets googletest print a QString as quoted text in failure messages. The fixture's EXPECT_EQ on
// QString and QStringList values relies on it.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using enum HostGauge;

// Checks the condition before each wait, so a condition that already holds returns true at once.
// Between tries it processes events, so socket replies, timers and deferred work can run. Once
// more than timeoutMs has passed (20 s by default) it returns false, and callers wrap it in
// ASSERT_TRUE.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

// One reading of a machine: 8 GiB of memory, a quarter available; 1 GiB of
// swap, three quarters free; 100 GB on /, 5 GB of it available to the user
// and 10 GB free; one link of 125 MB/s; one sensor at 45 of 100 °C.
QByteArray Reading(double cpuIdle, double cpuAll, double received, double time) {
    // User CPU seconds are cpuAll minus cpuIdle. Two readings give a rate. For example (100,150)
    // then (150,250) is 50 idle seconds out of 100, so 50% busy. Received 0 growing by 10·1048576
    // bytes over time 1000→1010 gives 1 MiB/s.
    return QStringLiteral(
               "node_memory_MemTotal_bytes 8589934592\n"
               "node_memory_MemAvailable_bytes 2147483648\n"
               "node_memory_SwapTotal_bytes 1073741824\n"
               "node_memory_SwapFree_bytes 805306368\n"
               "node_cpu_seconds_total{cpu=\"0\",mode=\"idle\"} %1\n"
               "node_cpu_seconds_total{cpu=\"0\",mode=\"user\"} %2\n"
               "node_filesystem_size_bytes{device=\"/dev/sda1\",fstype=\"ext4\",mountpoint=\"/\"} 1e11\n"
               "node_filesystem_free_bytes{device=\"/dev/sda1\",fstype=\"ext4\",mountpoint=\"/\"} 1e10\n"
               "node_filesystem_avail_bytes{device=\"/dev/sda1\",fstype=\"ext4\",mountpoint=\"/\"} 5e9\n"
               "node_network_receive_bytes_total{device=\"eth0\"} %3\n"
               "node_network_transmit_bytes_total{device=\"eth0\"} 0\n"
               "node_network_up{device=\"eth0\"} 1\n"
               "node_network_speed_bytes{device=\"eth0\"} 125000000\n"
               "node_hwmon_temp_celsius{chip=\"coretemp\",sensor=\"temp1\"} 45\n"
               "node_hwmon_temp_crit_celsius{chip=\"coretemp\",sensor=\"temp1\"} 100\n"
               "node_time_seconds %4\n")
        .arg(cpuIdle)
        .arg(cpuAll - cpuIdle)
        .arg(received)
        .arg(time)
        .toUtf8();
}

// A file that cannot be opened gives an empty body. The poller then sees an empty answer rather
// than the test failing here.
QByteArray Fixture(const char* name) {
    QFile f(QStringLiteral(KOVA_HOSTS_FIXTURES "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A round of a Prometheus server naming two instances, as recorded.
std::vector<QByteArray> ServerRound(const HostPoller& poller) {
    // The "up" answer comes first, then one answer for each gauge the entry enables. files[g] is
    // taken as the answer for gauge number g, so this list must follow the order of the HostGauge
    // values.
    std::vector<QByteArray> round{Fixture("prom_up.json")};
    const char* files[] = {"prom_physical.json", "prom_pagefile.json", "prom_cpu.json",
                           "prom_drive.json",    "prom_network.json",  "prom_temperature.json"};
    for (int g = 0; g < kHostGaugeCount; ++g)
        if (poller.Entry().Gauges[size_t(g)]) round.push_back(Fixture(files[g]));
    return round;
}

// Each test starts the program on a 1024×768 fake screen, then sets the skin and layout records
// back to their defaults. It writes the local meters' files into the temporary home folder.
class HostBarTest : public ::testing::Test {
protected:
    HostBarTest() {
        fake->Screen = PixelRect{0, 0, 1024, 768};
        fake->WorkArea = fake->Screen;
        fake->Version = VersionInfo{6 + LinuxKernelMajorOffset, 1, 0, 2};
        // Startup runs first. The two records are reset after it, so whatever it loaded is
        // replaced by the defaults.
        EXPECT_TRUE(MainStartup());
        SkinSettings = SkinSettingsRecord{};
        LayoutMetrics = LayoutMetricsRecord{};
        // The local meters never tick by themselves here.
        for (const char* file : {"Memory.ini", "CPU.ini"}) home.Write(file, "[Main]\nInterval=600000\n");
        home.Write("Drive.ini", "[/]\n[Main]\nInterval=600000\n");
    }
    // Posted deferred deletes are flushed here, so widgets released by the unload are gone before
    // the next test's fixture starts.
    ~HostBarTest() override {
        UnloadBar();
        DeleteUnloadedBars();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Hosts.ini with the given hosts' sections; none polls on its own after its first round.
    void WriteHosts(const QStringList& sections) {
        // Count is the number of sections, and each section gets a [HostN] header numbered from 1.
        // Each also gets a one-hour Interval ahead of its own lines. For example two sections give
        // Count=2, [Host1] and [Host2].
        QString text = QStringLiteral("[Main]\nCount=%1\n").arg(sections.size());
        for (qsizetype k = 0; k < sections.size(); ++k)
            text += QStringLiteral("[Host%1]\nInterval=3600000\n").arg(k + 1) + sections[k];
        home.Write("Hosts.ini", text.toUtf8());
    }

    // Returns whatever Bar() holds after loading; callers assert it is not null.
    fMain* Load() {
        LoadBar();
        return Bar();
    }

    // The first round of every host has ended (none listens at a closed port).
    static bool FirstRoundsOver(const HostGauges& hosts) {
        // True once no poller is still Waiting. With no pollers it is true at once.
        for (const auto& p : hosts.Watch().Pollers())
            if (p->State().Status == HostStatus::Waiting) return false;
        return true;
    }

    // The boxes of group g in order: "title" or the gauge's title.
    static QStringList BoxesOf(const HostGauges& hosts, size_t g) {
        // The title box has no Gauge, so it is listed as "title". Gauge boxes are listed by the
        // title HostFaces gives them, in the order Boxes() holds them.
        QStringList names;
        for (const HostGauges::Box& b : hosts.Boxes())
            if (b.Group == g) names << (b.Gauge ? HostFaces::Title(*b.Gauge) : QStringLiteral("title"));
        return names;
    }

    // Takes the widget of any box with a gauge to be a GaugeBox. Gives nullptr when group g has no
    // box for that gauge.
    static GaugeBox* GaugeOf(const HostGauges& hosts, size_t g, HostGauge gauge) {
        for (const HostGauges::Box& b : hosts.Boxes())
            if (b.Group == g && b.Gauge == gauge) return static_cast<GaugeBox*>(b.Widget);
        return nullptr;
    }

    // The tooltip a pointer resting on w brings up; empty for none.
    static QString Hover(QWidget* on) {
        // A tooltip left from an earlier call is hidden first, so only one raised by this help
        // event can be read. The event lands at the widget's centre. Text counts only if the
        // widget accepted the event and a tooltip is showing.
        QToolTip::hideText();
        const QPoint at(on->width() / 2, on->height() / 2);
        QHelpEvent help(QEvent::ToolTip, at, on->mapToGlobal(at));
        QApplication::sendEvent(on, &help);
        const QString text = help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return text;
    }

    ScopedFakePlatform fake;
    RecordingUi ui;
    TempFolder home;
    // Captures the hosts' standard error lines, both to keep the output quiet and so a test can
    // count them.
    StderrCapture quiet;  // the hosts' lines on standard error

private:
    ScopedKovaRecords records_;
};

// A loopback address at a port no one listens on, so each poll fails and a host's first round ends
// as soon as the connection is refused.
const QString kClosed = QStringLiteral("http://127.0.0.1:%1").arg(ClosedPort());

// --- nothing without hosts ---------------------------------------------------------

TEST_F(HostBarTest, WithoutHostsNothingOfThemIsMade) {
    // The cases share one home folder, and the first writes no file. It must stay first, because a
    // later case's Hosts.ini would remain in the folder.
    const struct {
        const char* label;
        const char* hostsIni;  // nullptr: no file
    } cases[] = {{"no Hosts.ini", nullptr},
                 {"a count of 0", "[Main]\nCount=0\n[Host1]\nURL=http://web1:9100/metrics\n"},
                 {"no count", "[Host1]\nURL=http://web1:9100/metrics\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.hostsIni) home.Write("Hosts.ini", c.hostsIni);
        fMain* bar = Load();
        ASSERT_NE(bar, nullptr);
        // With no hosts the bar makes no host part. Its only widgets are the local gauges.
        EXPECT_EQ(bar->Hosts(), nullptr);
        EXPECT_TRUE(bar->findChildren<HostTitleBox*>().isEmpty());
        EXPECT_EQ(bar->findChildren<GaugeBox*>().size(), qsizetype(bar->GaugeCount()));
        UnloadBar();
        DeleteUnloadedBars();
    }
}

// --- layout ----------------------------------------------------------------------------

TEST_F(HostBarTest, GroupsFollowTheLocalGaugesUnderTheirTitles) {
    // Top lays the boxes out along x, Right lays them out along y. Both must follow the same
    // rules.
    for (const DockEdge edge : {DockEdge::Top, DockEdge::Right}) {
        SCOPED_TRACE(static_cast<int>(edge));
        AppSettings.Position = edge;
        WriteHosts({QStringLiteral("Name=web1\nURL=%1/metrics\n").arg(kClosed),
                    QStringLiteral("Name=farm\nURL=%1\nMatch=job=\"node\"\nPageFile=False\n").arg(kClosed)});
        fMain* bar = Load();
        ASSERT_NE(bar, nullptr);
        HostGauges* hosts = bar->Hosts();
        ASSERT_NE(hosts, nullptr);
        ASSERT_EQ(bar->GaugeCount(), 5);
        // Network and temperature wait until the machine reports them.
        EXPECT_EQ(BoxesOf(*hosts, 0), (QStringList{"title", "Phys", "Page", "CPU", "/"}));
        EXPECT_EQ(BoxesOf(*hosts, 1), (QStringList{"title", "Phys", "CPU", "/"}));

        const bool horizontal = edge == DockEdge::Top;
        // The host boxes start where the fifth and last local gauge ends. "along" tracks where the
        // next box must start.
        const QRect last = bar->GaugeTwips(5);
        int32_t along = horizontal ? last.x() + last.width() : last.y() + last.height();
        for (const HostGauges::Box& b : hosts->Boxes()) {
            const QRect r = b.Twips;
            EXPECT_EQ(horizontal ? r.left() : r.top(), along) << "one after the other, without gaps";
            // Every host box sits at the same cross-axis offset of 50 twips.
            EXPECT_EQ(horizontal ? r.top() : r.left(), 50);
            along += horizontal ? r.width() : r.height();
            if (b.Gauge) {
                EXPECT_EQ(r.size(), QSize(LayoutMetrics.GaugeWidth, LayoutMetrics.GaugeHeight));
                continue;
            }
            auto* title = static_cast<HostTitleBox*>(b.Widget);
            EXPECT_EQ(title->Text(), b.Group == 0 ? QStringLiteral("web1") : QStringLiteral("farm"));
            // The whole name shows: the box holds its text.
            const QFontMetrics metrics(HostTitleBox::Font());
            // The title box is at least as wide and tall as its text in the title font, so the
            // name is never cut.
            EXPECT_GE(title->width(), metrics.horizontalAdvance(title->Text()));
            EXPECT_GE(title->height(), metrics.height());
        }
        UnloadBar();
        DeleteUnloadedBars();
    }
}

// Groups past the end of the bar get no boxes; a longer bar gives them theirs.
TEST_F(HostBarTest, BoxesOnlyWhereTheBarIs) {
    // On the right edge the bar is 768 px tall. Three groups of five boxes each do not all fit.
    AppSettings.Position = DockEdge::Right;
    QStringList three;
    for (int k = 1; k <= 3; ++k) three << QStringLiteral("Name=web%1\nURL=%2/metrics\n").arg(k).arg(kClosed);
    WriteHosts(three);
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    HostGauges* hosts = bar->Hosts();
    ASSERT_NE(hosts, nullptr);
    ASSERT_EQ(bar->height(), 768);
    ASSERT_FALSE(hosts->Boxes().empty());
    // Dividing by 15 turns twips into pixels, as the test does throughout. Every box must start
    // inside the bar.
    for (const HostGauges::Box& b : hosts->Boxes()) EXPECT_LT(b.Twips.top() / 15, 768);
    const HostGauges::Box& last = hosts->Boxes().back();
    // QRect::bottom is top + height − 1, hence the +1 to reach the box's end.
    EXPECT_GE((last.Twips.bottom() + 1) / 15, 768) << "the boxes run to the bar's end";
    EXPECT_EQ(last.Group, 2u);
    EXPECT_LT(BoxesOf(*hosts, 2).size(), 5);
    // The widget count matches the local gauges plus the boxes. A group cut off at the end gets no
    // hidden widgets either.
    EXPECT_EQ(bar->findChildren<GaugeBox*>().size() + bar->findChildren<HostTitleBox*>().size(),
              qsizetype(bar->GaugeCount()) + qsizetype(hosts->Boxes().size()));

    // A taller monitor makes the bar 1080 px long. All three groups then get their five boxes, 15
    // widgets in all.
    fake->Screen = PixelRect{0, 0, 1024, 1080};
    fake->DesktopWorkArea = fake->Screen;
    fake->ChangeDesktop(DesktopChange::Monitors);
    ASSERT_TRUE(WaitFor([&] { return bar->height() == 1080; }));
    for (size_t g = 0; g < 3; ++g) EXPECT_EQ(BoxesOf(*hosts, g), (QStringList{"title", "Phys", "Page", "CPU", "/"}));
    EXPECT_EQ(bar->findChildren<GaugeBox*>().size() + bar->findChildren<HostTitleBox*>().size(),
              qsizetype(bar->GaugeCount()) + 15);
}

// --- what a host's gauges show ----------------------------------------------------------

TEST_F(HostBarTest, FiguresShowAsTheLocalGaugesShowThemGreyWhileTheHostIsAway) {
    AppSettings.Position = DockEdge::Top;
    const QString url = kClosed + QStringLiteral("/metrics");
    WriteHosts({QStringLiteral("Name=web1\nURL=%1\n").arg(url)});
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    HostGauges* hosts = bar->Hosts();
    ASSERT_NE(hosts, nullptr);
    // The closed port makes the first round fail, so every gauge starts grey.
    ASSERT_TRUE(WaitFor([&] { return FirstRoundsOver(*hosts); }));
    HostPoller& web1 = *hosts->Watch().Pollers()[0];

    const auto drawn = [&](HostGauge g) { return GaugeOf(*hosts, 0, g)->LastDrawing().value(); };
    const auto allGrey = [&] {
        for (const HostGauges::Box& b : hosts->Boxes()) {
            if (!b.Gauge) continue;
            const GaugeBox::Drawing d = drawn(*b.Gauge);
            if (d.GraphColor != kNoFigureColor || d.Text != QStringLiteral("—")) return false;
        }
        return true;
    };
    const auto titleTip = [&] { return Hover(hosts->Boxes().front().Widget); };
    EXPECT_TRUE(allGrey());
    // The title's tooltip names the host and its URL, then "no answer" with the reason in
    // brackets.
    EXPECT_TRUE(titleTip().startsWith(QStringLiteral("web1\nnode_exporter：%1\n状態：応答なし（").arg(url)))
        << titleTip().toStdString();

    // A rate needs two readings, so Net only appears after the second. The CPU box is there from
    // the start but has no figure yet.
    web1.TakeDirectAnswer(Reading(100, 150, 1000, 1000), 1);
    // The first reading has no rates yet; the sensor is there at once.
    EXPECT_EQ(BoxesOf(*hosts, 0), (QStringList{"title", "Phys", "Page", "CPU", "/", "Temp"}));
    // Ten seconds later: CPU 50/100 busy gives 50%. Received grows by 10 MiB, so 1 MiB/s, shown
    // short as "1.0M" and in the tooltip as 1,024.00 KB/s.
    web1.TakeDirectAnswer(Reading(150, 250, 1000 + 10 * 1048576.0, 1010), 2);
    EXPECT_EQ(BoxesOf(*hosts, 0), (QStringList{"title", "Phys", "Page", "CPU", "/", "Net", "Temp"}));

    const MeterKindInfo& memory = MeterKindOf(MeterKind::Memory);
    // Memory: 8192 MB with 2048 available gives 6144 used, 75%. Swap: 1024 MB with 768 free gives
    // 256 used, 25%. Drive: used is size minus free, 9e10 bytes or 85,830.69 MB. The total shown
    // is used plus user-available, 9.5e10 bytes or 90,599.06 MB, so 95%. Link: 125,000,000 B/s is
    // 122,070.31 KB/s, and 1 MiB/s is about 0.84% of it, shown as 1.
    const struct {
        HostGauge gauge;
        int32_t used;
        QString text;
        int32_t colour;
        QString tip;
    } shown[] = {
        {Physical,
         75,
         {},
         memory.Gauges[0].GraphColor,
         "web1\n物理メモリ\n使用：6,144.00 / 8,192.00 MB（75%）\n空き：2,048.00 MB"},
        {PageFile,
         25,
         {},
         memory.Gauges[1].GraphColor,
         "web1\nﾍﾟｰｼﾞﾌｧｲﾙ\n使用：256.00 / 1,024.00 MB（25%）\n空き：768.00 MB"},
        {Cpu, 50, {}, MeterKindOf(MeterKind::Cpu).Gauges[0].GraphColor, "web1\nCPU\n使用率：50%"},
        {Drive,
         95,
         {},
         MeterKindOf(MeterKind::Drive).Gauges[0].GraphColor,
         "web1\n/\n使用：85,830.69 / 90,599.06 MB（95%）\n空き：4,768.37 MB"},
        {Network, 1, QStringLiteral("1.0M"), MeterKindOf(MeterKind::Network).Gauges[0].GraphColor,
         "web1\nネットワーク\n受信：1,024.00 KB/s\n送信：0.00 KB/s\n回線速度：122,070.31 KB/s（1%）"},
        {Temperature, 45, QStringLiteral("45°C"), MeterKindOf(MeterKind::Sensor).Gauges[0].GraphColor,
         "web1\n温度\ncoretemp/temp1：45°C（上限 100°C）"},
    };
    // Each host gauge must draw as the local kind would: same title, graph colour of that kind's
    // first gauge, and the skin's title fore colour.
    for (const auto& s : shown) {
        SCOPED_TRACE(HostFaces::Title(s.gauge).toStdString());
        const GaugeBox::Drawing d = drawn(s.gauge);
        EXPECT_EQ(d.Title, HostFaces::Title(s.gauge));
        EXPECT_EQ(d.Used, s.used);
        EXPECT_EQ(d.Text, s.text);
        EXPECT_EQ(d.GraphColor, s.colour);
        EXPECT_EQ(d.ForeColor, SkinSettings.TitleForeColor);
        EXPECT_EQ(Hover(GaugeOf(*hosts, 0, s.gauge)), s.tip);
    }
    EXPECT_EQ(titleTip(), QStringLiteral("web1\nnode_exporter：%1\n状態：応答あり").arg(url));

    // Nonsense: every gauge grey with "—", the title saying why; the boxes stay.
    const std::vector<QWidget*> before = [&] {
        std::vector<QWidget*> w;
        for (const HostGauges::Box& b : hosts->Boxes()) w.push_back(b.Widget);
        return w;
    }();
    // Text that is not a reading turns the host away: every gauge goes grey and both tooltips say
    // the answer could not be read.
    web1.TakeDirectAnswer("<html>", 3);
    EXPECT_TRUE(allGrey());
    EXPECT_EQ(hosts->Boxes().size(), before.size());
    EXPECT_TRUE(titleTip().contains(QStringLiteral("状態：応答なし（応答を読めません")));
    EXPECT_TRUE(Hover(GaugeOf(*hosts, 0, Physical))
                    .startsWith(QStringLiteral("web1\n物理メモリ\n状態：応答なし（応答を読めません")));
    // Back with the next good reading.
    web1.TakeDirectAnswer(Reading(200, 350, 0, 1020), 4);
    EXPECT_EQ(drawn(Physical).GraphColor, memory.Gauges[0].GraphColor);
    EXPECT_EQ(drawn(Physical).Used, 75);
    EXPECT_EQ(drawn(Cpu).Text, QStringLiteral("—")) << "a rate starts afresh";
}

// The real road: an exporter on loopback that stops answering and answers
// again, each change one line on standard error.
TEST_F(HostBarTest, AHostThatStopsAnsweringTurnsGreyAndComesBack) {
    // A real exporter on loopback. Its port is kept so it can listen again on the same URL.
    MetricsServer server;
    const quint16 port = server.serverPort();
    WriteHosts({QStringLiteral("Name=lab\nURL=%1\n").arg(server.Url())});
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    HostGauges* hosts = bar->Hosts();
    ASSERT_NE(hosts, nullptr);
    HostPoller& lab = *hosts->Watch().Pollers()[0];
    const auto physical = [&] { return GaugeOf(*hosts, 0, Physical)->LastDrawing(); };
    const int32_t colour = MeterKindOf(MeterKind::Memory).Gauges[0].GraphColor;
    ASSERT_TRUE(WaitFor([&] { return lab.State().Up(); })) << lab.State().Reason.toStdString();
    EXPECT_EQ(physical()->GraphColor, colour);
    EXPECT_EQ(physical()->Used, 6);  // 23 684 403 200 of 25 275 899 904 bytes available

    int rounds = 0;
    // Counts finished rounds, so the test can wait for a round that changes no state.
    QObject::connect(&lab, &HostPoller::updated, [&] { ++rounds; });
    server.close();
    // The host's interval is an hour, so each round here is started by hand.
    lab.PollOnce();
    ASSERT_TRUE(WaitFor([&] { return lab.State().Status == HostStatus::Down; }));
    EXPECT_EQ(physical()->GraphColor, kNoFigureColor);
    EXPECT_EQ(physical()->Text, QStringLiteral("—"));
    // Still away: nothing more is said.
    const int away = rounds;
    lab.PollOnce();
    ASSERT_TRUE(WaitFor([&] { return rounds > away; }));
    EXPECT_EQ(physical()->GraphColor, kNoFigureColor);

    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port));
    lab.PollOnce();
    ASSERT_TRUE(WaitFor([&] { return lab.State().Up(); })) << lab.State().Reason.toStdString();
    EXPECT_EQ(physical()->GraphColor, colour);
    UnloadBar();

    QStringList ours;
    for (const QString& line : QString::fromStdString(quiet.Lines()).split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("host \"lab\""))) ours << line;
    // Exactly two lines name the host: one when it went down and one when it came back. The
    // repeated failure said nothing.
    ASSERT_EQ(ours.size(), 2) << ours.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ours[0].contains(QStringLiteral(" is down: ")));
    EXPECT_TRUE(ours[1].endsWith(QStringLiteral(" is back")));
}

// The levels of Hosts.ini: the root file system warns at or below its free
// share, the temperature at or above its degrees, as the local gauges do.
TEST_F(HostBarTest, AHostPastItsLevelWarns) {
    // Builds a group's figures without a bar. The exposition text is parsed sample by sample into
    // a NodeSampleBuilder, and the result is handed to HostReading::Update.
    HostGroup group;
    group.Title = QStringLiteral("web1");
    group.State.Status = HostStatus::Up;
    HostReading reading;
    NodeSampleBuilder builder;
    Exposition::Parse(Reading(100, 150, 0, 1000), [&](const Exposition::Sample& s) {
        builder.Add(
            s.Name, [&s](QByteArrayView label) { return s.LabelValue(label); }, s.Value);
    });
    group.Figures = reading.Update(builder.Take(), 1);
    // 5 of 95 GB free for the user (5.3 %); 45 °C.
    const struct {
        int32_t driveAlert, temperatureAlert;
        bool driveWarns, temperatureWarns;
    } cases[] = {{0, 0, false, false}, {10, 0, true, false}, {6, 0, true, false},
                 {5, 0, false, false}, {0, 45, false, true}, {0, 46, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.driveAlert << " " << c.temperatureAlert);
        HostEntry entry;
        entry.URL = QStringLiteral("http://web1:9100/metrics");
        entry.DriveAlert = c.driveAlert;
        entry.TemperatureAlert = c.temperatureAlert;
        const HostGaugeFace drive = HostFaces::Face(group, entry, Drive);
        const HostGaugeFace heat = HostFaces::Face(group, entry, Temperature);
        EXPECT_EQ(drive.Warned, c.driveWarns);
        EXPECT_EQ(drive.GraphColor,
                  c.driveWarns ? MeterKindOf(MeterKind::Drive).AlertColor : HostFaces::GraphColor(Drive));
        EXPECT_EQ(
            HostFaces::GaugeTip(group, entry, Drive).endsWith(QStringLiteral("\n警告：空き %1%以下").arg(c.driveAlert)),
            c.driveWarns);
        EXPECT_EQ(heat.Warned, c.temperatureWarns);
        EXPECT_EQ(heat.GraphColor,
                  c.temperatureWarns ? MeterKindOf(MeterKind::Sensor).AlertColor : HostFaces::GraphColor(Temperature));
        EXPECT_EQ(HostFaces::GaugeTip(group, entry, Temperature)
                      .endsWith(QStringLiteral("\n警告：%1°C以上").arg(c.temperatureAlert)),
                  c.temperatureWarns);
    }
    // A host that is away warns of nothing.
    group.State.Status = HostStatus::Down;
    HostEntry entry;
    entry.DriveAlert = 50;
    EXPECT_FALSE(HostFaces::Face(group, entry, Drive).Warned);
}

// Same rule on a live bar: DriveAlert=10 against 5.3% free shows the alert colour.
TEST_F(HostBarTest, TheLevelOfHostsIniWarnsOnTheBar) {
    WriteHosts({QStringLiteral("Name=web1\nURL=%1/metrics\nDriveAlert=10\n").arg(kClosed)});
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    HostGauges* hosts = bar->Hosts();
    ASSERT_NE(hosts, nullptr);
    ASSERT_TRUE(WaitFor([&] { return FirstRoundsOver(*hosts); }));
    hosts->Watch().Pollers()[0]->TakeDirectAnswer(Reading(100, 150, 0, 1000), 1);
    EXPECT_EQ(GaugeOf(*hosts, 0, Drive)->LastDrawing()->GraphColor, MeterKindOf(MeterKind::Drive).AlertColor);
    EXPECT_TRUE(Hover(GaugeOf(*hosts, 0, Drive)).endsWith(QStringLiteral("\n警告：空き 10%以下")));
}

TEST(HostFaces, ShortRatesFitAGauge) {
    // Below 1000 a rate is a whole number. From 1000 up it is divided by powers of 1024, with one
    // decimal below 10. For example 1000/1024 = 0.98 gives "1.0K", 12345/1024 = 12.06 gives "12K",
    // and 5e8/1048576 = 476.8 gives "477M". Negative and NaN rates give "—".
    const std::pair<double, const char*> cases[] = {{0, "0"},       {850, "850"},   {999.4, "999"},    {1000, "1.0K"},
                                                    {1234, "1.2K"}, {12345, "12K"}, {1048576, "1.0M"}, {5e8, "477M"},
                                                    {3e12, "2.7T"}, {-1, "—"},      {qQNaN(), "—"}};
    for (const auto& [rate, text] : cases) EXPECT_EQ(HostFaces::ShortRate(rate), QString::fromUtf8(text)) << rate;
}

// A name a server sends shows as it is written, never as markup.
TEST_F(HostBarTest, AServersWordsStayText) {
    WriteHosts({QStringLiteral("Name=farm\nURL=%1\nMatch=job=\"node\"\n").arg(kClosed)});
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    HostGauges* hosts = bar->Hosts();
    ASSERT_NE(hosts, nullptr);
    ASSERT_TRUE(WaitFor([&] { return FirstRoundsOver(*hosts); }));
    HostPoller& farm = *hosts->Watch().Pollers()[0];
    // Every query is answered with an empty vector except the first. That one names a single
    // instance whose label holds tags and a bell character.
    std::vector<QByteArray> round(ServerRound(farm).size(),
                                  R"({"status":"success","data":{"resultType":"vector","result":[]}})");
    round[0] = R"({"status":"success","data":{"resultType":"vector","result":[)"
               R"({"metric":{"__name__":"up","instance":"<i>web\u0007</i>","job":"node"},"value":[1,"1"]}]}})";
    farm.TakeQueryAnswers(round, 1);
    ASSERT_EQ(hosts->Groups().size(), 1u);
    // The control character shows as "?". The tags stay as written.
    EXPECT_EQ(static_cast<HostTitleBox*>(hosts->Boxes().front().Widget)->Text(), QStringLiteral("<i>web?</i>"));
    QTextDocument shown;
    // The tooltip is read back as HTML. Its plain text still shows the tags, so the name reached
    // the tooltip escaped.
    shown.setHtml(Hover(hosts->Boxes().front().Widget));
    EXPECT_TRUE(shown.toPlainText().startsWith(QStringLiteral("<i>web?</i>\nPrometheus「farm」：")))
        << shown.toPlainText().toStdString();
}

// --- a new layout when instances come or go -------------------------------------------------

TEST_F(HostBarTest, InstancesThatAppearAreLaidOutWithoutTouchingTheLocalGauges) {
    AppSettings.Position = DockEdge::Top;
    // Network and temperature are off, so each group's boxes are fixed from the start and only new
    // instances can change the layout.
    WriteHosts(
        {QStringLiteral("Name=web1\nURL=%1/metrics\nNetwork=False\nTemperature=False\n").arg(kClosed),
         QStringLiteral("Name=farm\nURL=%1\nMatch=job=\"node\"\nPageFile=False\nNetwork=False\nTemperature=False\n")
             .arg(kClosed)});
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    HostGauges* hosts = bar->Hosts();
    ASSERT_NE(hosts, nullptr);
    ASSERT_TRUE(WaitFor([&] { return FirstRoundsOver(*hosts); }));
    // Before farm's first answer it is one group under its own name, beside web1's.
    ASSERT_EQ(hosts->Groups().size(), 2u);
    std::vector<std::pair<GaugeBox*, QRect>> local;
    // The local gauges' widgets and their places are kept to prove the new layout leaves them
    // alone.
    for (int32_t n = 1; n <= bar->GaugeCount(); ++n) local.emplace_back(bar->picMeter(n), bar->picMeter(n)->geometry());
    const int layouts = hosts->Layouts();

    HostPoller& farm = *hosts->Watch().Pollers()[1];
    // The recorded round names two instances. farm's one group becomes two, giving three groups
    // and exactly one more layout.
    farm.TakeQueryAnswers(ServerRound(farm), 1);
    EXPECT_EQ(hosts->Layouts(), layouts + 1);
    ASSERT_EQ(hosts->Groups().size(), 3u);
    EXPECT_EQ(BoxesOf(*hosts, 0), (QStringList{"title", "Phys", "Page", "CPU", "/"}));
    for (size_t g = 1; g < 3; ++g) EXPECT_EQ(BoxesOf(*hosts, g), (QStringList{"title", "Phys", "CPU", "/"}));
    const auto titleOf = [&](size_t g) {
        for (const HostGauges::Box& b : hosts->Boxes())
            if (b.Group == g && !b.Gauge) return static_cast<HostTitleBox*>(b.Widget)->Text();
        return QString();
    };
    EXPECT_EQ(titleOf(1), QStringLiteral("127.0.0.1:19100"));
    EXPECT_EQ(titleOf(2), QStringLiteral("127.0.0.1:19101"));
    EXPECT_EQ(GaugeOf(*hosts, 1, Physical)->LastDrawing()->Used, 6);
    // web1's group fills boxes 0 to 4, so box 5 is the title of the first instance.
    EXPECT_TRUE(
        Hover(hosts->Boxes()[5].Widget)
            .startsWith(QStringLiteral("127.0.0.1:19100\nPrometheus「farm」：%1\n状態：応答あり").arg(kClosed)));
    ASSERT_EQ(bar->GaugeCount(), int32_t(local.size()));
    for (int32_t n = 1; n <= bar->GaugeCount(); ++n) {
        EXPECT_EQ(bar->picMeter(n), local[size_t(n - 1)].first) << n;
        EXPECT_EQ(bar->picMeter(n)->geometry(), local[size_t(n - 1)].second) << n;
    }
    // Another round of the same instances: no new layout.
    farm.TakeQueryAnswers(ServerRound(farm), 2);
    EXPECT_EQ(hosts->Layouts(), layouts + 1);

    // A selector that matches nothing: the server's one group again, grey, saying why.
    farm.TakeQueryAnswers(std::vector<QByteArray>(ServerRound(farm).size(), Fixture("prom_temperature.json")), 3);
    EXPECT_EQ(hosts->Layouts(), layouts + 2);
    ASSERT_EQ(hosts->Groups().size(), 2u);
    EXPECT_EQ(titleOf(1), QStringLiteral("farm"));
    EXPECT_EQ(GaugeOf(*hosts, 1, Physical)->LastDrawing()->GraphColor, kNoFigureColor);
    EXPECT_EQ(bar->findChildren<HostTitleBox*>().size(), 2);
    // Seven host gauges remain: four in web1's group and three in farm's.
    EXPECT_EQ(bar->findChildren<GaugeBox*>().size(), qsizetype(bar->GaugeCount()) + 7);
}

// --- the menu -----------------------------------------------------------------------------

TEST_F(HostBarTest, TheHostsItemOpensTheirDialogInPlaceOfTheBarAndOkBringsItBackWithThem) {
    // No Hosts.ini is written, so the bar starts without hosts.
    MetricsServer server;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->Hosts(), nullptr);
    bar->Menu()->mnuHosts()->trigger();
    fHosts* dialog = nullptr;
    // The dialog is found as a visible top-level fHosts window. While it is open there is no bar.
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<fHosts*>(w); form && form->isVisible()) dialog = form;
        return dialog != nullptr;
    }));
    EXPECT_EQ(Bar(), nullptr);
    dialog->cmdAdd_Click();
    // The new host's URL field is replaced by the loopback exporter's URL before OK.
    dialog->txtURL->selectAll();
    QTest::keyClicks(dialog->txtURL, server.Url());
    dialog->cmdOK_Click();
    ASSERT_NE(Bar(), nullptr);
    HostGauges* hosts = Bar()->Hosts();
    ASSERT_NE(hosts, nullptr);
    ASSERT_EQ(hosts->Groups().size(), 1u);
    // A host added without a name is shown under a numbered default title.
    EXPECT_EQ(hosts->Groups()[0].Title, QStringLiteral("ホスト1"));
    EXPECT_TRUE(WaitFor([&] { return hosts->Watch().Pollers()[0]->State().Up(); }));
}

}  // namespace
