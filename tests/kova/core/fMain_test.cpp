// The bar on the offscreen platform with the fake: docking and the work area,
// the painted skin, the meters and their gauge boxes, the menu, top-most,
// translucency, phantom mode, and the load/unload life cycle.
#include "kova/core/fMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <ostream>
#include <vector>

#include "common/Colours.h"
#include "common/mFunction.h"
#include "common/mIniFile.h"
#include "common/mSkinFile.h"
#include "kova/core/BarControl.h"
#include "kova/core/MainMenu.h"
#include "kova/core/cPhantom.h"
#include "kova/core/mKova.h"
#include "kova/dialogs/fOption.h"
#include "kova/meters/Meter.h"
#include "kova/meters/MeterBase.h"
#include "kova/meters/MeterKinds.h"
#include "kova/meters/mMeter.h"
#include "platform/DevicePixels.h"
#include "platform/WorkAreaDock.h"
#include "platform/fake/FakePlatform.h"
#include "platform/linux/LinuxPlatform.h"
#include "tests/kova/core/ScopedKovaRecords.h"
#include "tests/support/FixtureMachine.h"
#include "tests/support/LoggingPlatform.h"
#include "tests/support/RecordingUi.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempFolder.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
inline void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << "{" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << "}";
}

namespace {

const QString NtOrder = QStringLiteral("メモリー CPU ドライブ");
const PixelRect Screen{0, 0, 1024, 768};

// A pointer move onto pos of w. The pointer first goes somewhere else, so the
// move is one even when it already rests there.
void PointerTo(QWidget* w, QPoint pos) {
    QCursor::setPos(QPoint(600, 400));
    QTest::mouseMove(w, pos);
}

using enum DockEdge;
using enum SkinSize;

class BarTest : public ::testing::Test {
protected:
    BarTest() {
        fake->Screen = Screen;
        fake->WorkArea = Screen;
        // Linux as the platform reports it: NT family, a version that names nothing.
        fake->Version = VersionInfo{6 + LinuxKernelMajorOffset, 1, 0, 2};
        // Start-up as the program does it: paths, the captured work area, defaults.
        EXPECT_TRUE(MainStartup());
        SkinSettings = SkinSettingsRecord{};
        LayoutMetrics = LayoutMetricsRecord{};
        fake->WorkAreaSets.clear();
    }
    ~BarTest() override {
        UnloadBar();
        DeleteUnloadedBars();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    fMain* Load() {
        LoadBar();
        fMain* bar = Bar();
        EXPECT_NE(bar, nullptr);
        if (bar) {
            EXPECT_EQ(bar->TwipsPerPixel(), 15) << "the tables below assume 96 DPI";
        }
        return bar;
    }

    QList<QRect> BoxTwips(const fMain* bar) const {
        QList<QRect> boxes;
        for (int32_t n = 1; n <= bar->GaugeCount(); ++n) boxes << bar->GaugeTwips(n);
        return boxes;
    }

    static bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > timeoutMs) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(5);
        }
        return true;
    }

    ScopedFakePlatform fake;
    RecordingUi ui;
    TempFolder home;

private:
    ScopedKovaRecords records_;
};

// --- placement and gauge layout ------------------------------------------------

struct LayoutCase {
    SkinSize size;
    DockEdge position;
    bool title;
    int32_t thickness;  // twips
    int32_t start;      // first gauge offset along the bar, twips
    int32_t gauge;      // gauge box side, twips
    int32_t fontSize;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << "size " << static_cast<int>(c.size) << " edge " << static_cast<int>(c.position)
        << (c.title ? " title" : " no title");
}

class BarLayout : public BarTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(BarLayout, BarAndGaugesFollowTheTable) {
    const LayoutCase c = GetParam();
    AppSettings.Position = c.position;
    SkinSettings.Size = c.size;
    SkinSettings.TitleBar = c.title;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);

    const int32_t w = 1024 * 15;
    const int32_t h = 768 * 15;
    const QRect expectedBar[4] = {QRect(0, 0, w, c.thickness), QRect(0, h - c.thickness, w, c.thickness),
                                  QRect(0, 0, c.thickness, h), QRect(w - c.thickness, 0, c.thickness, h)};
    EXPECT_EQ(bar->BarTwips(), expectedBar[static_cast<size_t>(c.position)]);

    // Memory (3), CPU and one drive: five boxes side by side from the start offset.
    ASSERT_EQ(bar->GaugeCount(), 5);
    const bool horizontal = c.position == Top || c.position == Bottom;
    for (int32_t n = 1; n <= 5; ++n) {
        const int32_t along = c.start + (n - 1) * c.gauge;
        const QRect expected = horizontal ? QRect(along, 50, c.gauge, c.gauge) : QRect(50, along, c.gauge, c.gauge);
        EXPECT_EQ(bar->GaugeTwips(n), expected) << "box " << n;
    }
    EXPECT_EQ(LayoutMetrics.GaugeOffset, c.start + 5 * c.gauge);
    EXPECT_EQ(LayoutMetrics.GaugeFontSize, c.fontSize);
    EXPECT_EQ(LayoutMetrics.BarHeight, c.thickness);
    EXPECT_EQ(LayoutMetrics.BarWidth, c.thickness);
}

INSTANTIATE_TEST_SUITE_P(
    AllSizesAndEdges, BarLayout,
    ::testing::Values(LayoutCase{Large, Top, true, 850, 400, 735, 9}, LayoutCase{Large, Bottom, false, 850, 50, 735, 9},
                      LayoutCase{Large, Left, true, 850, 400, 735, 9}, LayoutCase{Large, Right, false, 850, 50, 735, 9},
                      LayoutCase{Small, Top, false, 615, 50, 500, 7}, LayoutCase{Small, Bottom, true, 615, 300, 500, 7},
                      LayoutCase{Small, Left, false, 615, 50, 500, 7},
                      LayoutCase{Small, Right, true, 615, 300, 500, 7}));

TEST_F(BarTest, LargeRightBarWithTitleLaysFiveGaugesDownTheBar) {
    AppSettings.Position = Right;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(BoxTwips(bar),
              (QList<QRect>{QRect(50, 400, 735, 735), QRect(50, 1135, 735, 735), QRect(50, 1870, 735, 735),
                            QRect(50, 2605, 735, 735), QRect(50, 3340, 735, 735)}));
    // On the screen: the bar is 56 pixels wide, flush with the right edge, and
    // the boxes are 49 pixels square, one under the other.
    EXPECT_EQ(bar->geometry(), QRect(968, 0, 56, 768));
    EXPECT_EQ(bar->picMeter(1)->geometry(), QRect(3, 26, 49, 49));
    EXPECT_EQ(bar->picMeter(2)->geometry(), QRect(3, 75, 49, 49));
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(BarTest, SmallTopBarWithoutTitleStartsAtFiftyTwips) {
    AppSettings.Position = Top;
    SkinSettings.Size = Small;
    SkinSettings.TitleBar = false;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    const QList<QRect> boxes = BoxTwips(bar);
    ASSERT_GE(boxes.size(), 3);
    EXPECT_EQ(boxes[0], QRect(50, 50, 500, 500));
    EXPECT_EQ(boxes[1], QRect(550, 50, 500, 500));
    EXPECT_EQ(boxes[2], QRect(1050, 50, 500, 500));
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 1024, 41));
}

TEST_F(BarTest, AnUnknownSizeIsTheLargeOne) {
    SkinSettings.Size = Small;
    ASSERT_NE(Load(), nullptr);
    UnloadBar();
    for (int32_t size : {5, -1, 7}) {
        SkinSettings.Size = static_cast<SkinSize>(size);
        fMain* bar = Load();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(LayoutMetrics.BarWidth, 850) << size;
        EXPECT_EQ(LayoutMetrics.GaugeFontSize, 9) << size;
        EXPECT_EQ(bar->GaugeTwips(1), QRect(50, 400, 735, 735)) << size;
        EXPECT_EQ(bar->geometry(), QRect(968, 0, 56, 768)) << size;
        UnloadBar();
    }
}

// --- the work area ---------------------------------------------------------------

struct WorkAreaCase {
    DockEdge position;
    QRect bar;           // pixels
    PixelRect reserved;  // the work area handed to the platform
};

class BarWorkArea : public BarTest, public ::testing::WithParamInterface<WorkAreaCase> {};

TEST_P(BarWorkArea, StandardModeReservesTheBarsThickness) {
    const WorkAreaCase c = GetParam();
    AppSettings.Position = c.position;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), c.bar);
    // First the saved rectangle (load step 2), then the shrunk one.
    ASSERT_EQ(fake->WorkAreaSets.size(), 2);
    EXPECT_EQ(fake->WorkAreaSets[0], Screen);
    EXPECT_EQ(fake->WorkAreaSets[1], c.reserved);
    EXPECT_EQ(fake->StrutWindow, bar->Handle());
    EXPECT_TRUE(fake->DockWindows.contains(bar->Handle()));
    // With its place, which decides whether the window manager can dock it.
    EXPECT_EQ(fake->DockBars.last(), bar->BarDevice());

    UnloadBar();
    EXPECT_EQ(fake->WorkArea, Screen);
    EXPECT_EQ(fake->StrutWindow, NativeWindow{0});
}

// 850 twips at 15 twips per pixel reserve 56 pixels.
INSTANTIATE_TEST_SUITE_P(AllEdges, BarWorkArea,
                         ::testing::Values(WorkAreaCase{Top, QRect(0, 0, 1024, 56), PixelRect{0, 56, 1024, 768}},
                                           WorkAreaCase{Bottom, QRect(0, 712, 1024, 56), PixelRect{0, 0, 1024, 712}},
                                           WorkAreaCase{Left, QRect(0, 0, 56, 768), PixelRect{56, 0, 1024, 768}},
                                           WorkAreaCase{Right, QRect(968, 0, 56, 768), PixelRect{0, 0, 968, 768}}));

TEST_F(BarTest, BottomBarTopIsTheOldWorkAreaBottomLessItsThickness) {
    AppSettings.Position = Bottom;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->BarTwips().top(), 768 * 15 - 850);
    EXPECT_EQ(fake->WorkArea.Bottom, 768 - 56);
}

TEST_F(BarTest, APanelAlreadyOnTheEdgeKeepsItsSpace) {
    // A desktop panel holds the top 24 pixels: the bar sits below it and
    // reserves its own thickness beyond it.
    AppSettings.SavedWorkArea = PixelRect{0, 24, 1024, 768};
    home.Write("KOVA.ini", "[WorkArea]\nTop=24\nBottom=768\nLeft=0\nRight=1024\n");
    AppSettings.Position = Top;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), QRect(0, 24, 1024, 56));
    EXPECT_EQ(fake->WorkArea, (PixelRect{0, 80, 1024, 768}));

    AppSettings.Position = Left;
    UnloadBar();
    bar = Load();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), QRect(0, 24, 56, 744));
    EXPECT_EQ(fake->WorkArea, (PixelRect{56, 24, 1024, 768}));
}

TEST_F(BarTest, PhantomModeLeavesTheWorkAreaAlone) {
    SkinSettings.Mode = SkinMode::Phantom;
    AppSettings.Position = Bottom;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    // Placed as in the standard mode...
    EXPECT_EQ(bar->geometry(), QRect(0, 712, 1024, 56));
    // ...but only the saved rectangle is ever set, and no strut.
    EXPECT_EQ(fake->WorkAreaSets, QList<PixelRect>{Screen});
    EXPECT_EQ(fake->StrutWindow, NativeWindow{0});
    ASSERT_NE(bar->Phantom(), nullptr);
    EXPECT_TRUE(bar->Phantom()->Enabled());
    EXPECT_EQ(bar->Phantom()->Interval(), 100);
    EXPECT_EQ(bar->tmrPhantom()->interval(), 100);
    EXPECT_FALSE(bar->tmrPhantom()->isActive());

    UnloadBar();
    EXPECT_EQ(fake->WorkAreaSets, QList<PixelRect>{Screen});
}

// KOVA's own lines of what went to standard error (the toolkit may add its own).
QStringList KovaLines(const std::string& text) {
    QStringList lines;
    for (const QString& line : QString::fromStdString(text).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("KOVA: "))) lines << line;
    return lines;
}

// A stored edge or size class that names none gives the default (the right
// edge, the large size), said once on standard error: the bar is docked with
// its gauges, on the screen, its menu in reach. The next save of KOVA.ini
// writes the edge it docked at; the skin file is left as it was.
TEST_F(BarTest, StoredGeometryThatNamesNothingGivesTheDefault) {
    const struct Case {
        const char* position;
        const char* size;
        DockEdge edge;
        SkinSize skin;
        QStringList notes;
    } cases[] = {
        {"-1", "0", Right, Large, {"KOVA.ini: [Main] Position=-1 names no edge"}},
        {"7", "1", Right, Small, {"KOVA.ini: [Main] Position=7 names no edge"}},
        // Read as a 32-bit value it is 1661992959.
        {"99999999999999999999",
         "7",
         Right,
         Large,
         {"KOVA.ini: [Main] Position=99999999999999999999 names no edge", "Odd.kvs: [Main] Size=7 is neither"}},
        // Read as a 32-bit value it is 0: the top edge, as the file says.
        {"4294967296", "-1", Top, Large, {"Odd.kvs: [Main] Size=-1 is neither"}},
        {"2", "1", Left, Small, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const QByteArray skin = QByteArray("[Main]\r\nSize=") + c.size + "\r\nMode=0\r\n";
        home.Write("Skin/Odd.kvs", skin);
        home.Write("KOVA.ini", QByteArray("[WorkArea]\nLeft=0\nTop=0\nRight=1024\nBottom=768\n[Main]\nPosition=") +
                                   c.position + "\n[Skin]\nFileName=Odd\n");
        StderrCapture start;
        ASSERT_TRUE(MainStartup());
        const QStringList notes = KovaLines(start.Lines());
        ASSERT_EQ(notes.size(), c.notes.size()) << notes.join(QLatin1Char('\n')).toStdString();
        for (qsizetype i = 0; i < notes.size(); ++i)
            EXPECT_TRUE(notes[i].contains(c.notes[i])) << notes[i].toStdString();
        EXPECT_EQ(AppSettings.Position, c.edge);
        EXPECT_EQ(SkinSettings.Size, c.skin);

        // Docked, reserving its strip, with all five gauges; a load after a
        // settings dialog says nothing again.
        StderrCapture load;
        fMain* bar = Load();
        ASSERT_NE(bar, nullptr);
        const int32_t thick = c.skin == Large ? 56 : 41;
        const QRect expected[] = {QRect(0, 0, 1024, thick), QRect(0, 768 - thick, 1024, thick), QRect(0, 0, thick, 768),
                                  QRect(1024 - thick, 0, thick, 768)};
        EXPECT_EQ(bar->geometry(), expected[static_cast<size_t>(c.edge)]);
        EXPECT_EQ(fake->StrutWindow, bar->Handle());
        EXPECT_EQ(bar->GaugeCount(), 5);
        for (int32_t n = 1; n <= 5; ++n)
            EXPECT_TRUE(bar->rect().intersects(bar->picMeter(n)->geometry())) << "box " << n;
        UnloadBar();
        EXPECT_TRUE(KovaLines(load.Lines()).isEmpty());
        EXPECT_EQ(ReadIniLong("Main", "Position", -9, IniPath), static_cast<int32_t>(c.edge));
        EXPECT_EQ(home.Read("Skin/Odd.kvs"), skin);
    }
}

// --- device pixels, monitors, a new window manager ------------------------------------

// Runs the current test again in a child process with the toolkit at the given
// scale, and checks that it passed there; false when this process already runs
// at that scale and should go on with the test itself.
bool RanAgainAtScale(const char* factor) {
    if (qFuzzyCompare(qApp->devicePixelRatio(), QByteArray(factor).toDouble())) return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(factor));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    EXPECT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
    return true;
}

struct ScaleCase {
    const char* what;
    const char* factor;  // QT_SCALE_FACTOR
    DockEdge position;
    PixelRect screen;
    PixelRect desktop;   // the work area in device pixels
    QRect logical;       // where Qt lays the bar out
    PixelRect device;    // where the window system has it
    PixelRect reserved;  // the work area handed back
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.what; }

// At a scale the bar looks as it does at 1: the same logical size, the same
// twips. On the screen it is as many times as thick, flush with its edge at a
// fractional scale too, and that is what it reserves.
class BarAtScale : public BarTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(BarAtScale, LaysOutInLogicalPixelsAndLiesAndReservesInDevicePixels) {
    const ScaleCase& c = GetParam();
    if (RanAgainAtScale(c.factor)) return;
    fake->Screen = c.screen;
    fake->DesktopWorkArea = c.desktop;
    AppSettings.Position = c.position;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), c.logical);
    EXPECT_EQ(bar->BarDevice(), c.device);
    ASSERT_FALSE(fake->WindowPlaces.isEmpty());
    EXPECT_EQ(fake->WindowPlaces.last(), qMakePair(bar->Handle(), c.device)) << "the window at its device pixels";
    EXPECT_EQ(fake->StrutBar, c.device);
    ASSERT_FALSE(fake->WorkAreaSets.isEmpty());
    EXPECT_EQ(fake->WorkAreaSets.last(), c.reserved);
    // The skin is painted at the screen's resolution, the gauges where they were.
    const QSize device(c.device.Right - c.device.Left, c.device.Bottom - c.device.Top);
    EXPECT_GE(bar->Background().width(), device.width());
    EXPECT_GE(bar->Background().height(), device.height());
    EXPECT_EQ(bar->picMeter(1)->geometry().size(), QSize(49, 49));
    // A gauge is drawn in the screen's pixels: 98 of them across at 2, 74 at 1.5.
    GaugeBox* box = bar->picMeter(1);
    DrawPieGauge(box, 0xFFFFFF, 255, 0, QStringLiteral("CPU"), 37);
    const int side = ToDevice(49, qApp->devicePixelRatio());
    QImage fresh(side, side, QImage::Format_RGB32);
    fresh.setDevicePixelRatio(qApp->devicePixelRatio());
    DrawPieGauge(fresh, 15, 0xFFFFFF, 255, 0, QStringLiteral("CPU"), 37);
    EXPECT_EQ(box->Image(), fresh);
}

const PixelRect kScreen2048{0, 0, 2048, 1536};
const PixelRect kScreen2560{0, 0, 2560, 1440};

INSTANTIATE_TEST_SUITE_P(Edges, BarAtScale,
                         ::testing::Values(ScaleCase{"top_2",
                                                     "2",
                                                     Top,
                                                     kScreen2048,
                                                     kScreen2048,
                                                     QRect(0, 0, 1024, 56),
                                                     {0, 0, 2048, 112},
                                                     {0, 112, 2048, 1536}},
                                           ScaleCase{"bottom_2",
                                                     "2",
                                                     Bottom,
                                                     kScreen2048,
                                                     kScreen2048,
                                                     QRect(0, 712, 1024, 56),
                                                     {0, 1424, 2048, 1536},
                                                     {0, 0, 2048, 1424}},
                                           ScaleCase{"left_2",
                                                     "2",
                                                     Left,
                                                     kScreen2048,
                                                     kScreen2048,
                                                     QRect(0, 0, 56, 768),
                                                     {0, 0, 112, 1536},
                                                     {112, 0, 2048, 1536}},
                                           ScaleCase{"right_2",
                                                     "2",
                                                     Right,
                                                     kScreen2048,
                                                     kScreen2048,
                                                     QRect(968, 0, 56, 768),
                                                     {1936, 0, 2048, 1536},
                                                     {0, 0, 1936, 1536}},
                                           // Above a panel 25 device pixels high, right on its edge, though
                                           // that edge lies half-way through a logical pixel.
                                           ScaleCase{"bottom_2_above_an_odd_panel",
                                                     "2",
                                                     Bottom,
                                                     kScreen2048,
                                                     {0, 0, 2048, 1511},
                                                     QRect(0, 700, 1024, 56),
                                                     {0, 1399, 2048, 1511},
                                                     {0, 0, 2048, 1399}},
                                           // 56 logical pixels are 84 device pixels, which no logical place
                                           // puts against the screen's right edge at 2560.
                                           ScaleCase{"right_1_5",
                                                     "1.5",
                                                     Right,
                                                     kScreen2560,
                                                     kScreen2560,
                                                     QRect(1651, 0, 56, 960),
                                                     {2476, 0, 2560, 1440},
                                                     {0, 0, 2476, 1440}},
                                           ScaleCase{"top_1_5",
                                                     "1.5",
                                                     Top,
                                                     kScreen2560,
                                                     kScreen2560,
                                                     QRect(0, 0, 1707, 56),
                                                     {0, 0, 2560, 84},
                                                     {0, 84, 2560, 1440}}),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.what); });

TEST_F(BarTest, AnotherPrimaryMonitorDocksTheBarAgainOnce) {
    AppSettings.Position = Right;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->BarDevice(), (PixelRect{968, 0, 1024, 768}));
    const qsizetype sets = fake->WorkAreaSets.size();

    // The primary monitor is now one to the right, with a panel at its top.
    fake->Screen = PixelRect{1024, 0, 2048, 768};
    fake->DesktopWorkArea = PixelRect{1024, 30, 2048, 768};
    QScreen* primary = QGuiApplication::primaryScreen();
    emit qGuiApp->primaryScreenChanged(primary);
    emit primary->geometryChanged(primary->geometry());
    ASSERT_TRUE(WaitFor([&] { return bar->BarDevice() == PixelRect{1992, 30, 2048, 768}; }));
    EXPECT_EQ(bar->geometry(), QRect(1992, 30, 56, 738));
    EXPECT_EQ(fake->StrutWindow, bar->Handle());
    EXPECT_EQ(fake->StrutBar, (PixelRect{1992, 30, 2048, 768}));
    EXPECT_EQ(fake->WorkAreaSets.last(), (PixelRect{1024, 30, 1992, 768}));
    EXPECT_EQ(bar->Background().height(), 738);
    QTest::qWait(50);
    EXPECT_EQ(fake->WorkAreaSets.size(), sets + 2) << "two signals of one change docked it twice";

    // A monitor that changes size may be told by the platform alone; told by
    // both in one turn, it docks the bar once.
    fake->DesktopWorkArea = PixelRect{1024, 0, 2048, 600};
    fake->DockWindows.clear();
    const qsizetype beforeResize = fake->WorkAreaSets.size();
    fake->ChangeDesktop(DesktopChange::Monitors);
    ASSERT_TRUE(WaitFor([&] { return bar->BarDevice() == PixelRect{1992, 0, 2048, 600}; }));
    fake->ChangeDesktop(DesktopChange::Monitors);
    emit primary->geometryChanged(primary->geometry());
    QTest::qWait(50);
    EXPECT_EQ(fake->WorkAreaSets.size(), beforeResize + 4);
    EXPECT_TRUE(fake->DockWindows.isEmpty()) << "new monitors are no new window manager";

    // Unloaded, the bar no longer follows the screens.
    UnloadBar();
    const qsizetype afterUnload = fake->WorkAreaSets.size();
    emit primary->geometryChanged(primary->geometry());
    QTest::qWait(50);
    EXPECT_EQ(fake->WorkAreaSets.size(), afterUnload);
}

TEST_F(BarTest, ANewWindowManagerOrCompositorIsAskedAgainForDockTopMostAndTranslucency) {
    SkinSettings.Clear = true;
    SkinSettings.Transparency = 180;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(fake->DesktopChangeHandler);
    EXPECT_TRUE(fake->AlphaCalls.isEmpty()) << "no compositor yet";
    fake->DockWindows.clear();
    fake->TopMostCalls.clear();

    // A compositing manager starts.
    fake->Translucent = true;
    fake->ChangeDesktop();
    EXPECT_EQ(fake->AlphaCalls, (QList<QPair<NativeWindow, int32_t>>{{bar->Handle(), 180}}));
    EXPECT_EQ(fake->DockWindows, QList<NativeWindow>{bar->Handle()});
    EXPECT_EQ(fake->TopMostCalls, QList<NativeWindow>{bar->Handle()});

    // Not top-most, not clear: only the dock is asked for again.
    UnloadBar();
    EXPECT_FALSE(fake->DesktopChangeHandler) << "an unloaded bar asks for nothing";
    AppSettings.TopMost = false;
    SkinSettings.Clear = false;
    bar = Load();
    ASSERT_NE(bar, nullptr);
    fake->DockWindows.clear();
    fake->TopMostCalls.clear();
    fake->AlphaCalls.clear();
    fake->ChangeDesktop();
    EXPECT_EQ(fake->DockWindows, QList<NativeWindow>{bar->Handle()});
    EXPECT_TRUE(fake->TopMostCalls.isEmpty());
    EXPECT_TRUE(fake->AlphaCalls.isEmpty());
}

// --- meters, slots and timers ------------------------------------------------------

TEST_F(BarTest, MetersFillTheirSlotsInOrderWithTheirTimersAndMenuItems) {
    home.Write("CPU.ini", "[Main]\nInterval=500\n");
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->MeterSlots(), 3);
    EXPECT_EQ(bar->Meters(0)->Name(), QStringLiteral("メモリー"));
    EXPECT_EQ(bar->Meters(1)->Name(), QStringLiteral("CPU"));
    EXPECT_EQ(bar->Meters(2)->Name(), QStringLiteral("ドライブ"));
    // Boxes in meter order, and each sub-meter knows its box.
    EXPECT_EQ(bar->Meters(0)->Index(0), 1);
    EXPECT_EQ(bar->Meters(0)->Index(2), 3);
    EXPECT_EQ(bar->Meters(1)->Index(0), 4);
    EXPECT_EQ(bar->Meters(2)->Index(0), 5);

    EXPECT_TRUE(bar->tmrMemory()->isActive());
    EXPECT_EQ(bar->tmrMemory()->interval(), 1000);
    EXPECT_TRUE(bar->tmrCpu()->isActive());
    EXPECT_EQ(bar->tmrCpu()->interval(), 500);
    // The kind the order does not name keeps an interval of 0 and never ticks.
    EXPECT_FALSE(bar->tmrResource()->isActive());
    EXPECT_EQ(bar->tmrResource()->interval(), 0);

    EXPECT_FALSE(bar->Menu()->mnuResource()->isEnabled());
    EXPECT_TRUE(bar->Menu()->mnuMemory()->isEnabled());
}

// Meters due at the same moment share one timer, which ticks them in meter
// order; a meter with another interval ticks on a timer of its own. A changed
// interval regroups them at the next load.
TEST_F(BarTest, MetersWithOneIntervalTickTogetherInMeterOrder) {
    home.Write("Memory.ini", "[Main]\nInterval=60\n");
    home.Write("CPU.ini", "[Main]\nInterval=60\n");
    home.Write("Drive.ini", "[/]\n[Main]\nInterval=30\n");
    ScopedLoggingPlatform log(*fake);
    // Each read follows the one it must come after: every time, not just once.
    const auto follows = [&](const QString& read, const QString& before) {
        const QStringList reads = log->Reads;
        for (qsizetype i = 0; i < reads.size(); ++i)
            if (reads[i] == read && (i == 0 || reads[i - 1] != before)) return false;
        return true;
    };

    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->tmrMemory(), bar->tmrCpu());
    EXPECT_NE(bar->tmrDrive(), bar->tmrMemory());
    EXPECT_EQ(bar->tmrMemory()->interval(), 60);
    EXPECT_EQ(bar->tmrDrive()->interval(), 30);
    EXPECT_TRUE(bar->tmrMemory()->isActive());
    EXPECT_TRUE(bar->tmrDrive()->isActive());
    EXPECT_FALSE(bar->tmrResource()->isActive());
    log->Reads.clear();
    ASSERT_TRUE(WaitFor([&] { return log->Reads.count(QStringLiteral("cpu")) >= 3; }));
    EXPECT_TRUE(follows(QStringLiteral("cpu"), QStringLiteral("memory"))) << log->Reads.join(' ').toStdString();
    EXPECT_TRUE(log->Reads.contains(QStringLiteral("disk /")));

    UnloadBar();
    home.Write("CPU.ini", "[Main]\nInterval=30\n");
    bar = Load();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->tmrCpu(), bar->tmrDrive());
    EXPECT_NE(bar->tmrCpu(), bar->tmrMemory());
    EXPECT_EQ(bar->tmrCpu()->interval(), 30);
    EXPECT_EQ(bar->tmrMemory()->interval(), 60);
    log->Reads.clear();
    ASSERT_TRUE(WaitFor([&] { return log->Reads.count(QStringLiteral("disk /")) >= 3; }));
    EXPECT_TRUE(follows(QStringLiteral("disk /"), QStringLiteral("cpu"))) << log->Reads.join(' ').toStdString();
}

TEST_F(BarTest, ATickDrawsTheGaugesFromTheMeters) {
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    GaugeBox* box = bar->picMeter(1);
    ASSERT_NE(box, nullptr);
    const QImage before = box->Image().copy();
    // A background-only box is one colour; a drawn gauge is not.
    EXPECT_TRUE(WaitFor([&] { return box->Image() != before; }, 10000));
}

// Counts the paint events of the objects it watches.
struct PaintCounter : QObject {
    std::map<QObject*, int> paints;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints[watched];
        return false;
    }
};

// Five gauges on the right, drawn by the test alone (no timer ticks).
class QuietBarTest : public BarTest {
protected:
    fMain* LoadQuiet() {
        for (const char* file : {"Memory.ini", "CPU.ini"}) home.Write(file, "[Main]\nInterval=0\n");
        home.Write("Drive.ini", "[/]\n[Main]\nInterval=0\n");
        AppSettings.Position = Right;
        fMain* bar = Load();
        if (!bar) return nullptr;
        EXPECT_EQ(bar->GaugeCount(), 5);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(bar));
        return bar;
    }
    void Draw(fMain* bar, int32_t n, int32_t used) {
        DrawPieGauge(bar->picMeter(n), 0xFFFFFF, 255, 0, QStringLiteral("CPU"), used);
    }
    void Watch(fMain* bar) {
        bar->installEventFilter(&counter);
        for (int32_t n = 1; n <= bar->GaugeCount(); ++n) bar->picMeter(n)->installEventFilter(&counter);
    }
    PaintCounter counter;
};

// A changed gauge goes to its own picture window, alone: the box's device
// pixels, once; the toolkit paints nothing. A hidden bar shows nothing, and
// the newest picture once it shows again.
TEST_F(QuietBarTest, AChangedGaugeGoesToItsPictureWindowAlone) {
    fake->MakePictureWindows = true;
    fMain* bar = LoadQuiet();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(fake->Pictures.size(), size_t{5});
    for (int32_t n = 1; n <= 5; ++n) {
        const FakePlatform::Picture& picture = *fake->Pictures[static_cast<size_t>(n - 1)];
        EXPECT_EQ(picture.Parent, bar->Handle()) << n;
        EXPECT_EQ(picture.Place, bar->picMeter(n)->DeviceRect()) << n;
        EXPECT_TRUE(picture.Visible) << n;
        Draw(bar, n, 50);
    }
    QCoreApplication::processEvents();
    Watch(bar);
    for (const auto& picture : fake->Pictures) picture->Shown.clear();

    Draw(bar, 4, 51);
    Draw(bar, 2, 50);
    const FakePlatform::Picture& fourth = *fake->Pictures[3];
    ASSERT_EQ(fourth.Shown.size(), 1);
    EXPECT_EQ(fourth.Shown.front(), bar->picMeter(4)->Image());
    for (size_t i : {0, 1, 2, 4}) EXPECT_TRUE(fake->Pictures[i]->Shown.isEmpty()) << "picture " << i + 1;
    QCoreApplication::processEvents();
    EXPECT_TRUE(counter.paints.empty()) << "the toolkit painted for a gauge that has its own window";

    bar->hide();
    Draw(bar, 4, 52);
    EXPECT_EQ(fourth.Shown.size(), 1) << "a hidden bar shows nothing";
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    ASSERT_FALSE(fourth.Shown.isEmpty());
    EXPECT_EQ(fourth.Shown.last(), bar->picMeter(4)->Image());
    EXPECT_TRUE(fourth.Visible);

    // The boxes go with the bar, and their windows with them.
    UnloadBar();
    for (const auto& picture : fake->Pictures) EXPECT_TRUE(picture->Destroyed);
}

// Where the platform offers no picture window (the display cannot take the
// pixels, or there is none: the offscreen platform), the toolkit repaints the
// changed box alone, and its backing store holds the gauge.
TEST_F(QuietBarTest, WithoutPictureWindowsTheToolkitRepaintsTheChangedBoxAlone) {
    fMain* bar = LoadQuiet();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(fake->Pictures.empty());
    for (int32_t n = 1; n <= 5; ++n) Draw(bar, n, 50);
    QCoreApplication::processEvents();
    Watch(bar);
    GaugeBox* box = bar->picMeter(4);
    Draw(bar, 4, 51);
    Draw(bar, 2, 50);
    ASSERT_TRUE(WaitFor([&] { return counter.paints[box] > 0; }));
    EXPECT_EQ(counter.paints, (std::map<QObject*, int>{{box, 1}})) << "only the changed box is painted";
    const QRect place(box->mapTo(bar, QPoint(0, 0)), box->size());
    const auto* stored = static_cast<const QImage*>(bar->backingStore()->paintDevice());
    EXPECT_EQ(stored->copy(place).convertToFormat(QImage::Format_RGB32), box->Image());
}

// Drive.ini with more sections than a bar holds gauges: the bar stays as long
// as its monitor, and only the gauges that start on it get a box. Past 65 535
// pixels the window system's 16-bit coordinates would put the rest over the
// bar's start. The drives without a box keep their settings and are saved.
TEST_F(BarTest, MoreGaugesThanTheBarHoldsGetBoxesOnlyWhereTheBarIs) {
    constexpr int kDrives = 2000;
    // The test ticks the meters itself.
    for (const char* file : {"Memory.ini", "CPU.ini"}) home.Write(file, "[Main]\nInterval=600000\n");
    QByteArray drives;
    for (int i = 0; i < kDrives - 1; ++i) drives += "[/d" + QByteArray::number(i) + "]\n";
    drives +=
        "[/last]\nEnabled=True\nGraphColor=255\nForeColor=65280\nAlert=10\nTitle=Last\n"
        "[Main]\nGraph=0\nInterval=600000\n";
    home.Write("Drive.ini", drives);
    for (int i = 0; i < kDrives; ++i) fake->Space[QStringLiteral("/d%1").arg(i)] = DiskSpace{true, 1, 4, 1};

    AppSettings.Position = Right;
    fake->MakePictureWindows = true;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), QRect(968, 0, 56, 768));
    // Boxes 49 pixels apart from 26: the 16th starts at 761, the 17th would at 810.
    ASSERT_EQ(bar->GaugeCount(), 16);
    EXPECT_EQ(bar->picMeter(16)->geometry(), QRect(3, 761, 49, 49));
    EXPECT_EQ(LayoutMetrics.GaugeOffset, 400 + 16 * 735);
    auto* drive = qobject_cast<MeterBase*>(bar->Meters(2));
    ASSERT_NE(drive, nullptr);
    ASSERT_EQ(drive->Num(), kDrives);
    EXPECT_EQ(drive->Index(11), 16);
    EXPECT_EQ(drive->Index(12), 0);
    EXPECT_EQ(drive->Index(kDrives - 1), 0);

    // Every figure drawn goes on the bar.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    for (int32_t j = 0; j < bar->MeterSlots(); ++j) qobject_cast<MeterBase*>(bar->Meters(j))->Tick();
    ASSERT_EQ(fake->Pictures.size(), size_t{16});
    for (const auto& picture : fake->Pictures) {
        const QPoint corner(picture->Place.Left, picture->Place.Top);
        EXPECT_TRUE(bar->rect().contains(corner)) << corner.x() << ", " << corner.y();
        EXPECT_FALSE(picture->Shown.isEmpty());
    }

    UnloadBar();
    const QString saved = QString::fromUtf8(home.Read("Drive.ini"));
    EXPECT_EQ(saved.count(QStringLiteral("[/d")), kDrives - 1);
    EXPECT_TRUE(saved.contains(
        QStringLiteral("[/last]\nEnabled=True\nGraphColor=255\nForeColor=65280\nAlert=10\nTitle=Last\n[Main]")));
}

// A longer bar on a new monitor gives the gauges that now start on it their
// boxes; a shorter one takes the boxes past its end away.
TEST_F(BarTest, ANewLengthOfTheBarGivesOrTakesBoxes) {
    QByteArray drives;
    for (int i = 0; i < 30; ++i) drives += "[/d" + QByteArray::number(i) + "]\n";
    home.Write("Drive.ini", drives);
    AppSettings.Position = Right;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GaugeCount(), 16);
    auto* drive = qobject_cast<MeterBase*>(bar->Meters(2));
    ASSERT_NE(drive, nullptr);

    fake->Screen = PixelRect{0, 0, 1024, 1080};
    fake->DesktopWorkArea = PixelRect{0, 0, 1024, 1080};
    fake->ChangeDesktop(DesktopChange::Monitors);
    ASSERT_TRUE(WaitFor([&] { return bar->height() == 1080; }));
    // 26 + 21 × 49 = 1055 is the last start on the bar.
    EXPECT_EQ(bar->GaugeCount(), 22);
    EXPECT_EQ(bar->picMeter(22)->geometry(), QRect(3, 1055, 49, 49));
    EXPECT_TRUE(bar->picMeter(22)->isVisible());
    EXPECT_EQ(drive->Index(17), 22);
    EXPECT_EQ(drive->Index(18), 0);
    EXPECT_EQ(LayoutMetrics.GaugeOffset, 400 + 22 * 735);

    fake->DesktopWorkArea = PixelRect{0, 0, 1024, 600};
    fake->ChangeDesktop(DesktopChange::Monitors);
    ASSERT_TRUE(WaitFor([&] { return bar->height() == 600; }));
    EXPECT_EQ(bar->GaugeCount(), 12);
    EXPECT_EQ(bar->findChildren<GaugeBox*>().size(), 12);
    EXPECT_EQ(drive->Index(7), 12);
    EXPECT_EQ(drive->Index(8), 0);
    EXPECT_EQ(drive->Index(17), 0);
}

TEST_F(BarTest, IntervalOfZeroOrBelowNeverStartsATimer) {
    for (const char* interval : {"0", "-5"}) {
        home.Write("Memory.ini", QByteArray("[Main]\nInterval=") + interval + "\n");
        fMain* bar = Load();
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->tmrMemory()->isActive()) << interval;
        EXPECT_EQ(bar->tmrMemory()->interval(), 0) << interval;
        UnloadBar();
    }
}

TEST_F(BarTest, AMeterWithEverySubMeterDisabledGetsNoBoxButKeepsTicking) {
    home.Write("Memory.ini", "[Physical]\nEnabled=False\n[PageFile]\nEnabled=False\n[Virtual]\nEnabled=False\n");
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GaugeCount(), 2);  // CPU and the drive
    EXPECT_EQ(bar->Meters(1)->Index(0), 1);
    EXPECT_TRUE(bar->tmrMemory()->isActive());
    UnloadBar();
    EXPECT_TRUE(home.Read("Memory.ini").contains("[Virtual]\nEnabled=False"));
}

TEST_F(BarTest, AllDisabledShowsOnlyTheSkin) {
    home.Write("Memory.ini", "[Physical]\nEnabled=False\n[PageFile]\nEnabled=False\n[Virtual]\nEnabled=False\n");
    home.Write("CPU.ini", "[CPU]\nEnabled=False\n");
    home.Write("Drive.ini", "[/]\nEnabled=False\n");
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GaugeCount(), 0);
    EXPECT_EQ(bar->findChildren<GaugeBox*>().size(), 0);
}

TEST_F(BarTest, UnknownNamesLeaveEmptySlotsAndSurplusNamesAreDropped) {
    AppSettings.MeterOrder = QStringLiteral("メモリー Disk CPU ドライブ");
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->MeterSlots(), 3);
    EXPECT_NE(bar->Meters(0), nullptr);
    EXPECT_EQ(bar->Meters(1), nullptr);
    EXPECT_EQ(bar->Meters(2)->Name(), QStringLiteral("CPU"));
    EXPECT_EQ(bar->GaugeCount(), 4);
    EXPECT_FALSE(bar->tmrDrive()->isActive());
    UnloadBar();
    EXPECT_FALSE(QFileInfo::exists(home.File("Drive.ini")));
}

TEST_F(BarTest, TheNineXFamilyHasFourSlotsAndTheResourceMeter) {
    fake->PlayWindows9x();
    AppSettings.MeterOrder = QStringLiteral("リソース メモリー CPU ドライブ");
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(PlatformId, PlatformFamily::Windows9x);
    ASSERT_EQ(bar->MeterSlots(), 4);
    EXPECT_EQ(bar->Meters(0)->Name(), QStringLiteral("リソース"));
    EXPECT_EQ(bar->GaugeCount(), 8);
    EXPECT_TRUE(bar->Menu()->mnuResource()->isEnabled());
    EXPECT_TRUE(bar->tmrResource()->isActive());
}

TEST_F(BarTest, OtherPlatformCodesGetNoMeterSlots) {
    fake->Version = VersionInfo{3, 0, 0, 3};
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->MeterSlots(), 0);
    EXPECT_EQ(bar->GaugeCount(), 0);
}

// --- the painted skin -------------------------------------------------------------

TEST_F(BarTest, PaintBarDrawsBackgroundFrameAndTitleBand) {
    SkinSettings.BackColor = 0x000000;
    SkinSettings.FrameColor = 0x0000FF;      // red
    SkinSettings.TitleBackColor = 0x00FF00;  // green
    SkinSettings.TitleForeColor = 0xFFFFFF;
    AppSettings.Position = Right;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    const QImage image = bar->Background().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(56, 768));
    EXPECT_EQ(QColor(image.pixel(0, 400)), QColor(Qt::red));   // frame, left edge
    EXPECT_EQ(QColor(image.pixel(55, 400)), QColor(Qt::red));  // frame, right edge
    EXPECT_EQ(QColor(image.pixel(28, 766)), QColor(Qt::red));  // frame, bottom edge
    EXPECT_EQ(QColor(image.pixel(28, 400)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(3, 2)), QColor(Qt::green));   // the band covers the top frame
    EXPECT_EQ(QColor(image.pixel(3, 19)), QColor(Qt::green));  // 20 pixels of band show
    EXPECT_EQ(QColor(image.pixel(28, 21)), QColor(Qt::black));
    // Letters in the band, clear of the bar's sides (TitleBand tests their places).
    int white = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 56; ++x) white += QColor(image.pixel(x, y)) == QColor(Qt::white);
    EXPECT_GT(white, 20);
    for (int y = 0; y < 20; ++y)
        for (int x : {0, 1, 54, 55}) EXPECT_NE(QColor(image.pixel(x, y)), QColor(Qt::white)) << x << "," << y;
}

TEST_F(BarTest, HorizontalBarCarriesItsBandAtTheLeftEnd) {
    SkinSettings.BackColor = 0x000000;
    SkinSettings.OuterFrame = false;
    SkinSettings.TitleBackColor = 0x00FF00;
    AppSettings.Position = Bottom;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    const QImage image = bar->Background().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(QColor(image.pixel(2, 50)), QColor(Qt::green));
    EXPECT_EQ(QColor(image.pixel(19, 50)), QColor(Qt::green));  // 20 pixels of band show
    EXPECT_EQ(QColor(image.pixel(25, 28)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(500, 0)), QColor(Qt::black));  // no frame, no band along the top
}

// The letters of KOVA in the title band, white on green: none over another,
// the same room between each two (within a pixel), all within the band, on
// vertical and horizontal bars of both sizes. Their face is the same in every
// locale (UserInterface_test), so these places are those users see.
struct BandCase {
    SkinSize size;
    DockEdge position;
};

void PrintTo(const BandCase& c, std::ostream* os) {
    *os << "size " << static_cast<int>(c.size) << " edge " << static_cast<int>(c.position);
}

class TitleBand : public BarTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(TitleBand, LettersStandApartEvenly) {
    SkinSettings.Size = GetParam().size;
    SkinSettings.BackColor = 0x000000;
    SkinSettings.OuterFrame = false;
    SkinSettings.TitleBackColor = 0x00FF00;
    SkinSettings.TitleForeColor = 0xFFFFFF;
    AppSettings.Position = GetParam().position;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    const QImage image = bar->Background().convertToFormat(QImage::Format_RGB32);
    const bool vertical = IsVertical(GetParam().position);
    // Along the word: the bar's width for a word across a vertical bar's top,
    // its height for letters one under the other at a horizontal bar's end.
    const int along = vertical ? image.width() : image.height();
    const auto ink = [&](int a, int b) {
        const QColor c = vertical ? image.pixelColor(a, b) : image.pixelColor(b, a);
        return c.red() > 64;  // the band is pure green, the background black
    };
    std::vector<std::pair<int, int>> runs;  // first and last line with ink
    int inkFrom = 1000, inkTo = -1;         // across the band
    for (int a = 0; a < along; ++a) {
        bool any = false;
        for (int b = 0; b < 28; ++b) {
            if (!ink(a, b)) continue;
            any = true;
            inkFrom = std::min(inkFrom, b);
            inkTo = std::max(inkTo, b);
        }
        if (!any) continue;
        if (!runs.empty() && runs.back().second == a - 1)
            runs.back().second = a;
        else
            runs.emplace_back(a, a);
    }
    ASSERT_EQ(runs.size(), 4u) << "K, O, V and A apart";
    std::vector<int> gaps;
    for (size_t i = 1; i < runs.size(); ++i) gaps.push_back(runs[i].first - runs[i - 1].second - 1);
    const auto [least, most] = std::minmax_element(gaps.begin(), gaps.end());
    EXPECT_GE(*least, 1);
    EXPECT_LE(*most - *least, 1) << gaps[0] << ", " << gaps[1] << ", " << gaps[2];
    EXPECT_GE(runs.front().first, 1);
    EXPECT_LT(runs.back().second, along - 1);
    // Across: inside the 20 pixels of band that show.
    EXPECT_GE(inkFrom, 1);
    EXPECT_LE(inkTo, 18);
}

INSTANTIATE_TEST_SUITE_P(SizesAndEdges, TitleBand,
                         ::testing::Values(BandCase{Large, Right}, BandCase{Small, Right}, BandCase{Large, Left},
                                           BandCase{Large, Bottom}, BandCase{Small, Bottom}, BandCase{Small, Top}));

TEST_F(BarTest, WithoutTitleBandTheTopIsBackground) {
    SkinSettings.BackColor = 0x000000;
    SkinSettings.OuterFrame = false;
    SkinSettings.TitleBar = false;
    AppSettings.Position = Right;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    const QImage image = bar->Background().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 56; ++x) ASSERT_EQ(QColor(image.pixel(x, y)), QColor(Qt::black)) << x << "," << y;
}

// --- translucency, top-most, the menu -------------------------------------------------

struct AlphaCase {
    const char* what;
    VersionInfo version;
    bool compositor;
    bool clear;
    bool applied;
};

class BarTranslucency : public BarTest, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(BarTranslucency, AppliedOnlyWhereAllowedAndAskedFor) {
    const AlphaCase c = GetParam();
    fake->Version = c.version;
    fake->Translucent = c.compositor;
    DetectWindowsVersion();
    SkinSettings.Clear = c.clear;
    SkinSettings.Transparency = 200;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    if (c.applied)
        EXPECT_EQ(fake->AlphaCalls, (QList<QPair<NativeWindow, int32_t>>{{bar->Handle(), 200}})) << c.what;
    else
        EXPECT_TRUE(fake->AlphaCalls.isEmpty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Gate, BarTranslucency,
                         ::testing::Values(AlphaCase{"compositor", {106, 1, 0, 2}, true, true, true},
                                           AlphaCase{"no compositor", {106, 1, 0, 2}, false, true, false},
                                           AlphaCase{"skin not clear", {106, 1, 0, 2}, true, false, false},
                                           AlphaCase{"Windows 2000", {5, 0, 2195, 2}, false, true, true},
                                           AlphaCase{"Windows XP", {5, 1, 2600, 2}, false, true, true},
                                           AlphaCase{"Windows 98", {4, 10, 1998, 1}, false, true, false}));

TEST_F(BarTest, TopMostOnShowAndOnEveryFocusChange) {
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(fake->TopMostCalls, QList<NativeWindow>{bar->Handle()});
    EXPECT_TRUE(bar->windowFlags() & Qt::WindowStaysOnTopHint);
    for (QEvent::Type type : {QEvent::WindowActivate, QEvent::WindowDeactivate}) {
        QEvent e(type);
        QApplication::sendEvent(bar, &e);
    }
    EXPECT_EQ(fake->TopMostCalls.size(), 3);

    UnloadBar();
    fake->TopMostCalls.clear();
    AppSettings.TopMost = false;
    bar = Load();
    ASSERT_NE(bar, nullptr);
    QEvent e(QEvent::WindowActivate);
    QApplication::sendEvent(bar, &e);
    EXPECT_TRUE(fake->TopMostCalls.isEmpty());
    EXPECT_FALSE(bar->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(BarTest, RightClickOnTheBarOrAGaugePopsUpTheMenu) {
    AppSettings.Position = Right;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    QMenu* menu = bar->Menu()->mnuMain();

    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(20, 700));
    EXPECT_FALSE(menu->isVisible());
    QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(20, 700));
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    QTest::mouseClick(bar->picMeter(2), Qt::RightButton);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

TEST_F(BarTest, MenuGroupsFollowTheSettings) {
    AppSettings.ShowDesktopMenu = false;
    AppSettings.CloseMenuItems[1] = false;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    auto visible = [&](const QString& name) {
        for (QAction* a : bar->Menu()->mnuMain()->actions())
            if (a->objectName() == name) return a->isVisible();
        ADD_FAILURE() << name.toStdString();
        return false;
    };
    EXPECT_FALSE(visible("mnuDesktop0"));
    EXPECT_FALSE(visible("mnuBar5"));
    EXPECT_TRUE(visible("mnuClose0"));
    EXPECT_FALSE(visible("mnuClose1"));
}

// A dock like the X11 one, on a desktop with no common way to arrange the
// windows of other programs.
class DockWithoutArranging : public WorkAreaDock {
public:
    bool ArrangesWindows() const override { return false; }
};

TEST_F(BarTest, DesktopCommandsAreGreyedWithTheReasonWhereTheDockCannotArrangeWindows) {
    const auto items = [](fMain* bar) {
        std::map<QString, QAction*> byName;
        for (QAction* a : bar->Menu()->mnuMain()->actions()) byName[a->objectName()] = a;
        return byName;
    };
    const QString desktop[] = {"mnuDesktop0", "mnuDesktop1", "mnuDesktop2", "mnuDesktop3", "mnuDesktop4"};
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    for (const QString& name : desktop) {
        QAction* a = items(bar)[name];
        ASSERT_NE(a, nullptr) << name.toStdString();
        EXPECT_TRUE(a->isEnabled()) << name.toStdString();
        EXPECT_EQ(a->toolTip(), QString(a->text()).remove(QLatin1Char('&'))) << "no reason given where none is due";
    }
    EXPECT_FALSE(bar->Menu()->mnuMain()->toolTipsVisible());
    UnloadBar();

    fake->DockFactory = [] { return std::make_unique<DockWithoutArranging>(); };
    bar = Load();
    ASSERT_NE(bar, nullptr);
    for (const QString& name : desktop) {
        QAction* a = items(bar)[name];
        EXPECT_FALSE(a->isEnabled()) << name.toStdString();
        EXPECT_EQ(a->toolTip(),
                  QStringLiteral("このデスクトップには、ほかのプログラムのウィンドウを並べる共通の方法がありません。"))
            << name.toStdString();
        EXPECT_TRUE(a->isVisible()) << "greyed, not hidden";
    }
    EXPECT_TRUE(bar->Menu()->mnuMain()->toolTipsVisible());
    for (const QString& other : {"mnuOption", "mnuClose0", "mnuQuit"}) EXPECT_TRUE(items(bar)[other]->isEnabled());
}

// The window manager answers a change of the work area in its own time; the
// bar goes on meanwhile and shows once it lies in its place.
TEST_F(BarTest, TheBarShowsInItsPlaceOnceTheWindowManagerHasAnswered) {
    AppSettings.Position = Right;
    fake->HoldWorkArea = true;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible()) << "shown before it lies in its place";
    EXPECT_EQ(fake->WorkAreaSets, QList<PixelRect>{Screen}) << "measured before the old strip was given back";
    EXPECT_EQ(fake->StrutWindow, NativeWindow{0});
    fake->SettleWorkArea();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry(), QRect(968, 0, 56, 768));
    EXPECT_EQ(bar->GaugeCount(), 5);
    EXPECT_EQ(bar->Background().height(), 768);
    EXPECT_EQ(fake->StrutWindow, bar->Handle());
    EXPECT_EQ(fake->TopMostCalls, QList<NativeWindow>{bar->Handle()});

    // Two monitor changes while the answer to the first is out: the bar docks
    // for the newest alone.
    fake->HoldWorkArea = true;
    fake->DesktopWorkArea = PixelRect{0, 0, 1024, 600};
    fake->ChangeDesktop(DesktopChange::Monitors);
    ASSERT_TRUE(WaitFor([&] { return fake->Unsettled.size() == 1; }));
    fake->ChangeDesktop(DesktopChange::Monitors);
    ASSERT_TRUE(WaitFor([&] { return fake->Unsettled.size() == 2; }));
    const qsizetype places = fake->WindowPlaces.size();
    fake->SettleWorkArea();
    EXPECT_EQ(bar->BarDevice(), (PixelRect{968, 0, 1024, 600}));
    EXPECT_EQ(bar->Background().height(), 600);
    EXPECT_EQ(fake->WindowPlaces.size(), places + 1);

    // Gone before the answer came: the answer places nothing.
    fake->HoldWorkArea = true;
    fake->ChangeDesktop(DesktopChange::Monitors);
    ASSERT_TRUE(WaitFor([&] { return fake->Unsettled.size() == 1; }));
    UnloadBar();
    fake->SettleWorkArea();
    EXPECT_EQ(fake->WindowPlaces.size(), places + 1);
    EXPECT_EQ(fake->StrutWindow, NativeWindow{0});
    EXPECT_EQ(fake->WorkArea, Screen);
}

// --- phantom mode on the bar ------------------------------------------------------------

TEST_F(BarTest, PhantomBarHidesOverItsOwnSurfaceOnlyAndComesBack) {
    SkinSettings.Mode = SkinMode::Phantom;
    AppSettings.Position = Right;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));

    // Over a gauge box the bar stays.
    PointerTo(bar->picMeter(1), QPoint(24, 24));
    EXPECT_TRUE(bar->isVisible());
    // Over the bar's own margin it vanishes at once and polls for the pointer.
    PointerTo(bar, QPoint(28, 700));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(bar->tmrPhantom()->isActive());
    // Away from the rectangle, it is back within an interval or so.
    QCursor::setPos(QPoint(100, 100));
    EXPECT_TRUE(WaitFor([&] { return bar->isVisible(); }, 5000));
    EXPECT_FALSE(bar->tmrPhantom()->isActive());

    QPointer<cPhantom> phantom = bar->Phantom();
    UnloadBar();
    EXPECT_TRUE(phantom.isNull());
    EXPECT_FALSE(bar->tmrPhantom()->isActive());
}

// --- the later kinds' groundwork: timers, per-processor gauges, tooltips, warnings ---------

// Every kind has a timer of its own, named after it; the older kinds' keep
// their names.
TEST_F(BarTest, EveryKindHasATimerNamedAfterIt) {
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    for (const MeterKindInfo& kind : MeterKinds())
        EXPECT_EQ(bar->OwnTimer(kind.Kind)->objectName(), QString::fromLatin1(kind.TimerName));
    EXPECT_EQ(bar->OwnTimer(MeterKind::Memory)->objectName(), "tmrMemory");
}

// One CPU gauge per processor, after the memory gauges and before the drive.
TEST_F(BarTest, APerProcessorCpuMeterHasAGaugeForEachProcessor) {
    fake->PlayLinuxDevices();  // two processors
    home.Write("CPU.ini", "[Main]\nPerProcessor=True\n");
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GaugeCount(), 6);
    EXPECT_EQ(bar->Meters(1)->Index(0), 4);
    EXPECT_EQ(bar->Meters(1)->Index(1), 5);
    EXPECT_EQ(bar->Meters(2)->Index(0), 6);
    qobject_cast<MeterBase*>(bar->Meters(1))->Tick();
    EXPECT_EQ(bar->picMeter(4)->LastDrawing()->Title, "CPU0");
    EXPECT_EQ(bar->picMeter(5)->LastDrawing()->Title, "CPU1");
    UnloadBar();
    EXPECT_EQ(ReadIniString("Main", "PerProcessor", "", home.File("CPU.ini")), "True");
}

// Hovering a gauge shows the exact figures of its last tick; the bar's own
// surface and a gauge not yet drawn show none.
TEST_F(BarTest, HoveringAGaugeShowsItsFigures) {
    for (const char* file : {"Memory.ini", "CPU.ini", "Drive.ini"}) home.Write(file, "[Main]\nInterval=600000\n");
    home.Write("Drive.ini", "[/]\n[Main]\nInterval=600000\n");
    AppSettings.Position = Right;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GaugeCount(), 5);
    const auto hover = [&](QWidget* on, QPoint at) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, at, on->mapToGlobal(at));
        QApplication::sendEvent(on, &help);
        // A gauge without figures leaves the request unanswered.
        return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QPoint middle(20, 20);
    EXPECT_EQ(hover(bar->picMeter(1), middle), QString()) << "nothing ticked yet";
    for (int32_t j = 0; j < bar->MeterSlots(); ++j) qobject_cast<MeterBase*>(bar->Meters(j))->Tick();
    const struct {
        int32_t box;
        int32_t slot, gauge;
        const char* starts;
    } gauges[] = {{1, 0, 0, "物理メモリ\n"},
                  {2, 0, 1, "ﾍﾟｰｼﾞﾌｧｲﾙ\n"},
                  {3, 0, 2, "仮想メモリ\n"},
                  {4, 1, 0, "CPU\n使用率："},
                  {5, 2, 0, "/\n使用："}};
    for (const auto& g : gauges) {
        const QString tip = hover(bar->picMeter(g.box), middle);
        EXPECT_EQ(tip, bar->Meters(g.slot)->Tip(g.gauge)) << g.box;
        EXPECT_TRUE(tip.startsWith(QString::fromUtf8(g.starts))) << tip.toStdString();
    }
    EXPECT_EQ(hover(bar, QPoint(5, 5)), QString()) << "the title band";
}

// A pointer that rests on a gauge brings its tooltip up by itself, although a
// dock is never the active window.
TEST_F(BarTest, APointerRestingOnAGaugeBringsItsTooltipUp) {
    AppSettings.Position = Right;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    qobject_cast<MeterBase*>(bar->Meters(2))->Tick();
    const QString expected = bar->Meters(2)->Tip(0);
    ASSERT_FALSE(expected.isEmpty());
    // Another window has the focus, as it always has while a dock shows.
    QWidget other;
    other.setGeometry(100, 100, 200, 200);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &other; }));
    QToolTip::hideText();
    PointerTo(bar->picMeter(5), QPoint(20, 20));
    EXPECT_TRUE(WaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == expected; }));
    QCursor::setPos(QPoint(100, 100));
    QToolTip::hideText();
}

// In phantom mode the bar gives way to the pointer: no tooltips.
TEST_F(BarTest, PhantomModeShowsNoTooltips) {
    SkinSettings.Mode = SkinMode::Phantom;
    AppSettings.Position = Right;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    for (int32_t j = 0; j < bar->MeterSlots(); ++j) qobject_cast<MeterBase*>(bar->Meters(j))->Tick();
    ASSERT_FALSE(bar->Meters(0)->Tip(0).isEmpty());
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, QPoint(20, 20), bar->picMeter(1)->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(bar->picMeter(1), &help);
    EXPECT_FALSE(help.isAccepted());
    EXPECT_FALSE(QToolTip::isVisible());
}

// A drive past its level is drawn in the warning colour on the bar, and its
// tooltip says so.
TEST_F(BarTest, ADrivePastItsLevelWarnsOnTheBar) {
    home.Write("Drive.ini", "[/]\nAlert=20\nGraphColor=100\n[Main]\nInterval=600000\n");
    fake->Space["/"] = DiskSpace{true, 15ull << 30, 100ull << 30, 15ull << 30};
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    auto* drive = qobject_cast<MeterBase*>(bar->Meters(2));
    drive->Tick();
    EXPECT_EQ(bar->picMeter(5)->LastDrawing()->GraphColor, 255);
    EXPECT_TRUE(drive->Tip(0).endsWith("\n警告：空き 20%以下"));
    fake->Space["/"] = DiskSpace{true, 50ull << 30, 100ull << 30, 50ull << 30};
    drive->Tick();
    EXPECT_EQ(bar->picMeter(5)->LastDrawing()->GraphColor, 100);
}

// --- the kinds with a gauge per device, on the fixture machines ----------------------------

// The meter of a kind on the bar; nullptr when the order has none.
MeterBase* MeterOfKind(const fMain* bar, MeterKind kind) {
    for (int32_t j = 0; j < bar->MeterSlots(); ++j)
        if (bar->Meters(j) && bar->Meters(j)->Kind() == kind) return qobject_cast<MeterBase*>(bar->Meters(j));
    return nullptr;
}

// What gauge i of a meter drew on the bar at its last tick.
std::optional<GaugeBox::Drawing> DrawnOnBar(const fMain* bar, const Meter* meter, int32_t i) {
    const int32_t n = meter->Index(i);
    if (n < 1 || n > bar->GaugeCount()) return std::nullopt;
    return bar->picMeter(n)->LastDrawing();
}

// A new folder on each fixture machine: the default order takes the network
// and disk-activity kinds, each with a gauge per interface up (not loopback,
// not a bond's member) and per whole disk (no partition, loop, RAM disk or
// stacked device), and a tick draws them from the machine's files.
TEST_F(BarTest, TheFixtureMachinesShowAGaugePerInterfaceAndDisk) {
    const struct {
        const char* Machine;
        QStringList Interfaces;
        QStringList Disks;
    } cases[] = {
        {"laptop", {"wlan0"}, {"nvme0n1"}},
        {"server", {"bond0"}, {"sda", "sdb", "sdc", "sdd", "sde", "sdf", "nvme0n1", "nvme1n1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Machine);
        TempFolder folder;  // a new folder of its own
        fake->Machine = std::make_shared<LinuxPlatform>(FixtureMachinePath(QString::fromUtf8(c.Machine)));
        ASSERT_TRUE(MainStartup());
        AppSettings.Position = Top;  // room for twenty gauges
        EXPECT_TRUE(AppSettings.MeterOrder.contains(QStringLiteral("ネットワーク")));
        EXPECT_TRUE(AppSettings.MeterOrder.contains(QStringLiteral("ディスク")));
        fMain* bar = Load();
        ASSERT_NE(bar, nullptr);
        MeterBase* network = MeterOfKind(bar, MeterKind::Network);
        MeterBase* disk = MeterOfKind(bar, MeterKind::Disk);
        ASSERT_TRUE(network && disk);
        for (int32_t j = 0; j < bar->MeterSlots(); ++j)
            if (auto* meter = qobject_cast<MeterBase*>(bar->Meters(j))) meter->Tick();
        const auto titles = [&](const Meter* meter) {
            QStringList shown;
            for (int32_t i = 0; i < meter->Num(); ++i)
                if (const auto drawn = DrawnOnBar(bar, meter, i)) shown << drawn->Title;
            return shown;
        };
        EXPECT_EQ(titles(network), c.Interfaces);
        EXPECT_EQ(titles(disk), c.Disks);
        EXPECT_TRUE(network->Tip(0).startsWith(c.Interfaces.front() + QStringLiteral("（受信＋送信）\n受信：")))
            << network->Tip(0).toStdString();
        EXPECT_TRUE(disk->Tip(0).contains(QStringLiteral("\n稼働率："))) << disk->Tip(0).toStdString();
        UnloadBar();
        DeleteUnloadedBars();
        EXPECT_EQ(ReadIniString(c.Interfaces.front(), "Title", "", folder.File("Network.ini")), c.Interfaces.front());
    }
}

// On the laptop, traffic and disk activity show at the next tick; an
// interface that goes shows a dash with one line on standard error, and its
// figures again once it is back.
TEST_F(BarTest, ALaptopsInterfaceAndDiskFollowTheirCountersAndTheInterfaceMayGo) {
    FixtureMachineCopy laptop(QStringLiteral("laptop"));
    ASSERT_TRUE(laptop.IsValid());
    fake->Machine = std::make_shared<LinuxPlatform>(laptop.Path());
    AppSettings.MeterOrder = QStringLiteral("ネットワーク ディスク");
    for (const char* file : {"Network.ini", "Disk.ini"}) home.Write(file, "[Main]\nInterval=600000\n");
    AppSettings.Position = Right;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    MeterBase* network = MeterOfKind(bar, MeterKind::Network);
    MeterBase* disk = MeterOfKind(bar, MeterKind::Disk);
    ASSERT_TRUE(network && disk);
    ASSERT_EQ(network->Num(), 1);
    ASSERT_EQ(disk->Num(), 1);

    // A hundred megabytes received, and the disk busy all the time since.
    const QByteArray dev = laptop.Read(QStringLiteral("proc/net/dev"));
    const QByteArray stats = laptop.Read(QStringLiteral("proc/diskstats"));
    laptop.Write(QStringLiteral("proc/net/dev"), QByteArray(dev).replace("1843926337", "1943926337"));
    laptop.Write(QStringLiteral("proc/diskstats"), QByteArray(stats).replace(" 0 240123 ", " 0 99240123 "));
    network->Tick();
    disk->Tick();
    // The speed of wlan0 is unknown: the share is of the 100 Mbit/s maximum.
    EXPECT_EQ(DrawnOnBar(bar, network, 0)->Used, 100);
    // The rate: how much depends on the time between the ticks.
    const QString rate = DrawnOnBar(bar, network, 0)->Text;
    EXPECT_TRUE(rate.endsWith(QLatin1Char('M')) || rate.endsWith(QLatin1Char('G'))) << rate.toStdString();
    EXPECT_EQ(DrawnOnBar(bar, disk, 0)->Used, 100);
    EXPECT_EQ(DrawnOnBar(bar, disk, 0)->Text, QString());  // the percentage

    QByteArray without;
    for (const QByteArray& line : dev.split('\n'))
        if (!line.contains("wlan0:")) without += line + '\n';
    laptop.Write(QStringLiteral("proc/net/dev"), without);
    StderrCapture err;
    for (int tick = 0; tick < 3; ++tick) {
        network->Tick();
        EXPECT_EQ(DrawnOnBar(bar, network, 0)->Text, NoFigureText());
        EXPECT_EQ(DrawnOnBar(bar, network, 0)->GraphColor, kNoFigureColor);
    }
    const std::string lines = err.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_NE(lines.find("wlan0"), std::string::npos) << lines;

    laptop.Write(QStringLiteral("proc/net/dev"), dev);
    network->Tick();
    EXPECT_EQ(DrawnOnBar(bar, network, 0)->Text, QStringLiteral("0"));
    EXPECT_NE(DrawnOnBar(bar, network, 0)->GraphColor, kNoFigureColor);
}

// A network card plugged in while the bar runs gets its gauge at the tick
// that sees it, after the interface already shown; the disk's gauge after
// it moves on and keeps being drawn.
TEST_F(BarTest, AnInterfaceThatComesGetsItsGaugeOnTheBar) {
    const auto up = NetworkLink{true, true, 1000};
    fake->NetworkInterfaces = {NetworkInterface{"wlan0", up, false, false, "wlan", {}}};
    fake->NetworkDefault = NetworkSample{true, 0, {NetworkCounters{"wlan0"}}};
    DiskActivity sda;
    sda.Name = QStringLiteral("sda");
    fake->DiskDefault = DiskActivitySample{true, 0, {sda}};
    AppSettings.MeterOrder = QStringLiteral("メモリー ネットワーク ディスク");
    home.Write("Network.ini", "[wlan0]\nTitle=WiFi\n[Main]\nInterval=600000\n");
    home.Write("Disk.ini", "[Main]\nInterval=600000\n");
    AppSettings.Position = Right;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GaugeCount(), 5);
    MeterBase* network = MeterOfKind(bar, MeterKind::Network);
    MeterBase* disk = MeterOfKind(bar, MeterKind::Disk);
    EXPECT_EQ(disk->Index(0), 5);
    fake->NetworkInterfaces.push_back(NetworkInterface{"enx00e04c680001", up, false, false, {}, {}});
    fake->NetworkDefault.Interfaces.push_back(NetworkCounters{"enx00e04c680001"});
    network->Tick();
    EXPECT_EQ(Bar(), bar);
    EXPECT_EQ(bar->GaugeCount(), 6);
    ASSERT_EQ(network->Num(), 2);
    EXPECT_EQ(network->Title(0), QStringLiteral("WiFi"));
    EXPECT_EQ(network->Index(1), 5);
    EXPECT_EQ(DrawnOnBar(bar, network, 1)->Title, QStringLiteral("enx00e04c680001"));
    EXPECT_EQ(disk->Index(0), 6);
    disk->Tick();
    EXPECT_EQ(DrawnOnBar(bar, disk, 0)->Title, QStringLiteral("sda"));
    UnloadBar();
    EXPECT_EQ(ReadIniString("enx00e04c680001", "Enabled", "", home.File("Network.ini")), QStringLiteral("True"));
}

// A later kind the order leaves out has no meter to answer its menu item: the
// item is greyed, its tooltip says how to get the meter. Named in the order,
// the item asks for its dialog.
TEST_F(BarTest, ALaterKindLeftOutOfTheOrderHasItsItemGreyedWithTheWayToIt) {
    fake->Machine = std::make_shared<LinuxPlatform>(FixtureMachinePath("laptop"));
    AppSettings.MeterOrder = QStringLiteral("メモリー CPU ネットワーク");
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(PlatformId, PlatformFamily::NT);
    QAction* network = bar->Menu()->MeterItem(MeterKind::Network);
    QAction* sensor = bar->Menu()->MeterItem(MeterKind::Sensor);
    ASSERT_TRUE(network && sensor);
    EXPECT_TRUE(network->isEnabled());
    EXPECT_FALSE(network->toolTip().contains(QStringLiteral("順序")));
    EXPECT_FALSE(sensor->isEnabled());
    EXPECT_TRUE(sensor->toolTip().contains(QStringLiteral("順序"))) << sensor->toolTip().toStdString();
    // The older kinds' items stay as they always were, in the order or not.
    EXPECT_TRUE(bar->Menu()->mnuDrive()->isEnabled());

    network->trigger();
    EXPECT_TRUE(WaitFor([] { return Bar() == nullptr; }));
    QStringList opened;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<fMain*>(w) && !qobject_cast<QMenu*>(w)) {
            opened << w->windowTitle();
            w->hide();
            w->deleteLater();
        }
    EXPECT_EQ(opened, QStringList{QStringLiteral("KOVA - ネットワークメーター設定")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The laptop: a new folder's order takes its temperatures and its battery.
// The CPU package and the battery get gauges after the older kinds' and show
// the degrees and the charge with its mark, the exact figures on hover, and
// keep ticking. With KOVA_TEST_SCREENSHOTS naming a folder, the bar is left
// there as laptop-bar.png.
TEST_F(BarTest, TheLaptopShowsItsTemperatureAndItsBattery) {
    fake->Machine = std::make_shared<LinuxPlatform>(FixtureMachinePath("laptop"));
    AppSettings.MeterOrder = DefaultMeterOrder(PlatformFamily::NT);
    EXPECT_TRUE(AppSettings.MeterOrder.endsWith(QStringLiteral("温度 バッテリー")) ||
                AppSettings.MeterOrder.contains(QStringLiteral("温度 バッテリー ")))
        << AppSettings.MeterOrder.toStdString();
    for (const char* file : {"Sensor.ini", "Battery.ini"}) home.Write(file, "[Main]\nInterval=100\n");
    AppSettings.Position = Right;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    MeterBase* sensor = MeterOfKind(bar, MeterKind::Sensor);
    MeterBase* battery = MeterOfKind(bar, MeterKind::Battery);
    ASSERT_NE(sensor, nullptr);
    ASSERT_NE(battery, nullptr);
    ASSERT_EQ(sensor->Num(), 11);
    int32_t package = -1;
    for (int32_t i = 0; i < sensor->Num(); ++i) {
        if (!sensor->Enabled(i)) continue;
        EXPECT_EQ(package, -1) << "one sensor shown";
        package = i;
    }
    ASSERT_GE(package, 0);
    const int32_t sensorBox = sensor->Index(package);
    const int32_t batteryBox = battery->Index(0);
    EXPECT_GT(sensorBox, 5) << "after memory, the CPU and the drive";
    EXPECT_EQ(batteryBox, sensorBox + 1);
    // Drawn by their own timers.
    ASSERT_TRUE(
        WaitFor([&] { return bar->picMeter(sensorBox)->LastDrawing() && bar->picMeter(batteryBox)->LastDrawing(); }));
    const GaugeBox::Drawing temperature = *bar->picMeter(sensorBox)->LastDrawing();
    EXPECT_EQ(temperature.Title, "CPU");
    EXPECT_EQ(temperature.Text, QStringLiteral("52°C"));
    EXPECT_EQ(temperature.Used, 52);
    const GaugeBox::Drawing charge = *bar->picMeter(batteryBox)->LastDrawing();
    EXPECT_EQ(charge.Title, "BAT0");
    EXPECT_EQ(charge.Text, "57%+");
    EXPECT_EQ(charge.Used, 57);

    const auto hover = [&](QWidget* on) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, QPoint(20, 20), on->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(on, &help);
        return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_TRUE(hover(bar->picMeter(sensorBox)).startsWith(QStringLiteral("coretemp Package id 0\n温度：52.0°C")));
    EXPECT_TRUE(hover(bar->picMeter(batteryBox)).contains(QStringLiteral("満充電まで：1時間01分")));
    QToolTip::hideText();

    if (const QString folder = qEnvironmentVariable("KOVA_TEST_SCREENSHOTS"); !folder.isEmpty()) {
        for (int32_t j = 0; j < bar->MeterSlots(); ++j)
            if (auto* meter = qobject_cast<MeterBase*>(bar->Meters(j))) meter->Tick();
        bar->grab().save(QDir(folder).filePath(QStringLiteral("laptop-bar.png")));
    }

    UnloadBar();
    EXPECT_EQ(ReadIniString("coretemp@coretemp.0/Package id 0", "Enabled", "", home.File("Sensor.ini")), "True");
    EXPECT_EQ(ReadIniString("BAT0", "Enabled", "", home.File("Battery.ini")), "True");
}

// An order naming the temperature and the battery on a machine with neither:
// no gauge for them, nothing said, the other gauges as always.
TEST_F(BarTest, AnOrderNamingKindsTheMachineLacksShowsNothingForThem) {
    AppSettings.MeterOrder = QStringLiteral("メモリー CPU ドライブ 温度 バッテリー");
    StderrCapture err;
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->MeterSlots(), 5);
    EXPECT_EQ(bar->GaugeCount(), 5);
    ASSERT_NE(MeterOfKind(bar, MeterKind::Sensor), nullptr);
    EXPECT_EQ(MeterOfKind(bar, MeterKind::Sensor)->Num(), 0);
    EXPECT_EQ(MeterOfKind(bar, MeterKind::Battery)->Num(), 0);
    for (int32_t j = 0; j < bar->MeterSlots(); ++j) qobject_cast<MeterBase*>(bar->Meters(j))->Tick();
    UnloadBar();
    EXPECT_EQ(err.Lines(), "");
}

// A battery put in while the bar runs gets its gauge at the battery's next
// tick, in the battery's place of the order; the gauges after it move on.
TEST_F(BarTest, ABatteryPutInWhileRunningTakesItsPlaceOnTheBar) {
    AppSettings.MeterOrder = QStringLiteral("メモリー バッテリー CPU");
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    MeterBase* battery = MeterOfKind(bar, MeterKind::Battery);
    MeterBase* cpu = MeterOfKind(bar, MeterKind::Cpu);
    ASSERT_NE(battery, nullptr);
    ASSERT_NE(cpu, nullptr);
    ASSERT_EQ(battery->Num(), 0);
    const int32_t gauges = bar->GaugeCount();
    const int32_t cpuBox = cpu->Index(0);
    ASSERT_EQ(cpuBox, gauges);

    BatteryStatus bat0;
    bat0.Name = QStringLiteral("BAT0");
    bat0.Ok = true;
    bat0.State = BatteryState::Discharging;
    bat0.Percent = 64;
    fake->Batteries = {bat0};
    battery->Tick();
    EXPECT_EQ(bar->GaugeCount(), gauges + 1);
    EXPECT_EQ(battery->Index(0), cpuBox);
    EXPECT_EQ(cpu->Index(0), cpuBox + 1);
    ASSERT_TRUE(bar->picMeter(cpuBox)->LastDrawing().has_value());
    EXPECT_EQ(bar->picMeter(cpuBox)->LastDrawing()->Text, "64%-");
    cpu->Tick();
    ASSERT_TRUE(bar->picMeter(cpuBox + 1)->LastDrawing().has_value());
    EXPECT_EQ(bar->picMeter(cpuBox + 1)->LastDrawing()->Title, "CPU");
    UnloadBar();
    EXPECT_EQ(ReadIniString("BAT0", "Enabled", "", home.File("Battery.ini")), "True");
}

// --- unload and the life cycle -------------------------------------------------------------

TEST_F(BarTest, UnloadSavesSettingsWritesMeterFilesAndGivesTheStripBack) {
    AppSettings.Position = Left;
    Load();
    EXPECT_FALSE(QFileInfo::exists(home.File("Memory.ini")));  // nothing is written on load
    UnloadBar();
    EXPECT_EQ(Bar(), nullptr);
    EXPECT_EQ(fake->WorkArea, Screen);
    EXPECT_EQ(fake->StrutWindow, NativeWindow{0});
    EXPECT_EQ(ReadIniLong("Main", "Position", -1, IniPath), 2);
    EXPECT_EQ(ReadIniString("Meter", "Order", "", IniPath), NtOrder);
    for (const char* file : {"Memory.ini", "CPU.ini", "Drive.ini"})
        EXPECT_TRUE(QFileInfo::exists(home.File(file))) << file;
    EXPECT_TRUE(home.Read("Drive.ini").startsWith("[/]\n"));
    EXPECT_FALSE(QFileInfo::exists(home.File("Resource.ini")));
    UnloadBar();  // a second unload does nothing
}

TEST_F(BarTest, LoadUnloadCyclesLeaveNothingBehind) {
    const int before = QApplication::topLevelWidgets().size();
    for (int cycle = 0; cycle < 3; ++cycle) {
        AppSettings.Position = static_cast<DockEdge>(cycle);
        fMain* bar = Load();
        ASSERT_NE(bar, nullptr);
        QPointer<fMain> window = bar;
        QPointer<QTimer> timer = bar->tmrMemory();
        QList<QPointer<Meter>> meters;
        for (int32_t j = 0; j < bar->MeterSlots(); ++j) meters << QPointer<Meter>(bar->Meters(j));
        QPointer<MainMenu> menu = bar->Menu();
        ASSERT_EQ(meters.size(), 3);

        UnloadBar();
        for (const auto& m : meters) EXPECT_TRUE(m.isNull());  // released at once
        EXPECT_FALSE(timer->isActive());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(fake->WorkArea, Screen);

        DeleteUnloadedBars();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
        EXPECT_TRUE(timer.isNull());
        EXPECT_TRUE(menu.isNull());
        EXPECT_EQ(QApplication::topLevelWidgets().size(), before) << "cycle " << cycle;
    }
}

TEST_F(BarTest, LoadingTwiceKeepsOneBar) {
    fMain* bar = Load();
    LoadBar();
    EXPECT_EQ(Bar(), bar);
    EXPECT_EQ(fake->DockWindows.size(), 1);
}

TEST_F(BarTest, AMeterMenuClickUnloadsOnlyAfterItsHandlerAndOpensTheDialog) {
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    QPointer<Meter> memory = bar->Meters(0);
    bar->Menu()->mnuMemory()->trigger();
    // The clicked meter outlives its handler: nothing is gone yet.
    EXPECT_EQ(Bar(), bar);
    EXPECT_FALSE(memory.isNull());
    bar->Menu()->mnuCpu()->trigger();  // a second click before the first was served is dropped

    EXPECT_TRUE(WaitFor([] { return Bar() == nullptr; }));
    EXPECT_TRUE(memory.isNull());
    EXPECT_TRUE(QFileInfo::exists(home.File("Memory.ini")));
    int dialogs = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<fMain*>(w) && !qobject_cast<QMenu*>(w)) {
            ++dialogs;
            // Away without loading the bar again.
            w->hide();
            w->deleteLater();
        }
    EXPECT_EQ(dialogs, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The options item of the bar's own menu: the bar goes, the options dialog
// shows in its place, and its Cancel brings the bar back.
TEST_F(BarTest, TheSettingsItemShowsTheOptionsDialogInPlaceOfTheBar) {
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    bar->Menu()->mnuOption_Click();
    fOption* dialog = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<fOption*>(w); form && form->isVisible()) dialog = form;
        return dialog != nullptr;
    }));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Bar(), nullptr);
    dialog->cmdCancel_Click();
    EXPECT_NE(Bar(), nullptr);
}

// Quit from the bar's own menu ends the bar; so does a session exit that went through.
TEST_F(BarTest, TheMenusQuitAndSessionExitEndTheBar) {
    Load();
    ASSERT_NE(Bar(), nullptr);
    Bar()->Menu()->mnuQuit_Click();
    EXPECT_EQ(Bar(), nullptr);
    Load();
    ASSERT_NE(Bar(), nullptr);
    fake->SessionAnswer = SessionResult{true, {}};
    Bar()->Menu()->mnuClose_Click(1);
    EXPECT_EQ(Bar(), nullptr);
    EXPECT_EQ(fake->SessionRequests, QList<SessionExit>{SessionExit::Reboot});
}

// Runs the program's main loop until something ends it; 1 when the deadline did.
int RunMainLoop(const std::function<void()>& start) {
    QTimer::singleShot(0, start);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    deadline.start(10000);
    return QCoreApplication::exec();
}

TEST_F(BarTest, QuitUnloadsAndLeavesTheMainLoop) {
    QPointer<fMain> bar = Load();
    EXPECT_EQ(RunMainLoop([] { QuitKova(); }), 0);
    EXPECT_EQ(Bar(), nullptr);
    EXPECT_TRUE(bar.isNull());  // the loop's end deletes the window
    EXPECT_EQ(fake->WorkArea, Screen);
    EXPECT_TRUE(QFileInfo::exists(home.File("Memory.ini")));
}

// KOVA's handling of the termination signals for one test; afterwards the
// test program ends on them as usual again.
class ExitSignalsHandled {
public:
    ExitSignalsHandled() {
        ClearExitRequest();
        InstallExitSignalHandlers();
    }
    ~ExitSignalsHandled() {
        for (int signo : {SIGTERM, SIGINT, SIGHUP}) std::signal(signo, SIG_DFL);
        ClearExitRequest();
    }
};

TEST_F(BarTest, TerminationSignalsQuitLikeTheMenu) {
    ExitSignalsHandled handled;
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
        QFile::remove(home.File("CPU.ini"));
        Load();
        EXPECT_EQ(RunMainLoop([signo] { std::raise(signo); }), 0) << signo;
        EXPECT_TRUE(ExitRequested()) << signo;
        EXPECT_EQ(Bar(), nullptr) << signo;
        EXPECT_TRUE(QFileInfo::exists(home.File("CPU.ini"))) << signo;
        EXPECT_EQ(fake->WorkArea, Screen) << signo;
        ClearExitRequest();
    }
}

// A file that cannot be written (here a folder in its place) holds up nothing
// when KOVA ends without the user asking from the menu: a logout may take the
// display at any moment, so the failure goes to standard error only and every
// other file is written. Quit from the menu shows the failure in its box.
TEST_F(BarTest, OnlyAQuitFromTheMenuShowsAWriteFailureInABox) {
    ExitSignalsHandled handled;
    ASSERT_TRUE(QDir().mkdir(home.File("Memory.ini")));
    struct Way {
        const char* name;
        std::function<void()> end;
        qsizetype boxes;
    } ways[] = {
        {"SIGTERM", [] { std::raise(SIGTERM); }, 0},
        {"SIGHUP", [] { std::raise(SIGHUP); }, 0},
        {"log off from the menu", [] { Bar()->Menu()->mnuClose_Click(0); }, 0},
        {"quit from the menu", [] { Bar()->Menu()->mnuQuit_Click(); }, 1},
    };
    for (const Way& way : ways) {
        for (const char* file : {"KOVA.ini", "CPU.ini", "Drive.ini"}) QFile::remove(home.File(file));
        ASSERT_TRUE(MainStartup());
        Load();
        ui.Messages.clear();
        StderrCapture captured;
        EXPECT_EQ(RunMainLoop(way.end), 0) << way.name;
        const std::string errors = captured.Lines();
        EXPECT_EQ(Bar(), nullptr) << way.name;
        ASSERT_EQ(ui.Messages.size(), way.boxes) << way.name;
        if (way.boxes) EXPECT_TRUE(ui.Messages[0].Text.contains(home.File("Memory.ini"))) << way.name;
        EXPECT_NE(
            errors.find(
                (home.File("Memory.ini") + ": [Physical] Enabled: not written: open: it is a folder").toStdString()),
            std::string::npos)
            << way.name << ": " << errors;
        // The files after it are written all the same.
        EXPECT_EQ(ReadIniLong("Main", "Position", -1, IniPath), 3) << way.name;
        for (const char* file : {"CPU.ini", "Drive.ini"})
            EXPECT_TRUE(QFileInfo(home.File(file)).isFile()) << way.name << " " << file;
        ClearExitRequest();
        DeleteUnloadedBars();
    }
}

// The fake platform, on which one request of the bar's load brings a SIGTERM,
// as if it arrived while that step was under way.
class SignallingPlatform : public FakePlatform {
public:
    QString RaiseIn;

    void SetStrutWindow(NativeWindow window, const PixelRect& bar) override {
        Raise("SetStrutWindow");
        FakePlatform::SetStrutWindow(window, bar);
    }
    bool CanMakeTranslucent() override {
        Raise("CanMakeTranslucent");
        return FakePlatform::CanMakeTranslucent();
    }
    QList<LogicalDrive> GetLogicalDrives() override {
        Raise("GetLogicalDrives");
        return FakePlatform::GetLogicalDrives();
    }

private:
    void Raise(const char* request) {
        if (RaiseIn != QLatin1String(request)) return;
        RaiseIn.clear();
        std::raise(SIGTERM);
    }
};

// A SIGTERM while the bar loads (a slow start: big files, a slow disk) ends the
// load after the step under way: what was built goes as a quit takes it down,
// with the main settings and the files of the meters made so far written and
// the strip given back, and the bar is never shown.
TEST_F(BarTest, ATerminationSignalDuringTheLoadStopsItAfterTheStepUnderWay) {
    ExitSignalsHandled handled;
    struct Case {
        const char* request;
        QStringList meterFiles;
    } cases[] = {
        {"SetStrutWindow", {}},                                        // docking: the strip is taken
        {"CanMakeTranslucent", {}},                                    // painting
        {"GetLogicalDrives", {"Memory.ini", "CPU.ini", "Drive.ini"}},  // the last meter
    };
    for (const Case& c : cases) {
        TempFolder fresh;
        ASSERT_TRUE(MainStartup());
        SignallingPlatform platform;
        platform.Screen = platform.WorkArea = Screen;
        platform.Version = fake->Version;
        platform.Drives = {{QStringLiteral("/"), DriveKind::Fixed}};
        platform.RaiseIn = QString::fromLatin1(c.request);
        SetCurrentPlatform(&platform);

        LoadBar();
        EXPECT_EQ(Bar(), nullptr) << c.request;
        EXPECT_TRUE(platform.RaiseIn.isEmpty()) << c.request << ": never asked";
        EXPECT_TRUE(platform.TopMostCalls.isEmpty()) << c.request << ": shown";
        EXPECT_EQ(platform.WorkArea, Screen) << c.request;
        EXPECT_EQ(platform.StrutWindow, NativeWindow{0}) << c.request;
        EXPECT_EQ(ReadIniLong("Main", "Position", -1, IniPath), 3) << c.request;
        for (const char* file : {"Memory.ini", "CPU.ini", "Drive.ini"})
            EXPECT_EQ(QFileInfo::exists(fresh.File(file)), c.meterFiles.contains(file)) << c.request << " " << file;

        SetCurrentPlatform(&*fake);
        DeleteUnloadedBars();
        ClearExitRequest();
    }
    // With the signal dealt with, the next load goes through.
    EXPECT_NE(Load(), nullptr);
}

// A program folder copied from Windows: its KOVA.ini names the skin folder by
// a Windows path, its Drive.ini a drive that no Linux machine mounts. The skin
// comes from the program folder's own Skin, and the drive keeps its gauge,
// which shows 0 under a title that is drawn whole.
TEST_F(BarTest, AProgramFolderFromWindowsShowsItsSkinAndKeepsItsForeignDrive) {
    home.Write("KOVA.ini",
               "[WorkArea]\r\nLeft=0\r\nTop=0\r\nRight=1024\r\nBottom=768\r\n"
               "[Skin]\r\nFolder=C:\\Program Files\\KOVA\\Skin\r\nFileName=Blue\r\n");
    home.Write("Skin/Blue.kvs", "[BackGround]\r\nBackColor=16711680\r\n");  // blue
    home.Write("Drive.ini", "[C:\\]\r\nEnabled=True\r\nForeColor=16777215\r\nTitle=C:\\\r\n");
    ASSERT_TRUE(MainStartup());
    EXPECT_EQ(SkinSettings.BackColor, 16711680);
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Background().pixelColor(bar->width() / 2, bar->height() - 10), QColor(0, 0, 255));

    Meter* drive = bar->Meters(2);
    ASSERT_NE(drive, nullptr);
    ASSERT_EQ(drive->Num(), 1);
    EXPECT_EQ(drive->Title(0), QStringLiteral("C:\\"));
    EXPECT_EQ(drive->Used(0), 0);
    GaugeBox* box = bar->picMeter(drive->Index(0));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(WaitFor([&] { return box->LastDrawing().has_value(); }));
    EXPECT_EQ(box->LastDrawing()->Used, 0);
    EXPECT_EQ(box->LastDrawing()->Title, QStringLiteral("C:\\"));
    // The title is printed in its colour along the top of the box, clear of both sides.
    const QImage image = box->Image().convertToFormat(QImage::Format_RGB32);
    // White on blue: a pixel with much red in it is the text's, antialiased or not.
    int inked = 0;
    for (int y = 0; y < image.height() / 4; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > 128) {
                ++inked;
                EXPECT_GT(x, 0);
                EXPECT_LT(x, image.width() - 1);
            }
    EXPECT_GT(inked, 10);

    UnloadBar();
    EXPECT_EQ(ReadIniString("Skin", "Folder", "", IniPath), QDir::cleanPath(home.Path()) + "/Skin");
    EXPECT_TRUE(home.Read("Drive.ini").startsWith("[C:\\]\r\nEnabled=True\r\n"));
}

// A file as the Windows program left it: CP932 and CRLF, each value of key
// ending in bytes the code page has no character for and a lead byte whose
// trail byte is gone.
QByteArray AsDamagedCp932(const QByteArray& utf8, const QByteArray& key) {
    QStringEncoder cp932("windows-31j");
    QByteArray out;
    for (const QString& line : QString::fromUtf8(utf8).split(u'\n', Qt::SkipEmptyParts)) {
        QByteArray bytes = cp932.encode(line);
        if (bytes.startsWith(key + '=')) bytes += "\x80\xA0\xFD\x83";
        out += bytes + "\r\n";
    }
    return out;
}

// A start and a quit that change nothing write every key, and leave every byte
// of every file as it was, whatever reading it could not give back.
TEST_F(BarTest, AStartAndQuitThatChangeNothingLeaveTheFilesByteForByte) {
    Load();
    UnloadBar();
    DeleteUnloadedBars();
    std::map<QString, QByteArray> before;
    for (const QString file : {"KOVA.ini", "Memory.ini", "CPU.ini", "Drive.ini"}) {
        before[file] = AsDamagedCp932(home.Read(file), file == "KOVA.ini" ? "FileName" : "Title");
        home.Write(file, before[file]);
    }
    ASSERT_TRUE(MainStartup());
    EXPECT_EQ(AppSettings.MeterOrder, NtOrder);
    fMain* bar = Load();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->Meters(0), nullptr);
    EXPECT_TRUE(bar->Meters(0)->Title(0).endsWith(QString(3, QChar(0x7F)))) << bar->Meters(0)->Title(0).toStdString();
    UnloadBar();
    for (const auto& [file, bytes] : before) EXPECT_EQ(home.Read(file), bytes) << file.toStdString();
}

TEST_F(BarTest, QuitOutsideAnyEventLoopOnlyUnloads) {
    Load();
    QuitKova();
    EXPECT_EQ(Bar(), nullptr);
    // A loop started afterwards still runs (the quit did not leak into it).
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 7);
}

}  // namespace
