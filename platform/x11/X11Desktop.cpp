#include "platform/x11/X11Desktop.h"

#include <QtGui/qguiapplication_platform.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/x11/DesktopLayout.h"
#include "platform/x11/DesktopWatch.h"
#include "platform/x11/DockPlan.h"
#include "platform/x11/Ewmh.h"
#include "platform/x11/PictureWindows.h"
#include "platform/x11/RandrMonitors.h"
#include "platform/x11/X11Atoms.h"

namespace {
constexpr uint32_t AllDesktops = 0xFFFFFFFF;
// NorthWest gravity and the x, y, width and height present bits of _NET_MOVERESIZE_WINDOW.
constexpr uint32_t MoveResizeFlags = 1 | (1 << 8) | (1 << 9) | (1 << 10) | (1 << 11) | (Ewmh::SourcePager << 12);
// Offset of a cascade when a window manager draws no title bars.
constexpr int DefaultTitleHeight = 24;
// How long the window manager may take to act on a strut or state change
// before we stop waiting for it.
constexpr std::chrono::milliseconds WindowManagerSettleTime{2000};

// The screen number of the display name, ":1.2" gives 2.
int ScreenNumberOf(const QByteArray& display) {
    const int colon = display.lastIndexOf(':');
    const int dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (dot < 0) return 0;
    bool ok = false;
    const int n = display.mid(dot + 1).toInt(&ok);
    return ok && n >= 0 ? n : 0;
}

struct Extents {
    uint32_t Left = 0, Right = 0, Top = 0, Bottom = 0;
};

struct ClientWindow {
    xcb_window_t Id = 0;
    Extents Frame;
    std::vector<xcb_atom_t> State;
};
}  // namespace

struct X11Desktop::State {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    int screen = 0;
    X11Atoms atoms;

    xcb_window_t strutWindow = XCB_WINDOW_NONE;
    PixelRect barRect;                   // the strut window's rectangle
    std::optional<PixelRect> requested;  // the last work area asked for
    // The bar's window where the window manager cannot dock it (DockPlan::EdgeWindow), and its place.
    xcb_window_t edgeWindow = XCB_WINDOW_NONE;
    PixelRect edgeRect;
    bool toldEdgeWindow = false;
    std::unique_ptr<DesktopWatch> watch;
    std::unique_ptr<PictureWindows> pictures;
    std::function<void(DesktopChange)> changed;

    enum class Minimized { None, ShowingDesktop, Iconified };
    Minimized minimized = Minimized::None;
    std::vector<xcb_window_t> iconified;  // in stacking order, bottom first

    PixelRect Screen() const {
        xcb_generic_error_t* error = nullptr;
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, root), &error);
        std::free(error);
        PixelRect r;
        if (g) {
            r.Right = g->width;
            r.Bottom = g->height;
            std::free(g);
        }
        return r;
    }

    uint32_t CurrentDesktop() const { return Ewmh::GetCardinal(c, root, atoms._NET_CURRENT_DESKTOP).value_or(0); }

    std::vector<uint32_t> WorkAreaTable() const { return Ewmh::Get32(c, root, atoms._NET_WORKAREA, XCB_ATOM_CARDINAL); }

    bool WindowManagerSupports(xcb_atom_t atom) const {
        return Ewmh::Contains(Ewmh::GetAtoms(c, root, atoms._NET_SUPPORTED), atom);
    }

    bool OnDesktop(xcb_window_t w, uint32_t desktop) const {
        const std::optional<uint32_t> d = Ewmh::GetCardinal(c, w, atoms._NET_WM_DESKTOP);
        return !d || *d == desktop || *d == AllDesktops;
    }

    bool InClientList(xcb_window_t w) const {
        const std::vector<xcb_window_t> list = Ewmh::GetWindows(c, root, atoms._NET_CLIENT_LIST);
        return std::find(list.begin(), list.end(), w) != list.end();
    }

    PixelRect PrimaryMonitorRect() const { return PrimaryMonitor(ReadMonitors(c, root), Screen()); }

    // The running window manager's name; empty when none announces itself.
    QByteArray WindowManagerName() const {
        const std::vector<xcb_window_t> check = Ewmh::GetWindows(c, root, atoms._NET_SUPPORTING_WM_CHECK);
        if (check.empty()) return {};
        // A check window left behind by a window manager that is gone names nobody.
        if (Ewmh::GetWindows(c, check[0], atoms._NET_SUPPORTING_WM_CHECK) != check) return {};
        const QByteArray name = Ewmh::GetString(c, check[0], atoms._NET_WM_NAME, atoms.UTF8_STRING);
        return !name.isEmpty() ? name : Ewmh::GetString(c, check[0], XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    }

    DockPlan Plan(const PixelRect& bar) const { return PlanFor(bar, DocksOnSides(WindowManagerName())); }

    // What the bar's window should reserve now: its own strip, when the work
    // area asked for ends where the bar begins, and the window manager docks
    // the bar where it lies.
    StrutValues WantedStrut() const {
        if (!requested || Plan(barRect) != DockPlan::Dock) return {};
        const std::optional<StrutEdge> edge = EdgeBeside(barRect, *requested);
        if (!edge) return {};
        const std::vector<Monitor> monitors = ReadMonitors(c, root);
        return StrutFor(barRect, *edge, monitors, MonitorsSpan(monitors, Screen()));
    }

    StrutValues StrutOf(xcb_window_t window) const {
        StrutValues strut{};
        const std::vector<uint32_t> v = Ewmh::Get32(c, window, atoms._NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL);
        if (v.size() >= strut.size()) std::copy_n(v.begin(), strut.size(), strut.begin());
        return strut;
    }

    // Sets or clears the strut of window: the one place the bar's strip is
    // reserved and given back; a strut the window already has is left alone.
    // Waits (bounded) until the window manager's work area shows the change,
    // so a work-area read right after it is not stale.
    void ApplyStrut(xcb_window_t window, const StrutValues& strut) {
        if (window == XCB_WINDOW_NONE) return;
        const StrutValues before = StrutOf(window);
        if (strut == before) return;

        // Only a managed window's strut counts, so only then is a change coming.
        const bool managed = InClientList(window);
        // A screen that has just changed size changes the work area too: the
        // window manager catches up with it first, or its new table would be
        // taken for the answer to this strut.
        if (managed) WaitForWindowManagerScreen();
        const std::vector<uint32_t> wmBefore = managed ? WorkAreaTable() : std::vector<uint32_t>{};
        if (IsEmptyStrut(strut)) {
            Ewmh::DeleteProperty(c, window, atoms._NET_WM_STRUT_PARTIAL);
            Ewmh::DeleteProperty(c, window, atoms._NET_WM_STRUT);
        } else {
            Ewmh::SetCardinals(c, window, atoms._NET_WM_STRUT_PARTIAL, {strut.begin(), strut.end()});
            Ewmh::SetCardinals(c, window, atoms._NET_WM_STRUT, {strut.begin(), strut.begin() + 4});
        }
        xcb_flush(c);

        // A window manager that publishes no work area (i3) gives no answer to wait for.
        if (!managed || wmBefore.empty()) return;
        const PixelRect span = MonitorsSpan(ReadMonitors(c, root), Screen());
        // Answered: the table is new and its work area no longer moves for this strut.
        const auto answered = [&](const std::vector<uint32_t>& table) {
            return table != wmBefore && !StrutMovesWorkArea(before, strut, AreaOf(table), span);
        };
        if (!StrutMovesWorkArea(before, strut, AreaOf(wmBefore), span)) return;
        const auto deadline = std::chrono::steady_clock::now() + WindowManagerSettleTime;
        while (!answered(WorkAreaTable()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    // A new window manager reads the strut when it takes the window on; one
    // that came after another dropped it finds it put back before the program
    // is told. New monitors are the program's to dock on again: the old strut
    // stays until it gives it back.
    void DesktopChanged(DesktopChange what) {
        if (what == DesktopChange::Managers) ApplyStrut(strutWindow, WantedStrut());
        if (changed) changed(what);
    }

    // A window manager places and sizes a new window as it likes (i3 widens a
    // floating window to 75 pixels at least, leaves room for a title it then
    // does not draw, and centres one asked for at the top left corner): the
    // bar that stands at its edge as an ordinary window asks once more for its
    // place when mapped.
    void WindowMapped(xcb_window_t w) {
        if (w != edgeWindow || edgeWindow == XCB_WINDOW_NONE) return;
        const Extents none;
        const std::optional<PixelRect> now = FrameOf(w, none);
        if (!now || *now == edgeRect) return;
        const uint32_t values[] = {static_cast<uint32_t>(edgeRect.Left), static_cast<uint32_t>(edgeRect.Top),
                                   static_cast<uint32_t>(std::max(edgeRect.Right - edgeRect.Left, 1)),
                                   static_cast<uint32_t>(std::max(edgeRect.Bottom - edgeRect.Top, 1))};
        xcb_configure_window(
            c, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
            values);
        xcb_flush(c);
    }

    // Says once why the bar reserves no strip.
    void TellEdgeWindow() {
        if (std::exchange(toldEdgeWindow, true)) return;
        const QString line = EdgeWindowNotice(QCoreApplication::applicationName(), WindowManagerName());
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    }

    bool IsManaged(xcb_window_t w) const { return !Ewmh::Get32(c, w, atoms.WM_STATE, atoms.WM_STATE).empty(); }

    bool IsIconic(xcb_window_t w) const {
        const std::vector<uint32_t> s = Ewmh::Get32(c, w, atoms.WM_STATE, atoms.WM_STATE);
        return (!s.empty() && s[0] == Ewmh::IconicState) ||
               Ewmh::Contains(Ewmh::GetAtoms(c, w, atoms._NET_WM_STATE), atoms._NET_WM_STATE_HIDDEN);
    }

    // A window the desktop commands arrange: the window manager's first known
    // type for it is "normal", or it names none and belongs to no other window.
    bool IsNormalWindow(xcb_window_t w) const {
        const xcb_atom_t others[] = {atoms._NET_WM_WINDOW_TYPE_DESKTOP, atoms._NET_WM_WINDOW_TYPE_DOCK,
                                     atoms._NET_WM_WINDOW_TYPE_TOOLBAR, atoms._NET_WM_WINDOW_TYPE_MENU,
                                     atoms._NET_WM_WINDOW_TYPE_UTILITY, atoms._NET_WM_WINDOW_TYPE_SPLASH,
                                     atoms._NET_WM_WINDOW_TYPE_DIALOG,  atoms._NET_WM_WINDOW_TYPE_NOTIFICATION};
        for (xcb_atom_t type : Ewmh::GetAtoms(c, w, atoms._NET_WM_WINDOW_TYPE)) {
            if (type == atoms._NET_WM_WINDOW_TYPE_NORMAL) return true;
            if (std::find(std::begin(others), std::end(others), type) != std::end(others)) return false;
        }
        return Ewmh::GetWindows(c, w, XCB_ATOM_WM_TRANSIENT_FOR).empty();
    }

    // The normal, visible windows of the current desktop, bottom of the stack first.
    std::vector<ClientWindow> ArrangeableWindows(xcb_window_t bar) const {
        std::vector<ClientWindow> windows;
        std::vector<xcb_window_t> stack = Ewmh::GetWindows(c, root, atoms._NET_CLIENT_LIST_STACKING);
        if (stack.empty()) stack = Ewmh::GetWindows(c, root, atoms._NET_CLIENT_LIST);
        const uint32_t desktop = CurrentDesktop();
        for (xcb_window_t w : stack) {
            if (w == bar || !OnDesktop(w, desktop) || !IsNormalWindow(w)) continue;
            if (Ewmh::GetWindowInfo(c, w).MapState != XCB_MAP_STATE_VIEWABLE || IsIconic(w)) continue;
            ClientWindow cw;
            cw.Id = w;
            const std::vector<uint32_t> e = Ewmh::Get32(c, w, atoms._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL);
            if (e.size() >= 4) cw.Frame = {e[0], e[1], e[2], e[3]};
            cw.State = Ewmh::GetAtoms(c, w, atoms._NET_WM_STATE);
            windows.push_back(cw);
        }
        return windows;
    }

    void ChangeState(xcb_window_t w, uint32_t action, xcb_atom_t first, xcb_atom_t second = XCB_ATOM_NONE) {
        Ewmh::SendToRoot(c, root, w, atoms._NET_WM_STATE, {action, first, second, Ewmh::SourcePager, 0});
    }

    bool IsMaximized(const std::vector<xcb_atom_t>& state) const {
        return Ewmh::Contains(state, atoms._NET_WM_STATE_MAXIMIZED_VERT) ||
               Ewmh::Contains(state, atoms._NET_WM_STATE_MAXIMIZED_HORZ) ||
               Ewmh::Contains(state, atoms._NET_WM_STATE_FULLSCREEN);
    }

    // Maximised and full-screen windows ignore moves: they are restored first.
    // Returns the windows that were.
    std::vector<size_t> Unmaximize(std::vector<ClientWindow>& windows) {
        std::vector<size_t> restored;
        for (size_t i = 0; i < windows.size(); ++i) {
            if (!IsMaximized(windows[i].State)) continue;
            ChangeState(windows[i].Id, Ewmh::StateRemove, atoms._NET_WM_STATE_MAXIMIZED_VERT,
                        atoms._NET_WM_STATE_MAXIMIZED_HORZ);
            ChangeState(windows[i].Id, Ewmh::StateRemove, atoms._NET_WM_STATE_FULLSCREEN);
            restored.push_back(i);
        }
        return restored;
    }

    Extents FrameExtents(xcb_window_t w) const {
        const std::vector<uint32_t> e = Ewmh::Get32(c, w, atoms._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL);
        return e.size() >= 4 ? Extents{e[0], e[1], e[2], e[3]} : Extents{};
    }

    // The window's frame on the screen, with the given extents.
    std::optional<PixelRect> FrameOf(xcb_window_t w, const Extents& e) const {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        if (!g) return std::nullopt;
        const int32_t width = g->width, height = g->height;
        std::free(g);
        xcb_translate_coordinates_reply_t* t =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
        if (!t) return std::nullopt;
        PixelRect r{t->dst_x - int32_t(e.Left), t->dst_y - int32_t(e.Top), t->dst_x + width + int32_t(e.Right),
                    t->dst_y + height + int32_t(e.Bottom)};
        std::free(t);
        return r;
    }

    // A restored window's frame changes after its state does (its borders
    // come back), so the size sent with the maximised frame's extents may be
    // off: once its frame reaches the place or its extents change, move it
    // again with the extents it has now. Bounded by the settle time.
    void CorrectRestored(std::vector<ClientWindow>& windows, const std::vector<size_t>& restored,
                         const std::vector<PixelRect>& frames) {
        std::vector<size_t> open = restored;
        const auto deadline = std::chrono::steady_clock::now() + WindowManagerSettleTime;
        while (!open.empty() && std::chrono::steady_clock::now() < deadline) {
            std::vector<size_t> still;
            for (size_t i : open) {
                ClientWindow& w = windows[i];
                const Extents now = FrameExtents(w.Id);
                const std::optional<PixelRect> frame = FrameOf(w.Id, now);
                if (!frame) continue;  // gone
                const bool extentsChanged = now.Left != w.Frame.Left || now.Right != w.Frame.Right ||
                                            now.Top != w.Frame.Top || now.Bottom != w.Frame.Bottom;
                if (extentsChanged) {
                    w.Frame = now;
                    MoveFrame(w, frames[i]);
                    xcb_flush(c);
                }
                if (extentsChanged || *frame != frames[i]) still.push_back(i);
            }
            open = std::move(still);
            if (!open.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Moves a window so that its frame, decorations included, fills frame.
    void MoveFrame(const ClientWindow& w, const PixelRect& frame) {
        const int64_t width = int64_t{frame.Right} - frame.Left - w.Frame.Left - w.Frame.Right;
        const int64_t height = int64_t{frame.Bottom} - frame.Top - w.Frame.Top - w.Frame.Bottom;
        Ewmh::SendToRoot(
            c, root, w.Id, atoms._NET_MOVERESIZE_WINDOW,
            {MoveResizeFlags, static_cast<uint32_t>(frame.Left), static_cast<uint32_t>(frame.Top),
             static_cast<uint32_t>(std::max<int64_t>(width, 1)), static_cast<uint32_t>(std::max<int64_t>(height, 1))});
    }

    // The current desktop's work area as the window manager publishes it.
    // When the screen has just changed size, the window manager's work area
    // still describes the old one until it has caught up, which its desktop
    // geometry shows: wait for that, for a bounded time.
    void WaitForWindowManagerScreen() const {
        if (!WindowManagerSupports(atoms._NET_DESKTOP_GEOMETRY)) return;
        const PixelRect screen = Screen();
        const auto caughtUp = [&] {
            const std::vector<uint32_t> g = Ewmh::Get32(c, root, atoms._NET_DESKTOP_GEOMETRY, XCB_ATOM_CARDINAL);
            return g.size() >= 2 && int64_t{g[0]} == int64_t{screen.Right} - screen.Left &&
                   int64_t{g[1]} == int64_t{screen.Bottom} - screen.Top;
        };
        const auto deadline = std::chrono::steady_clock::now() + WindowManagerSettleTime;
        while (!caughtUp() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    PixelRect WorkArea() const {
        WaitForWindowManagerScreen();
        return AreaOf(WorkAreaTable());
    }

    // The current desktop's rectangle in a _NET_WORKAREA table.
    PixelRect AreaOf(const std::vector<uint32_t>& table) const {
        const size_t at = size_t{CurrentDesktop()} * 4;
        if (table.size() >= at + 4) {
            return PixelRect{static_cast<int32_t>(table[at]), static_cast<int32_t>(table[at + 1]),
                             static_cast<int32_t>(table[at] + table[at + 2]),
                             static_cast<int32_t>(table[at + 1] + table[at + 3])};
        }
        if (table.size() >= 4) {
            return PixelRect{static_cast<int32_t>(table[0]), static_cast<int32_t>(table[1]),
                             static_cast<int32_t>(table[0] + table[2]), static_cast<int32_t>(table[1] + table[3])};
        }
        return Screen();
    }

    bool Arrange(DesktopCommand command, xcb_window_t bar) {
        std::vector<ClientWindow> windows = ArrangeableWindows(bar);
        const std::vector<size_t> restored = Unmaximize(windows);
        const PixelRect area = MonitorWorkArea(WorkArea(), PrimaryMonitorRect());
        const int n = static_cast<int>(windows.size());
        // frames[i] is the place of windows[i].
        std::vector<PixelRect> frames(windows.size());
        if (command == DesktopCommand::Cascade) {
            uint32_t title = 0;
            for (const ClientWindow& w : windows) title = std::max(title, w.Frame.Top);
            // Bottom of the stack at the top left, so every title bar stays in sight.
            frames = CascadeLayout(area, n, title > 0 ? static_cast<int>(title) : DefaultTitleHeight);
        } else {
            // The window on top takes the first place.
            const std::vector<PixelRect> places = TileLayout(area, n, command == DesktopCommand::TileHorizontally);
            for (int i = 0; i < n; ++i) frames[n - 1 - i] = places[i];
        }
        for (int i = 0; i < n; ++i) MoveFrame(windows[i], frames[i]);
        xcb_flush(c);
        CorrectRestored(windows, restored, frames);
        return true;
    }

    bool MinimizeAll(xcb_window_t bar) {
        if (WindowManagerSupports(atoms._NET_SHOWING_DESKTOP)) {
            Ewmh::SendToRoot(c, root, root, atoms._NET_SHOWING_DESKTOP, {1, 0, 0, 0, 0});
            if (minimized == Minimized::None) minimized = Minimized::ShowingDesktop;
        } else {
            for (const ClientWindow& w : ArrangeableWindows(bar)) {
                Ewmh::SendToRoot(c, root, w.Id, atoms.WM_CHANGE_STATE, {Ewmh::IconicState, 0, 0, 0, 0});
                if (std::find(iconified.begin(), iconified.end(), w.Id) == iconified.end()) iconified.push_back(w.Id);
            }
            if (minimized == Minimized::None) minimized = Minimized::Iconified;
        }
        xcb_flush(c);
        return true;
    }

    bool UndoMinimizeAll() {
        const Minimized done = minimized;
        minimized = Minimized::None;
        const std::vector<xcb_window_t> windows = std::exchange(iconified, {});
        if (done == Minimized::None) return false;
        if (done == Minimized::ShowingDesktop) {
            Ewmh::SendToRoot(c, root, root, atoms._NET_SHOWING_DESKTOP, {0, 0, 0, 0, 0});
        }
        // Restored bottom first, so the stacking comes back as it was. Windows
        // that closed, or that the user has restored already, are left alone.
        const bool activate = WindowManagerSupports(atoms._NET_ACTIVE_WINDOW);
        for (xcb_window_t w : windows) {
            if (!Ewmh::GetWindowInfo(c, w).Exists || !IsIconic(w)) continue;
            if (activate)
                Ewmh::SendToRoot(c, root, w, atoms._NET_ACTIVE_WINDOW, {Ewmh::SourcePager, XCB_CURRENT_TIME, 0, 0, 0});
            else
                Ewmh::MapWindow(c, w);
        }
        xcb_flush(c);
        return true;
    }
};

X11Desktop::X11Desktop() {
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || xcb_connection_has_error(x11->connection())) return;

    auto state = std::make_unique<State>();
    state->c = x11->connection();
    const xcb_setup_t* setup = xcb_get_setup(state->c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    const int wanted = ScreenNumberOf(qgetenv("DISPLAY"));
    for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it)) {
        if (i == 0 || i == wanted) {
            state->root = it.data->root;
            state->screen = i;
        }
    }
    if (state->root == XCB_WINDOW_NONE) return;
    state->atoms = X11Atoms::Intern(state->c);
    state->watch =
        std::make_unique<DesktopWatch>(state->c, state->root, state->screen, state->atoms._NET_SUPPORTING_WM_CHECK);
    State* d = state.get();
    state->watch->SetHandler([d](DesktopChange what) { d->DesktopChanged(what); });
    state->watch->SetMappedHandler([d](xcb_window_t w) { d->WindowMapped(w); });
    d_ = std::move(state);
}

X11Desktop::~X11Desktop() = default;

bool X11Desktop::Available() const { return d_ && !xcb_connection_has_error(d_->c); }

PixelRect X11Desktop::GetWorkArea() {
    if (!Available()) return {};
    return MonitorWorkArea(d_->WorkArea(), d_->PrimaryMonitorRect());
}

void X11Desktop::SetWorkArea(const PixelRect& rect) {
    if (!Available()) return;
    d_->requested = rect;
    d_->ApplyStrut(d_->strutWindow, d_->WantedStrut());
}

void X11Desktop::SetStrutWindow(NativeWindow window, const PixelRect& bar) {
    if (!Available()) return;
    const auto w = static_cast<xcb_window_t>(window);
    // The strip moves with the window: the old one gives it back first.
    if (w != d_->strutWindow) d_->ApplyStrut(d_->strutWindow, StrutValues{});
    d_->strutWindow = w;
    d_->barRect = w != XCB_WINDOW_NONE ? bar : PixelRect{};
    // A bar that moved (new monitors) keeps to its new place when mapped again.
    if (w != XCB_WINDOW_NONE && w == d_->edgeWindow) d_->edgeRect = bar;
    d_->ApplyStrut(d_->strutWindow, d_->WantedStrut());
}

PixelRect X11Desktop::GetScreenRect() {
    if (!Available()) return {};
    return d_->PrimaryMonitorRect();
}

std::vector<Monitor> X11Desktop::Monitors() {
    if (!Available()) return {};
    return ReadMonitors(d_->c, d_->root);
}

void X11Desktop::SetChangeHandler(std::function<void(DesktopChange)> handler) {
    if (!Available()) return;
    d_->changed = std::move(handler);
}

void X11Desktop::PrepareDockWindow(NativeWindow window, const PixelRect& bar) {
    if (!Available() || window == 0) return;
    const auto w = static_cast<xcb_window_t>(window);
    const X11Atoms& a = d_->atoms;
    const DockPlan plan = d_->Plan(bar);
    const bool edge = plan == DockPlan::EdgeWindow;
    if (edge) {
        d_->TellEdgeWindow();
        d_->edgeWindow = w;
        d_->edgeRect = bar;
    } else if (d_->edgeWindow == w) {
        d_->edgeWindow = XCB_WINDOW_NONE;
    }
    // A window manager reads the type only when it takes a window on: a
    // window of the wrong kind (a new window manager came) goes and comes back.
    const xcb_atom_t type = edge ? a._NET_WM_WINDOW_TYPE_UTILITY : a._NET_WM_WINDOW_TYPE_DOCK;
    const bool mapped = Ewmh::GetWindowInfo(d_->c, w).MapState != XCB_MAP_STATE_UNMAPPED;
    const bool retype = mapped && Ewmh::GetAtoms(d_->c, w, a._NET_WM_WINDOW_TYPE) != std::vector<xcb_atom_t>{type};
    if (retype) Ewmh::WithdrawWindow(d_->c, d_->root, w);
    Ewmh::SetAtoms(d_->c, w, a._NET_WM_WINDOW_TYPE, {type});
    // A bar that is no dock stays above the windows it would otherwise
    // vanish under, whatever the top-most setting says.
    std::vector<xcb_atom_t> wanted = {a._NET_WM_STATE_STICKY, a._NET_WM_STATE_SKIP_TASKBAR, a._NET_WM_STATE_SKIP_PAGER};
    if (edge) wanted.push_back(a._NET_WM_STATE_ABOVE);
    if (!retype && d_->IsManaged(w)) {
        // Too late for the properties: ask the window manager instead.
        Ewmh::SendToRoot(d_->c, d_->root, w, a._NET_WM_DESKTOP, {AllDesktops, Ewmh::SourcePager, 0, 0, 0});
        d_->ChangeState(w, Ewmh::StateAdd, a._NET_WM_STATE_STICKY, a._NET_WM_STATE_SKIP_TASKBAR);
        d_->ChangeState(w, Ewmh::StateAdd, a._NET_WM_STATE_SKIP_PAGER);
        if (edge) d_->ChangeState(w, Ewmh::StateAdd, a._NET_WM_STATE_ABOVE);
    } else {
        Ewmh::SetCardinals(d_->c, w, a._NET_WM_DESKTOP, {AllDesktops});
        // Keep what the toolkit put there (above, for one).
        std::vector<xcb_atom_t> state = Ewmh::GetAtoms(d_->c, w, a._NET_WM_STATE);
        for (xcb_atom_t s : wanted)
            if (!Ewmh::Contains(state, s)) state.push_back(s);
        Ewmh::SetAtoms(d_->c, w, a._NET_WM_STATE, state);
    }
    if (retype) Ewmh::MapWindow(d_->c, w);
    xcb_flush(d_->c);
}

void X11Desktop::SetTopMost(NativeWindow window) {
    if (!Available() || window == 0) return;
    const auto w = static_cast<xcb_window_t>(window);
    const X11Atoms& a = d_->atoms;
    if (!d_->IsManaged(w) && Ewmh::GetWindowInfo(d_->c, w).MapState == XCB_MAP_STATE_UNMAPPED) {
        // Not yet mapped: the window manager reads the state when it takes the window on.
        std::vector<xcb_atom_t> state = Ewmh::GetAtoms(d_->c, w, a._NET_WM_STATE);
        if (!Ewmh::Contains(state, a._NET_WM_STATE_ABOVE)) {
            state.push_back(a._NET_WM_STATE_ABOVE);
            Ewmh::SetAtoms(d_->c, w, a._NET_WM_STATE, state);
        }
    }
    // Also asked for, in case the window manager took the window on meanwhile;
    // it ignores the request for a window it does not manage.
    d_->ChangeState(w, Ewmh::StateAdd, a._NET_WM_STATE_ABOVE);
    xcb_flush(d_->c);
}

bool X11Desktop::CanMakeTranslucent() {
    if (!Available()) return false;
    const xcb_atom_t selection = X11Atoms::CompositorSelection(d_->c, d_->screen);
    if (selection == XCB_ATOM_NONE) return false;
    xcb_generic_error_t* error = nullptr;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(d_->c, xcb_get_selection_owner(d_->c, selection), &error);
    std::free(error);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

void X11Desktop::SetWindowDecorations(NativeWindow window, bool close, bool minimize, bool maximize) {
    if (!Available() || window == 0) return;
    const std::array<uint32_t, 5> hints = Ewmh::MotifWmHints(close, minimize, maximize);
    const xcb_atom_t atom = d_->atoms._MOTIF_WM_HINTS;
    Ewmh::Set32(d_->c, static_cast<xcb_window_t>(window), atom, atom, {hints.begin(), hints.end()});
    xcb_flush(d_->c);
}

void X11Desktop::SetWindowAlpha(NativeWindow window, int32_t alpha) {
    if (!Available() || window == 0) return;
    const auto a = static_cast<uint32_t>(std::clamp<int32_t>(alpha, 0, 255));
    Ewmh::SetCardinals(d_->c, static_cast<xcb_window_t>(window), d_->atoms._NET_WM_WINDOW_OPACITY, {a * 0x01010101u});
    xcb_flush(d_->c);
}

void X11Desktop::PlaceWindow(NativeWindow window, const PixelRect& rect) {
    if (!Available() || window == 0) return;
    // A window manager takes this as the client's own request, in root
    // coordinates, and frames it from there.
    const uint32_t values[] = {static_cast<uint32_t>(rect.Left), static_cast<uint32_t>(rect.Top),
                               static_cast<uint32_t>(std::max(rect.Right - rect.Left, 1)),
                               static_cast<uint32_t>(std::max(rect.Bottom - rect.Top, 1))};
    xcb_configure_window(d_->c, static_cast<xcb_window_t>(window),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(d_->c);
}

std::unique_ptr<PictureWindow> X11Desktop::CreatePictureWindow(NativeWindow parent) {
    if (!Available() || parent == 0) return nullptr;
    if (!d_->pictures) d_->pictures = std::make_unique<PictureWindows>(d_->c);
    return d_->pictures->Create(static_cast<xcb_window_t>(parent));
}

bool X11Desktop::RunDesktopCommand(DesktopCommand command, NativeWindow bar) {
    if (!Available()) return false;
    const auto barWindow = static_cast<xcb_window_t>(bar);
    switch (command) {
        case DesktopCommand::Cascade:
        case DesktopCommand::TileHorizontally:
        case DesktopCommand::TileVertically:
            return d_->Arrange(command, barWindow);
        case DesktopCommand::MinimizeAll:
            return d_->MinimizeAll(barWindow);
        case DesktopCommand::UndoMinimizeAll:
            return d_->UndoMinimizeAll();
    }
    return false;
}
