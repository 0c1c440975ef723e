// X11Desktop on a real X server with openbox (run by tests/x11/with_desktop.py):
// what the window manager and a user see after each call, read back through
// a connection of our own.
#include "platform/x11/X11Desktop.h"

#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <xcb/randr.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <tuple>

#include "kova/meters/mMeter.h"
#include "platform/x11/PictureWindows.h"
#include "tests/x11/XObserver.h"

namespace {

QStringList gQtWarnings;
QtMessageHandler gPreviousHandler = nullptr;

// Qt reports X errors as debug messages of its xcb category, which the tests
// switch on; its other debug chatter is dropped.
void RecordXErrors(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool error = message.contains(QLatin1String("XCB error"));
    if (error) gQtWarnings << message;
    if (gPreviousHandler && (error || type != QtDebugMsg)) gPreviousHandler(type, context, message);
}

// Everything Qt's connection received before a marker has been handled once
// the marker arrives: X errors of earlier requests, above all.
class MarkerFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
        const auto* cm = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (cm->window != window || cm->data.data32[0] != expected) return false;
        seen = true;
        return true;
    }
    xcb_window_t window = XCB_WINDOW_NONE;
    uint32_t expected = 0;
    bool seen = false;
};

// Waits until Qt has handled every event and error of what was sent so far.
bool DrainQtConnection(QWidget& helper) {
    static uint32_t serial = 0;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    MarkerFilter filter;
    filter.window = static_cast<xcb_window_t>(helper.winId());
    filter.expected = ++serial;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    xcb_client_message_event_t marker = {};
    marker.response_type = XCB_CLIENT_MESSAGE;
    marker.format = 32;
    marker.window = filter.window;
    marker.type = XCB_ATOM_INTEGER;
    marker.data.data32[0] = filter.expected;
    xcb_send_event(c, 0, filter.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&marker));
    xcb_flush(c);
    const bool drained = WaitUntil([&] { return filter.seen; }, 10000);
    QCoreApplication::instance()->removeNativeEventFilter(&filter);
    return drained;
}

struct Client {
    std::unique_ptr<QProcess> process;
    xcb_window_t id = XCB_WINDOW_NONE;
};

NativeWindow Native(const QWidget& w) { return static_cast<NativeWindow>(w.winId()); }
xcb_window_t Xid(const QWidget& w) { return static_cast<xcb_window_t>(w.winId()); }

class X11DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"))
            << "these tests need an X server: run them through tests/x11/with_desktop.py";
        ASSERT_TRUE(obs.Connected());
        ASSERT_TRUE(desktop.Available());
        screen = desktop.GetScreenRect();
        ASSERT_GT(screen.Right, 0);
        ASSERT_TRUE(WaitUntil([&] { return obs.WorkArea() == screen; })) << "a previous test left a strut behind";
        gQtWarnings.clear();
        gPreviousHandler = qInstallMessageHandler(RecordXErrors);
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.xcb.debug=true"));
    }

    void TearDown() override {
        // X errors from the code under test arrive as events on Qt's connection.
        EXPECT_TRUE(DrainQtConnection(marker_)) << "Qt's connection never delivered the marker";
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(gPreviousHandler);
        EXPECT_TRUE(gQtWarnings.isEmpty()) << gQtWarnings.join('\n').toStdString();

        if (!savedSupported.empty()) obs.SetRootAtoms("_NET_SUPPORTED", savedSupported);
        for (Client& c : clients) {
            c.process->kill();
            c.process->waitForFinished(10000);
        }
        desktop.SetStrutWindow(0, {});
        bars.clear();
        if (obs.CurrentDesktop() != 0) obs.SendToRoot(obs.Root(), "_NET_CURRENT_DESKTOP", {0, 0});
        EXPECT_TRUE(WaitUntil([&] { return obs.WorkArea() == screen && obs.CurrentDesktop() == 0; }));
    }

    // A borderless window like the bar, prepared as a dock and shown.
    QWidget& ShowBar(const PixelRect& r, bool show = true) {
        auto w = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        w->setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
        desktop.PrepareDockWindow(Native(*w), r);
        bars.push_back(std::move(w));
        if (show) Show(*bars.back());
        return *bars.back();
    }

    void Show(QWidget& w) {
        w.show();
        const xcb_window_t id = Xid(w);
        EXPECT_TRUE(WaitUntil([&] { return obs.Managed(id); })) << "window not mapped by the window manager";
    }

    // A small ordinary window of another program.
    xcb_window_t StartClient(const QString& name, const QString& geometry) {
        Client c;
        c.process = std::make_unique<QProcess>();
        c.process->start(QStringLiteral("xmessage"), {"-name", name, "-title", name, "-geometry", geometry, name});
        EXPECT_TRUE(c.process->waitForStarted(10000)) << "xmessage (x11-utils) is missing";
        WaitUntil([&] {
            for (xcb_window_t w : obs.ClientList()) {
                const std::vector<QString> cls = obs.Strings(w, "WM_CLASS");
                if (!cls.empty() && cls[0] == name && obs.Viewable(w)) {
                    c.id = w;
                    return true;
                }
            }
            return false;
        });
        EXPECT_NE(c.id, XCB_WINDOW_NONE) << "client " << name.toStdString() << " did not appear";
        const xcb_window_t id = c.id;
        clients.push_back(std::move(c));
        return id;
    }

    PixelRect Frame(xcb_window_t w) { return obs.FrameGeometry(w).value_or(PixelRect{}); }

    void Iconify(xcb_window_t w) {
        obs.SendToRoot(w, "WM_CHANGE_STATE", {3});
        ASSERT_TRUE(WaitUntil([&] { return obs.Iconic(w) && !obs.Viewable(w); }));
    }

    // Takes _NET_SHOWING_DESKTOP off the window manager's list, as a window
    // manager without it would publish; TearDown puts it back.
    void HideShowingDesktopSupport() {
        savedSupported = obs.Property(obs.Root(), "_NET_SUPPORTED", XCB_ATOM_ATOM);
        std::vector<xcb_atom_t> without;
        const xcb_atom_t showing = obs.Atom("_NET_SHOWING_DESKTOP");
        for (xcb_atom_t a : savedSupported)
            if (a != showing) without.push_back(a);
        obs.SetRootAtoms("_NET_SUPPORTED", without);
    }

    QWidget marker_;  // receives the marker that drains Qt's connection
    X11Desktop desktop;
    XObserver obs;
    PixelRect screen;
    std::vector<std::unique_ptr<QWidget>> bars;
    std::vector<Client> clients;
    std::vector<xcb_atom_t> savedSupported;
};

struct EdgeCase {
    const char* name;
    PixelRect bar;       // the bar's own rectangle, 56 pixels thick
    PixelRect workArea;  // what the bar asks for
    std::vector<uint32_t> strut;
};

std::vector<EdgeCase> Edges(const PixelRect& s) {
    const int32_t W = s.Right, H = s.Bottom;
    const uint32_t w1 = uint32_t(W - 1), h1 = uint32_t(H - 1);
    return {
        {"top", {0, 0, W, 56}, {0, 56, W, H}, {0, 0, 56, 0, 0, 0, 0, 0, 0, w1, 0, 0}},
        {"bottom", {0, H - 56, W, H}, {0, 0, W, H - 56}, {0, 0, 0, 56, 0, 0, 0, 0, 0, 0, 0, w1}},
        {"left", {0, 0, 56, H}, {56, 0, W, H}, {56, 0, 0, 0, 0, h1, 0, 0, 0, 0, 0, 0}},
        {"right", {W - 56, 0, W, H}, {0, 0, W - 56, H}, {0, 56, 0, 0, 0, 0, 0, h1, 0, 0, 0, 0}},
    };
}

TEST_F(X11DesktopTest, WorkAreaShrinksByExactlyTheStripAndComesBackOnEveryEdge) {
    for (const EdgeCase& e : Edges(screen)) {
        SCOPED_TRACE(e.name);
        QWidget& bar = ShowBar(e.bar);
        desktop.SetStrutWindow(Native(bar), e.bar);
        desktop.SetWorkArea(screen);  // the saved, whole desktop: reserves nothing
        EXPECT_EQ(desktop.GetWorkArea(), screen);

        desktop.SetWorkArea(e.workArea);
        // Read at once, as the bar's load does: the change must already show.
        EXPECT_EQ(desktop.GetWorkArea(), e.workArea);
        EXPECT_EQ(obs.WorkArea(), e.workArea);
        EXPECT_EQ(obs.Property(Xid(bar), "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL), e.strut);
        EXPECT_EQ(obs.Property(Xid(bar), "_NET_WM_STRUT", XCB_ATOM_CARDINAL),
                  std::vector<uint32_t>(e.strut.begin(), e.strut.begin() + 4));

        desktop.SetWorkArea(screen);
        EXPECT_EQ(desktop.GetWorkArea(), screen);
        EXPECT_TRUE(obs.Property(Xid(bar), "_NET_WM_STRUT_PARTIAL").empty());
        EXPECT_TRUE(obs.Property(Xid(bar), "_NET_WM_STRUT").empty());

        desktop.SetStrutWindow(0, {});
        bars.clear();
    }
}

TEST_F(X11DesktopTest, ARectangleThatIsNoBarsGivesTheStripBack) {
    const EdgeCase right = Edges(screen)[3];
    QWidget& bar = ShowBar(right.bar);
    desktop.SetStrutWindow(Native(bar), right.bar);
    const std::map<std::string, PixelRect> others = {
        {"saved on a larger screen", {0, 0, 1920, 1050}},
        {"saved on a smaller screen", {0, 0, screen.Right - 224, screen.Bottom - 198}},
        {"deeper than a quarter", {0, 0, screen.Right / 2, screen.Bottom}},
        {"all zeros", {0, 0, 0, 0}},
    };
    for (const auto& [what, rect] : others) {
        SCOPED_TRACE(what);
        desktop.SetWorkArea(right.workArea);
        ASSERT_EQ(desktop.GetWorkArea(), right.workArea);
        desktop.SetWorkArea(rect);
        EXPECT_EQ(desktop.GetWorkArea(), screen);
        EXPECT_TRUE(obs.Property(Xid(bar), "_NET_WM_STRUT_PARTIAL").empty());
    }
}

TEST_F(X11DesktopTest, TheStrutFollowsTheWindowWhicheverComesFirst) {
    const EdgeCase bottom = Edges(screen)[1];
    QWidget& first = ShowBar(bottom.bar);

    // The rectangle before the window: nothing to reserve it with yet.
    desktop.SetWorkArea(bottom.workArea);
    EXPECT_EQ(desktop.GetWorkArea(), screen);
    desktop.SetStrutWindow(Native(first), bottom.bar);
    EXPECT_EQ(desktop.GetWorkArea(), bottom.workArea);

    // Another window takes over: the first gives its strip back.
    QWidget& second = ShowBar(bottom.bar);
    desktop.SetStrutWindow(Native(second), bottom.bar);
    EXPECT_TRUE(obs.Property(Xid(first), "_NET_WM_STRUT_PARTIAL").empty());
    EXPECT_EQ(obs.Property(Xid(second), "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL), bottom.strut);
    EXPECT_EQ(desktop.GetWorkArea(), bottom.workArea);

    // No window: nothing reserved, and a window destroyed meanwhile is no error.
    bars.erase(bars.begin());
    desktop.SetStrutWindow(0, {});
    EXPECT_EQ(desktop.GetWorkArea(), screen);
    EXPECT_TRUE(obs.Property(Xid(second), "_NET_WM_STRUT_PARTIAL").empty());
}

// The strip is given back while the window manager is busy: it has still to
// catch up with a screen that changed size, and the first table it publishes
// is for that screen, with the bar's strip still in it. The work area read
// afterwards is the window manager's answer to the strip given back.
TEST_F(X11DesktopTest, AStripGivenBackWhileTheWindowManagerCatchesUpIsReadFromItsAnswer) {
    const pid_t wm = static_cast<pid_t>(qEnvironmentVariableIntValue("KOVA_TEST_WM_PID"));
    ASSERT_GT(wm, 0) << "with_desktop.py names the window manager's process in KOVA_TEST_WM_PID";
    const EdgeCase right = Edges(screen)[3];
    QWidget& bar = ShowBar(right.bar);
    desktop.SetStrutWindow(Native(bar), right.bar);
    desktop.SetWorkArea(right.workArea);
    ASSERT_EQ(obs.WorkArea(), right.workArea);

    // The window manager stops; what it last published is a screen 100 pixels
    // shorter, the strip in it.
    const auto W = static_cast<uint32_t>(screen.Right), H = static_cast<uint32_t>(screen.Bottom);
    const std::vector<uint32_t> table = obs.Property(obs.Root(), "_NET_WORKAREA", XCB_ATOM_CARDINAL);
    ASSERT_FALSE(table.empty());
    const auto tableOf = [&](uint32_t height) {
        std::vector<uint32_t> t = table;
        for (size_t i = 3; i < t.size(); i += 4) t[i] = height;
        return t;
    };
    ASSERT_EQ(::kill(wm, SIGSTOP), 0);
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{wm};
    obs.SetCardinals(obs.Root(), "_NET_DESKTOP_GEOMETRY", {W, H - 100});
    obs.SetCardinals(obs.Root(), "_NET_WORKAREA", tableOf(H - 100));

    // Shortly after, it catches up with the screen, the strip still in; once
    // the strip is gone it goes on, and answers that.
    const xcb_window_t barId = Xid(bar);
    std::thread windowManager([&] {
        XObserver own;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        own.SetCardinals(own.Root(), "_NET_WORKAREA", tableOf(H));
        own.SetCardinals(own.Root(), "_NET_DESKTOP_GEOMETRY", {W, H});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!own.Property(barId, "_NET_WM_STRUT_PARTIAL").empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(wm, SIGCONT);
    });
    desktop.SetStrutWindow(0, {});
    const PixelRect read = desktop.GetWorkArea();
    windowManager.join();
    EXPECT_EQ(read, screen);
}

TEST_F(X11DesktopTest, AStrutSetBeforeTheWindowIsMappedTakesEffectWhenItIs) {
    const EdgeCase left = Edges(screen)[2];
    QWidget& bar = ShowBar(left.bar, /*show=*/false);
    desktop.SetStrutWindow(Native(bar), left.bar);
    desktop.SetWorkArea(left.workArea);
    EXPECT_EQ(obs.WorkArea(), screen) << "an unmapped window reserves nothing";
    Show(bar);
    EXPECT_TRUE(WaitUntil([&] { return desktop.GetWorkArea() == left.workArea; })) << desktop.GetWorkArea();
    desktop.SetWorkArea(screen);
    EXPECT_EQ(desktop.GetWorkArea(), screen);
}

TEST_F(X11DesktopTest, OtherPanelsKeepTheirSpace) {
    const int32_t W = screen.Right, H = screen.Bottom;
    const xcb_window_t panel = obs.CreatePanel({0, 0, W, 30}, {0, 0, 30, 0, 0, 0, 0, 0, 0, uint32_t(W - 1), 0, 0});
    const PixelRect withPanel{0, 30, W, H};
    ASSERT_TRUE(WaitUntil([&] { return obs.WorkArea() == withPanel; }));
    EXPECT_EQ(desktop.GetWorkArea(), withPanel);

    // A bottom bar below the panel.
    QWidget& bottom = ShowBar({0, H - 56, W, H});
    desktop.SetStrutWindow(Native(bottom), {0, H - 56, W, H});
    desktop.SetWorkArea({0, 30, W, H - 56});
    EXPECT_EQ(desktop.GetWorkArea(), (PixelRect{0, 30, W, H - 56}));
    desktop.SetWorkArea(withPanel);
    EXPECT_EQ(desktop.GetWorkArea(), withPanel);

    // A top bar below the panel: its strut counts from the screen edge, so it
    // spans the panel's strip too; giving it back leaves the panel's.
    QWidget& top = ShowBar({0, 30, W, 86});
    desktop.SetStrutWindow(Native(top), {0, 30, W, 86});
    desktop.SetWorkArea({0, 86, W, H});
    EXPECT_EQ(desktop.GetWorkArea(), (PixelRect{0, 86, W, H}));
    EXPECT_EQ(obs.Property(Xid(top), "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL),
              (std::vector<uint32_t>{0, 0, 86, 0, 0, 0, 0, 0, 0, uint32_t(W - 1), 0, 0}));
    desktop.SetWorkArea(screen);  // a rectangle saved before the panel came
    EXPECT_EQ(desktop.GetWorkArea(), withPanel);

    obs.Destroy(panel);
}

TEST_F(X11DesktopTest, TheBarReservesItsStripBesideAWindowManagersOwnPanel) {
    // openbox's own dock holds the left of the screen; no client stands behind
    // its strip, as none stands behind a task bar that a window manager draws.
    const xcb_window_t app = obs.CreateDockApp(64);
    ASSERT_TRUE(WaitUntil([&] { return obs.WorkArea().Left > 0; })) << "openbox took no dock app";
    const PixelRect held = obs.WorkArea();
    const std::vector<xcb_window_t> clients = obs.ClientList();
    ASSERT_EQ(std::find(clients.begin(), clients.end(), app), clients.end());
    EXPECT_EQ(desktop.GetWorkArea(), held);

    struct Case {
        const char* name;
        PixelRect bar, workArea;
        std::vector<uint32_t> strut;
    };
    const int32_t W = screen.Right, H = screen.Bottom;
    const Case cases[] = {
        {"right", {W - 56, 0, W, H}, {held.Left, 0, W - 56, H}, {0, 56, 0, 0, 0, 0, 0, uint32_t(H - 1), 0, 0, 0, 0}},
        {"bottom",
         {held.Left, H - 56, W, H},
         {held.Left, 0, W, H - 56},
         {0, 0, 0, 56, 0, 0, 0, 0, 0, 0, uint32_t(held.Left), uint32_t(W - 1)}},
        {"left, beside the dock",
         {held.Left, 0, held.Left + 56, H},
         {held.Left + 56, 0, W, H},
         {uint32_t(held.Left + 56), 0, 0, 0, 0, uint32_t(H - 1), 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget& bar = ShowBar(c.bar);
        desktop.SetStrutWindow(Native(bar), c.bar);
        desktop.SetWorkArea(c.workArea);
        EXPECT_EQ(obs.Property(Xid(bar), "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL), c.strut);
        EXPECT_EQ(desktop.GetWorkArea(), c.workArea);
        desktop.SetWorkArea(held);
        EXPECT_EQ(desktop.GetWorkArea(), held);
        desktop.SetStrutWindow(0, {});
        bars.clear();
    }
    obs.Destroy(app);
}

// Two monitors side by side, the right one primary: the left half of the
// screen and the right half. The automatic monitor of the screen's output
// goes while the left one holds that output.
class TwoMonitorTest : public X11DesktopTest {
protected:
    void SetUp() override {
        X11DesktopTest::SetUp();
        if (HasFatalFailure()) return;
        half = screen.Right / 2;
        obs.SetMonitor("KOVA-LEFT", {0, 0, half, screen.Bottom}, false, true);
        obs.SetMonitor("KOVA-RIGHT", {half, 0, screen.Right, screen.Bottom}, true, false);
        ASSERT_TRUE(WaitUntil([&] { return desktop.Monitors().size() == 2; }));
    }
    void TearDown() override {
        obs.DeleteMonitor("KOVA-RIGHT");
        obs.DeleteMonitor("KOVA-LEFT");
        EXPECT_TRUE(WaitUntil([&] { return desktop.GetScreenRect() == screen; }));
        X11DesktopTest::TearDown();
    }
    int32_t half = 0;
};

TEST_F(TwoMonitorTest, TheBarsScreenIsThePrimaryMonitor) {
    const PixelRect right{half, 0, screen.Right, screen.Bottom};
    std::vector<Monitor> monitors = desktop.Monitors();
    std::sort(monitors.begin(), monitors.end(),
              [](const Monitor& a, const Monitor& b) { return a.Rect.Left < b.Rect.Left; });
    EXPECT_EQ(monitors, (std::vector<Monitor>{{{0, 0, half, screen.Bottom}, false}, {right, true}}));
    EXPECT_EQ(desktop.GetScreenRect(), right);
    EXPECT_TRUE(WaitUntil([&] { return desktop.GetWorkArea() == right; })) << desktop.GetWorkArea();
}

TEST_F(TwoMonitorTest, AnOuterEdgeReservesTheStripAndAnInnerEdgeNothing) {
    const int32_t W = screen.Right, H = screen.Bottom;
    // Along the outer edge of the primary monitor.
    QWidget& outer = ShowBar({W - 56, 0, W, H});
    desktop.SetStrutWindow(Native(outer), {W - 56, 0, W, H});
    desktop.SetWorkArea({half, 0, W - 56, H});
    EXPECT_EQ(obs.Property(Xid(outer), "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL),
              (std::vector<uint32_t>{0, 56, 0, 0, 0, 0, 0, uint32_t(H - 1), 0, 0, 0, 0}));
    EXPECT_EQ(desktop.GetWorkArea(), (PixelRect{half, 0, W - 56, H}));
    desktop.SetStrutWindow(0, {});
    bars.clear();
    EXPECT_TRUE(WaitUntil([&] { return desktop.GetWorkArea() == PixelRect{half, 0, W, H}; }));

    // Along the edge it shares with the left monitor: a strut counts from the
    // screen's edge, so any would take the whole left monitor.
    QWidget& inner = ShowBar({half, 0, half + 56, H});
    desktop.SetStrutWindow(Native(inner), {half, 0, half + 56, H});
    desktop.SetWorkArea({half + 56, 0, W, H});
    EXPECT_TRUE(obs.Property(Xid(inner), "_NET_WM_STRUT_PARTIAL").empty());
    EXPECT_EQ(obs.WorkArea(), screen);
}

// The screen changes size: RandR's screen-change events on the toolkit's
// connection reach the handler as new monitors, once for the events of one
// change, and the strip stays as it is until the program docks again.
TEST_F(X11DesktopTest, AScreenThatChangesSizeIsToldAsNewMonitors) {
    std::vector<DesktopChange> told;
    desktop.SetChangeHandler([&](DesktopChange what) { told.push_back(what); });
    const EdgeCase right = Edges(screen)[3];
    QWidget& bar = ShowBar(right.bar);
    desktop.SetStrutWindow(Native(bar), right.bar);
    desktop.SetWorkArea(right.workArea);
    ASSERT_EQ(obs.Property(Xid(bar), "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL), right.strut);

    // The event as the server sends it, twice for one change. Sent to a window
    // of the toolkit's with no event mask, it reaches the toolkit's connection
    // alone.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(obs.Connection(), &xcb_randr_id);
    ASSERT_TRUE(randr && randr->present);
    xcb_randr_screen_change_notify_event_t e{};
    e.response_type = uint8_t(randr->first_event + XCB_RANDR_SCREEN_CHANGE_NOTIFY);
    e.rotation = XCB_RANDR_ROTATION_ROTATE_0;
    e.root = obs.Root();
    e.request_window = obs.Root();
    e.width = uint16_t(screen.Right);
    e.height = uint16_t(screen.Bottom);
    e.mwidth = uint16_t(screen.Right * 254 / 960);
    e.mheight = uint16_t(screen.Bottom * 254 / 960);
    static_assert(sizeof e == 32);
    for (int i = 0; i < 2; ++i)
        xcb_send_event(obs.Connection(), 0, Xid(bar), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    obs.Flush();
    EXPECT_TRUE(WaitUntil([&] { return !told.empty(); })) << "no call for a screen that changed size";
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(told, std::vector<DesktopChange>{DesktopChange::Monitors});
    EXPECT_EQ(obs.Property(Xid(bar), "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL), right.strut);
    desktop.SetChangeHandler(nullptr);
}

// Another window manager or a compositing manager: the desktop asks again for
// the strut and tells its handler, once for each change.
TEST_F(X11DesktopTest, ANewWindowManagerOrCompositorHearsOfTheStripAgain) {
    int calls = 0;
    int monitorCalls = 0;
    desktop.SetChangeHandler([&](DesktopChange what) { ++(what == DesktopChange::Managers ? calls : monitorCalls); });
    const EdgeCase right = Edges(screen)[3];
    QWidget& bar = ShowBar(right.bar);
    desktop.SetStrutWindow(Native(bar), right.bar);
    desktop.SetWorkArea(right.workArea);
    ASSERT_EQ(obs.Property(Xid(bar), "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL), right.strut);

    // A window manager that starts over with no memory of the strut.
    obs.DeleteProperty(Xid(bar), "_NET_WM_STRUT_PARTIAL");
    const std::vector<xcb_window_t> check = obs.Property(obs.Root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
    ASSERT_FALSE(check.empty());
    const xcb_window_t newcomer = obs.OwnSelection("KOVA_TEST_NEW_WM");
    obs.SetWindows(obs.Root(), "_NET_SUPPORTING_WM_CHECK", {newcomer});
    EXPECT_TRUE(WaitUntil([&] { return calls == 1; }));
    EXPECT_EQ(obs.Property(Xid(bar), "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL), right.strut);
    obs.SetWindows(obs.Root(), "_NET_SUPPORTING_WM_CHECK", check);
    obs.Destroy(newcomer);
    EXPECT_TRUE(WaitUntil([&] { return calls == 2; }));

    // A compositor comes and goes.
    const std::string selection = "_NET_WM_CM_S" + std::to_string(obs.ScreenNumber());
    const xcb_window_t compositor = obs.OwnSelection(selection.c_str());
    EXPECT_TRUE(WaitUntil([&] { return calls == 3; }));
    obs.Destroy(compositor);
    EXPECT_TRUE(WaitUntil([&] { return calls == 4; }));
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(calls, 4) << "one change, one call";
    EXPECT_EQ(monitorCalls, 0);
    desktop.SetChangeHandler(nullptr);
}

// The window manager as the bar reads it: a check window of the given name
// in place of the real one's, until the returned guard goes.
class PretendedWindowManager {
public:
    PretendedWindowManager(XObserver& obs, const QByteArray& name)
        : obs_(obs), real_(obs.Property(obs.Root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW)) {
        check_ = obs.OwnSelection("KOVA_TEST_PRETENDED_WM");
        obs.SetWindows(check_, "_NET_SUPPORTING_WM_CHECK", {check_});
        obs.SetText(check_, "_NET_WM_NAME", name);
        obs.SetWindows(obs.Root(), "_NET_SUPPORTING_WM_CHECK", {check_});
    }
    ~PretendedWindowManager() {
        obs_.SetWindows(obs_.Root(), "_NET_SUPPORTING_WM_CHECK", real_);
        obs_.Destroy(check_);
    }
    PretendedWindowManager(const PretendedWindowManager&) = delete;
    PretendedWindowManager& operator=(const PretendedWindowManager&) = delete;

private:
    XObserver& obs_;
    std::vector<xcb_window_t> real_;
    xcb_window_t check_ = XCB_WINDOW_NONE;
};

// Under a window manager that docks bars only at the top and the bottom (i3),
// a bar on a side is an undecorated window above the others on every desktop
// that reserves nothing, while a bar at the top docks as anywhere else.
TEST_F(X11DesktopTest, WhereSidesCannotDockASideBarStandsAtItsEdgeAndReservesNothing) {
    const EdgeCase right = Edges(screen)[3], top = Edges(screen)[0];
    {
        PretendedWindowManager i3(obs, "i3");
        QWidget& side = ShowBar(right.bar, /*show=*/false);
        desktop.SetStrutWindow(Native(side), right.bar);
        desktop.SetWorkArea(right.workArea);
        const xcb_window_t id = Xid(side);
        EXPECT_EQ(obs.AtomNames(id, "_NET_WM_WINDOW_TYPE"), std::vector<QString>{"_NET_WM_WINDOW_TYPE_UTILITY"});
        for (const char* state :
             {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
            EXPECT_TRUE(obs.HasState(id, state)) << state;
        EXPECT_EQ(obs.Property(id, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), std::vector<uint32_t>{0xFFFFFFFF});
        EXPECT_TRUE(obs.Property(id, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL).empty());
        EXPECT_TRUE(obs.Property(id, "_NET_WM_STRUT", XCB_ATOM_CARDINAL).empty());

        QWidget& across = ShowBar(top.bar, /*show=*/false);
        desktop.SetStrutWindow(Native(across), top.bar);
        desktop.SetWorkArea(top.workArea);
        EXPECT_EQ(obs.AtomNames(Xid(across), "_NET_WM_WINDOW_TYPE"), std::vector<QString>{"_NET_WM_WINDOW_TYPE_DOCK"});
        EXPECT_EQ(obs.Property(Xid(across), "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL), top.strut);
        desktop.SetStrutWindow(0, {});
    }
    ASSERT_TRUE(WaitUntil([&] { return obs.WorkArea() == screen; }));
}

// A bar already shown changes kind when such a window manager takes over,
// and back when one that docks on every edge follows: the window manager
// reads a window's type only when it takes the window on.
TEST_F(X11DesktopTest, ABarShownChangesKindWithTheWindowManager) {
    const EdgeCase right = Edges(screen)[3];
    desktop.SetChangeHandler([](DesktopChange) {});
    QWidget& bar = ShowBar(right.bar);
    const xcb_window_t id = Xid(bar);
    desktop.SetStrutWindow(Native(bar), right.bar);
    desktop.SetWorkArea(right.workArea);
    ASSERT_TRUE(WaitUntil([&] { return obs.WorkArea() == right.workArea; }));
    const auto kindIs = [&](const char* type) {
        return obs.AtomNames(id, "_NET_WM_WINDOW_TYPE") == std::vector<QString>{type} && obs.Managed(id);
    };
    {
        PretendedWindowManager i3(obs, "i3");
        // The strip goes as soon as the newcomer is seen; the bar, told of it, prepares its window again.
        EXPECT_TRUE(WaitUntil([&] { return obs.WorkArea() == screen; })) << obs.WorkArea();
        desktop.PrepareDockWindow(Native(bar), right.bar);
        EXPECT_TRUE(WaitUntil([&] { return kindIs("_NET_WM_WINDOW_TYPE_UTILITY"); }));
        EXPECT_TRUE(obs.Property(id, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL).empty());
    }
    EXPECT_TRUE(WaitUntil([&] { return obs.WorkArea() == right.workArea; })) << obs.WorkArea();
    desktop.PrepareDockWindow(Native(bar), right.bar);
    EXPECT_TRUE(WaitUntil([&] { return kindIs("_NET_WM_WINDOW_TYPE_DOCK"); }));
    EXPECT_EQ(obs.Property(id, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL), right.strut);
    desktop.SetChangeHandler(nullptr);
}

TEST_F(X11DesktopTest, DockWindowIsOnEveryDesktopAndOutOfTheTaskList) {
    QWidget& bar = ShowBar(Edges(screen)[3].bar);
    auto ordinary = std::make_unique<QWidget>();
    ordinary->setGeometry(100, 100, 200, 100);
    Show(*ordinary);

    // What the window asks for before it is mapped (openbox keeps no
    // _NET_WM_STATE_STICKY of its own once it manages the window).
    QWidget& unmapped = ShowBar(Edges(screen)[0].bar, /*show=*/false);
    for (const char* state : {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_TRUE(obs.HasState(Xid(unmapped), state)) << state;
    EXPECT_EQ(obs.AtomNames(Xid(unmapped), "_NET_WM_WINDOW_TYPE"), std::vector<QString>{"_NET_WM_WINDOW_TYPE_DOCK"});

    // What the window manager made of it.
    const xcb_window_t id = Xid(bar);
    EXPECT_EQ(obs.AtomNames(id, "_NET_WM_WINDOW_TYPE"), std::vector<QString>{"_NET_WM_WINDOW_TYPE_DOCK"});
    for (const char* state : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_TRUE(obs.HasState(id, state)) << state;
    EXPECT_EQ(obs.Property(id, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), std::vector<uint32_t>{0xFFFFFFFF});
    EXPECT_EQ(obs.Geometry(id), (Edges(screen)[3].bar)) << "a dock stays where it was put";

    obs.SendToRoot(obs.Root(), "_NET_CURRENT_DESKTOP", {1, 0});
    ASSERT_TRUE(WaitUntil([&] { return obs.CurrentDesktop() == 1 && !obs.Viewable(Xid(*ordinary)); }));
    EXPECT_TRUE(obs.Viewable(id)) << "the bar left with the desktop";
}

TEST_F(X11DesktopTest, TopMostBeforeAndAfterTheWindowIsMapped) {
    auto early = std::make_unique<QWidget>();
    early->setGeometry(50, 50, 200, 100);
    desktop.SetTopMost(Native(*early));
    Show(*early);
    EXPECT_TRUE(WaitUntil([&] { return obs.HasState(Xid(*early), "_NET_WM_STATE_ABOVE"); }));

    auto late = std::make_unique<QWidget>();
    late->setGeometry(300, 50, 200, 100);
    Show(*late);
    EXPECT_FALSE(obs.HasState(Xid(*late), "_NET_WM_STATE_ABOVE"));
    desktop.SetTopMost(Native(*late));
    EXPECT_TRUE(WaitUntil([&] { return obs.HasState(Xid(*late), "_NET_WM_STATE_ABOVE"); }));
}

// Sends what waits in Qt's connection. The tests' waits never let the event
// loop sleep, which is when the program's requests go out.
bool Sent() {
    xcb_flush(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection());
    return true;
}

QImage Pattern(int width, int height, QImage::Format format, int salt) {
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 9 + salt, y * 13, (x ^ y) * 5 + salt));
    return image;
}

// A picture window shows its picture at its place in the parent, whatever the
// picture's format, and nothing else of the parent; hidden, it gives the
// parent's own pixels back.
TEST_F(X11DesktopTest, APictureWindowShowsItsPictureAtItsPlace) {
    QWidget& bar = ShowBar({0, 0, 64, 96});
    QCoreApplication::processEvents();
    const QRect all(0, 0, 64, 96);
    ASSERT_TRUE(WaitUntil([&] { return !obs.Pixels(Xid(bar), all).isNull(); }));
    const QImage before = obs.Pixels(Xid(bar), all);
    EXPECT_EQ(desktop.CreatePictureWindow(0), nullptr);
    std::unique_ptr<PictureWindow> picture = desktop.CreatePictureWindow(Native(bar));
    ASSERT_NE(picture, nullptr);
    const QRect place(5, 7, 20, 10);
    picture->SetGeometry({5, 7, 25, 17});
    picture->SetVisible(true);
    const QImage pictures[] = {Pattern(20, 10, QImage::Format_RGB32, 1),
                               Pattern(20, 10, QImage::Format_ARGB32_Premultiplied, 7),
                               Pattern(20, 10, QImage::Format_RGB16, 3)};
    for (const QImage& shown : pictures) {
        picture->Show(shown);
        const QImage expected = shown.convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(WaitUntil([&] { return Sent() && obs.Pixels(Xid(bar), place) == expected; })) << shown.format();
    }
    QImage around = obs.Pixels(Xid(bar), all);
    QImage beforeAround = before;
    for (QImage* image : {&around, &beforeAround})
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x) image->setPixel(x, y, 0);
    EXPECT_EQ(around, beforeAround) << "the picture window reached beyond its place";

    picture->SetVisible(false);
    EXPECT_TRUE(WaitUntil([&] { return Sent() && obs.Pixels(Xid(bar), all) == before; })) << "the parent's pixels back";
}

// Requests made while the event loop runs wait in the connection's buffer
// until the loop is about to sleep, and then go out together. (A connection of
// the test's own, which nothing of Qt's flushes.)
TEST_F(X11DesktopTest, PicturesGoOutWhenTheEventLoopIsAboutToSleep) {
    QWidget& bar = ShowBar({0, 0, 64, 96});
    QCoreApplication::processEvents();
    xcb_connection_t* own = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(own));
    {
        PictureWindows pictures(own);
        // Making a window asks the server about the parent: a round trip.
        std::unique_ptr<PictureWindow> left = pictures.Create(Xid(bar));
        std::unique_ptr<PictureWindow> right = pictures.Create(Xid(bar));
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        QImage red(16, 16, QImage::Format_RGB32);
        red.fill(qRgb(200, 10, 10));
        QImage green(16, 16, QImage::Format_RGB32);
        green.fill(qRgb(10, 200, 10));
        const QRect leftPlace(QPoint(2, 2), red.size()), rightPlace(QPoint(30, 2), green.size());
        for (auto [window, place, image] : {std::tuple{left.get(), leftPlace, red}, {right.get(), rightPlace, green}}) {
            window->SetGeometry({place.left(), place.top(), place.right() + 1, place.bottom() + 1});
            window->SetVisible(true);
            window->Show(image);
        }
        EXPECT_NE(obs.Pixels(Xid(bar), leftPlace), red) << "sent before the loop slept";

        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
        const auto arrived = [&] {
            return obs.Pixels(Xid(bar), leftPlace) == red && obs.Pixels(Xid(bar), rightPlace) == green;
        };
        QDeadlineTimer deadline(5000);
        while (!arrived() && !deadline.hasExpired()) QThread::msleep(10);
        EXPECT_TRUE(arrived());
    }
    xcb_disconnect(own);
}

// A gauge shows in its picture window, and stays there when a window that
// covered the bar goes away and when the bar hides and shows again, as phantom
// mode does: the picture is put back on the expose, the newest one. A picture
// window that goes after its parent raises no X error.
TEST_F(X11DesktopTest, AGaugeSurvivesBeingCoveredAndTheBarHiding) {
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    SetCurrentPlatform(platform.get());
    struct Restore {
        ~Restore() { SetCurrentPlatform(nullptr); }
    } restore;
    QWidget& bar = ShowBar({0, 0, 64, 200});
    auto* box = new GaugeBox(&bar);
    box->setGeometry(4, 30, 49, 49);
    box->show();
    ASSERT_TRUE(WaitUntil([&] { return bar.windowHandle()->isExposed(); }));
    QCoreApplication::processEvents();
    const QRect place(4, 30, 49, 49);
    // The gauge changes twice, so that the first picture is not what the
    // toolkit painted when the box was first shown.
    DrawPieGauge(box, 0xFFFFFF, 255, 0, QStringLiteral("CPU"), 20);
    DrawPieGauge(box, 0xFFFFFF, 255, 0, QStringLiteral("CPU"), 37);
    const QImage gauge = box->Image().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(WaitUntil([&] { return Sent() && obs.Pixels(Xid(bar), place) == gauge; })) << "the gauge never showed";

    const xcb_window_t cover = obs.CreateCover({0, 0, 64, 200});
    EXPECT_TRUE(WaitUntil([&] { return obs.Viewable(cover); }));
    EXPECT_TRUE(WaitUntil([&] { return Sent() && obs.Pixels(Xid(bar), place) != gauge; })) << "the cover never covered";
    obs.Destroy(cover);
    EXPECT_TRUE(WaitUntil([&] { return Sent() && obs.Pixels(Xid(bar), place) == gauge; }))
        << "the gauge was lost on the expose";

    bar.hide();
    EXPECT_TRUE(WaitUntil([&] { return !obs.Viewable(Xid(bar)); }));
    DrawPieGauge(box, 0xFFFFFF, 255, 0, QStringLiteral("CPU"), 64);
    const QImage newer = box->Image().convertToFormat(QImage::Format_RGB32);
    bar.show();
    EXPECT_TRUE(WaitUntil([&] { return Sent() && obs.Pixels(Xid(bar), place) == newer; }))
        << "the bar came back without the gauge drawn while it was hidden";

    // The bar's window goes first, its picture window with it.
    bar.windowHandle()->destroy();
    delete box;
    QCoreApplication::processEvents();
}

TEST_F(X11DesktopTest, OpacityIsTheAlphaInEveryByte) {
    QWidget& bar = ShowBar(Edges(screen)[0].bar);
    const std::pair<int32_t, uint32_t> cases[] = {
        {255, 0xFFFFFFFF}, {128, 0x80808080}, {64, 0x40404040}, {0, 0}, {300, 0xFFFFFFFF}, {-5, 0},
    };
    for (auto [alpha, value] : cases) {
        desktop.SetWindowAlpha(Native(bar), alpha);
        EXPECT_EQ(obs.Property(Xid(bar), "_NET_WM_WINDOW_OPACITY", XCB_ATOM_CARDINAL), std::vector<uint32_t>{value})
            << "alpha " << alpha;
    }
}

TEST_F(X11DesktopTest, TranslucencyNeedsACompositingManager) {
    EXPECT_FALSE(desktop.CanMakeTranslucent()) << "openbox alone composites nothing";
    const std::string selection = "_NET_WM_CM_S" + std::to_string(obs.ScreenNumber());
    const xcb_window_t compositor = obs.OwnSelection(selection.c_str());
    EXPECT_TRUE(WaitUntil([&] { return desktop.CanMakeTranslucent(); }));
    obs.Destroy(compositor);
    EXPECT_TRUE(WaitUntil([&] { return !desktop.CanMakeTranslucent(); }));
}

// Three windows to arrange, one minimised and one on another desktop that
// must be left alone, and the bar on the right holding its strip.
class DesktopCommandTest : public X11DesktopTest {
protected:
    void SetUp() override {
        X11DesktopTest::SetUp();
        if (HasFatalFailure()) return;
        const EdgeCase right = Edges(screen)[3];
        QWidget& b = ShowBar(right.bar);
        bar = Xid(b);
        desktop.SetStrutWindow(Native(b), right.bar);
        desktop.SetWorkArea(right.workArea);
        area = right.workArea;
        ASSERT_EQ(obs.WorkArea(), area);
        barStrut = obs.Property(bar, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL);

        a = StartClient("alpha", "300x200+40+40");
        b2 = StartClient("bravo", "300x200+200+150");
        c = StartClient("charlie", "300x200+400+300");
        minimized = StartClient("minimized", "200x100+600+500");
        elsewhere = StartClient("elsewhere", "200x100+100+500");
        Iconify(minimized);
        obs.SendToRoot(elsewhere, "_NET_WM_DESKTOP", {1, 2});
        ASSERT_TRUE(WaitUntil([&] { return !obs.Viewable(elsewhere); }));
        untouched = {{minimized, Frame(minimized)}, {elsewhere, Frame(elsewhere)}};
    }

    // The three arrangeable windows, bottom of the stack first.
    std::vector<xcb_window_t> Stack() {
        std::vector<xcb_window_t> order;
        for (xcb_window_t w : obs.Stacking())
            if (w == a || w == b2 || w == c) order.push_back(w);
        return order;
    }

    void ExpectBystandersUntouched() {
        EXPECT_EQ(obs.Geometry(bar), Edges(screen)[3].bar) << "the bar moved";
        EXPECT_EQ(obs.Property(bar, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL), barStrut);
        EXPECT_EQ(obs.WorkArea(), area);
        EXPECT_TRUE(obs.Iconic(minimized));
        EXPECT_EQ(Frame(minimized), untouched[minimized]);
        EXPECT_EQ(obs.Property(elsewhere, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), std::vector<uint32_t>{1});
        EXPECT_EQ(Frame(elsewhere), untouched[elsewhere]);
    }

    bool FramesAre(const std::vector<xcb_window_t>& windows, const std::vector<PixelRect>& frames) {
        for (size_t i = 0; i < windows.size(); ++i)
            if (Frame(windows[i]) != frames[i]) return false;
        return true;
    }

    std::string Describe(const std::vector<xcb_window_t>& windows) {
        std::ostringstream os;
        for (xcb_window_t w : windows) os << Frame(w) << " ";
        return os.str();
    }

    xcb_window_t bar = 0, a = 0, b2 = 0, c = 0, minimized = 0, elsewhere = 0;
    PixelRect area;
    std::vector<uint32_t> barStrut;
    std::map<xcb_window_t, PixelRect> untouched;
};

TEST_F(DesktopCommandTest, CascadeOverlapsTheWindowsOneTitleBarApartInsideTheWorkArea) {
    // Maximised and full-screen windows are arranged too; their frames
    // change once they are restored.
    obs.SendToRoot(b2, "_NET_WM_STATE",
                   {1, obs.Atom("_NET_WM_STATE_MAXIMIZED_VERT"), obs.Atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2});
    obs.SendToRoot(c, "_NET_WM_STATE", {1, obs.Atom("_NET_WM_STATE_FULLSCREEN"), 0, 2});
    ASSERT_TRUE(WaitUntil([&] {
        return obs.HasState(b2, "_NET_WM_STATE_MAXIMIZED_VERT") && obs.HasState(c, "_NET_WM_STATE_FULLSCREEN");
    }));

    const std::vector<xcb_window_t> stack = Stack();
    ASSERT_EQ(stack.size(), 3u);
    const int32_t step = int32_t(obs.Property(a, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL).at(2));
    ASSERT_GT(step, 0) << "openbox draws title bars";
    EXPECT_TRUE(desktop.RunDesktopCommand(DesktopCommand::Cascade, bar));

    // Bottom of the stack at the top left, so each title bar stays in sight.
    const int32_t w = area.Right - area.Left - 2 * step, h = area.Bottom - area.Top - 2 * step;
    std::vector<PixelRect> expected;
    for (int32_t i = 0; i < 3; ++i)
        expected.push_back(
            {area.Left + i * step, area.Top + i * step, area.Left + i * step + w, area.Top + i * step + h});
    EXPECT_TRUE(WaitUntil([&] { return FramesAre(stack, expected); })) << Describe(stack);
    EXPECT_FALSE(obs.HasState(b2, "_NET_WM_STATE_MAXIMIZED_VERT"));
    EXPECT_FALSE(obs.HasState(c, "_NET_WM_STATE_FULLSCREEN"));
    EXPECT_EQ(Stack(), stack) << "arranging changed the stacking";
    ExpectBystandersUntouched();
}

TEST_F(DesktopCommandTest, TilesShareTheWorkAreaEvenly) {
    const std::vector<xcb_window_t> stack = Stack();
    ASSERT_EQ(stack.size(), 3u);
    const std::vector<xcb_window_t> topFirst(stack.rbegin(), stack.rend());
    const int32_t W = area.Right - area.Left, H = area.Bottom - area.Top;

    EXPECT_TRUE(desktop.RunDesktopCommand(DesktopCommand::TileHorizontally, bar));
    std::vector<PixelRect> rows;
    for (int32_t i = 0; i < 3; ++i)
        rows.push_back({area.Left, area.Top + H * i / 3, area.Right, area.Top + H * (i + 1) / 3});
    EXPECT_TRUE(WaitUntil([&] { return FramesAre(topFirst, rows); })) << Describe(topFirst);
    ExpectBystandersUntouched();

    EXPECT_TRUE(desktop.RunDesktopCommand(DesktopCommand::TileVertically, bar));
    std::vector<PixelRect> columns;
    for (int32_t i = 0; i < 3; ++i)
        columns.push_back({area.Left + W * i / 3, area.Top, area.Left + W * (i + 1) / 3, area.Bottom});
    EXPECT_TRUE(WaitUntil([&] { return FramesAre(topFirst, columns); })) << Describe(topFirst);
    ExpectBystandersUntouched();
}

TEST_F(DesktopCommandTest, MinimizeAllAndUndoWithShowingDesktop) {
    const std::vector<xcb_window_t> three = Stack();
    std::map<xcb_window_t, PixelRect> before;
    for (xcb_window_t w : three) before[w] = Frame(w);

    EXPECT_TRUE(desktop.RunDesktopCommand(DesktopCommand::MinimizeAll, bar));
    EXPECT_TRUE(WaitUntil([&] {
        return !obs.Viewable(a) && !obs.Viewable(b2) && !obs.Viewable(c) &&
               obs.Property(obs.Root(), "_NET_SHOWING_DESKTOP", XCB_ATOM_CARDINAL) == std::vector<uint32_t>{1};
    }));
    EXPECT_TRUE(obs.Viewable(bar));
    ExpectBystandersUntouched();

    EXPECT_TRUE(desktop.RunDesktopCommand(DesktopCommand::UndoMinimizeAll, bar));
    EXPECT_TRUE(WaitUntil([&] { return obs.Viewable(a) && obs.Viewable(b2) && obs.Viewable(c); }));
    for (xcb_window_t w : three) EXPECT_EQ(Frame(w), before[w]);
    EXPECT_EQ(Stack(), three);
    ExpectBystandersUntouched();

    // Nothing left to undo.
    EXPECT_FALSE(desktop.RunDesktopCommand(DesktopCommand::UndoMinimizeAll, bar));
}

TEST_F(DesktopCommandTest, MinimizeAllIconifiesEachWhereTheWindowManagerCannotShowTheDesktop) {
    HideShowingDesktopSupport();
    const std::vector<xcb_window_t> three = Stack();

    EXPECT_TRUE(desktop.RunDesktopCommand(DesktopCommand::MinimizeAll, bar));
    EXPECT_TRUE(WaitUntil([&] { return obs.Iconic(a) && obs.Iconic(b2) && obs.Iconic(c); }));
    EXPECT_EQ(obs.Property(obs.Root(), "_NET_SHOWING_DESKTOP", XCB_ATOM_CARDINAL), std::vector<uint32_t>{0});
    EXPECT_TRUE(obs.Viewable(bar));
    ExpectBystandersUntouched();

    // Meanwhile the user closes one of them.
    clients[2].process->kill();
    clients[2].process->waitForFinished(10000);
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<xcb_window_t> list = obs.ClientList();
        return std::find(list.begin(), list.end(), c) == list.end();
    }));

    EXPECT_TRUE(desktop.RunDesktopCommand(DesktopCommand::UndoMinimizeAll, bar));
    EXPECT_TRUE(WaitUntil([&] { return obs.Viewable(a) && obs.Viewable(b2) && !obs.Iconic(a) && !obs.Iconic(b2); }));
    std::vector<xcb_window_t> expectedOrder;
    for (xcb_window_t w : three)
        if (w != c) expectedOrder.push_back(w);
    EXPECT_EQ(Stack(), expectedOrder) << "the stacking came back in another order";
    ExpectBystandersUntouched();  // the window minimised before stays minimised
}

// Off X11 (the offscreen platform of the widget tests) there is no desktop
// to reach, and every call is a harmless no-op.
TEST(X11DesktopOffscreen, ReachesNothingAndDoesNothing) {
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        // This very test again, in a child on the offscreen platform.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=X11DesktopOffscreen.*"});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
        return;
    }
    X11Desktop d;
    EXPECT_FALSE(d.Available());
    EXPECT_EQ(d.GetWorkArea(), PixelRect{});
    EXPECT_EQ(d.GetScreenRect(), PixelRect{});
    EXPECT_TRUE(d.Monitors().empty());
    d.SetChangeHandler([](DesktopChange) {});
    d.SetStrutWindow(1234, {0, 0, 10, 10});
    d.SetWorkArea({0, 0, 100, 100});
    d.PrepareDockWindow(1234, {0, 0, 10, 10});
    d.SetTopMost(1234);
    d.SetWindowAlpha(1234, 128);
    EXPECT_FALSE(d.CanMakeTranslucent());
    EXPECT_FALSE(d.RunDesktopCommand(DesktopCommand::Cascade, 1234));
    EXPECT_FALSE(d.RunDesktopCommand(DesktopCommand::UndoMinimizeAll, 1234));
}

}  // namespace
