#include "platform/WorkAreaDock.h"

#include <QGuiApplication>
#include <QScreen>

WorkAreaDock::WorkAreaDock() {
    // Several signals of one change make one new dock, from the event loop.
    redock_.setSingleShot(true);
    redock_.setInterval(0);
    QObject::connect(&redock_, &QTimer::timeout, [this] {
        if (watching_) Place(place_);
    });
}

WorkAreaDock::~WorkAreaDock() { Unwatch(); }

void WorkAreaDock::Place(const DockPlace& place) {
    place_ = place;
    ++*placement_;
    // A dock before this one measures the desktop without its own strip.
    GiveStripBack();
    CurrentPlatform().SetWorkArea(place_.GiveBack);
    Watch();
    AfterWindowManager(&WorkAreaDock::Measure);
}

void WorkAreaDock::AfterWindowManager(void (WorkAreaDock::*step)()) {
    const std::weak_ptr<uint64_t> placement = placement_;
    const uint64_t asked = *placement_;
    CurrentPlatform().WhenWorkAreaSettled([this, placement, asked, step] {
        const std::shared_ptr<uint64_t> now = placement.lock();
        if (now && *now == asked) (this->*step)();
    });
}

void WorkAreaDock::Measure() {
    // Device pixels, as the window system counts them, on the primary monitor.
    PixelRect w = CurrentPlatform().GetWorkArea();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const PixelScale scale = ScaleOf(primary);

    // As thick as asked in whole logical pixels, and along the work area's
    // own edge in device pixels: flush with it at any scale, where the
    // toolkit's logical places would round a pixel off. The work area's own
    // left and top are kept: a bar never lies over, nor reserves the space
    // of, a panel already on that edge.
    geometry_.Area = LogicalInside(w, scale);
    geometry_.Device = AlongEdge(w, place_.Edge, ToDevice(place_.Thickness, scale.Ratio));
    // Laid out at the logical size the toolkit will find the window at.
    geometry_.Logical = ToLogical(geometry_.Device, scale);
    geometry_.Scale = scale.Ratio;
    geometry_.Output = primary ? primary->name() : QString();
    if (handlers_.Placing) handlers_.Placing(geometry_);
    CurrentPlatform().PlaceWindow(place_.Window, geometry_.Device);

    if (place_.Reserve) {
        // The work area less the bar, as the window has it after the move.
        switch (place_.Edge) {
            case ScreenEdge::Top:
                w.Top = geometry_.Device.Bottom;
                break;
            case ScreenEdge::Bottom:
                w.Bottom = geometry_.Device.Top;
                break;
            case ScreenEdge::Left:
                w.Left = geometry_.Device.Right;
                break;
            case ScreenEdge::Right:
                w.Right = geometry_.Device.Left;
                break;
        }
        CurrentPlatform().SetStrutWindow(place_.Window, geometry_.Device);
        strutSet_ = true;
        CurrentPlatform().SetWorkArea(w);
    }
    AfterWindowManager(&WorkAreaDock::Settled);
}

void WorkAreaDock::Settled() {
    // The window manager reads what a dock is when it takes the window on:
    // asked for once, before the window first shows.
    if (!std::exchange(prepared_, true)) CurrentPlatform().PrepareDockWindow(place_.Window, geometry_.Device);
    placed_ = true;
    if (handlers_.Placed) handlers_.Placed();
}

void WorkAreaDock::Release() {
    ++*placement_;
    Unwatch();
    if (place_.Reserve) CurrentPlatform().SetWorkArea(place_.GiveBack);
    GiveStripBack();
    placed_ = false;
    prepared_ = false;
}

void WorkAreaDock::GiveStripBack() {
    if (!std::exchange(strutSet_, false)) return;
    CurrentPlatform().SetStrutWindow(0, PixelRect{});
}

Qt::KeyboardModifiers WorkAreaDock::Modifiers() const { return QGuiApplication::keyboardModifiers(); }

void WorkAreaDock::KeepAbove() {
    if (place_.TopMost && place_.Window != 0) CurrentPlatform().SetTopMost(place_.Window);
}

// A monitor added, removed or resized, or another primary: the bar docks
// again where it belongs. A new window manager or compositor: it is asked
// again for what the bar needs of it.
void WorkAreaDock::Watch() {
    if (std::exchange(watching_, true)) return;
    const auto later = [this] { redock_.start(); };
    auto* app = qGuiApp;
    screenWatch_ << QObject::connect(app, &QGuiApplication::screenAdded, later)
                 << QObject::connect(app, &QGuiApplication::screenRemoved, later)
                 << QObject::connect(app, &QGuiApplication::primaryScreenChanged, [this, later] {
                        WatchPrimaryScreen();
                        later();
                    });
    WatchPrimaryScreen();
    CurrentPlatform().SetDesktopChangeHandler([this](DesktopChange what) {
        // The toolkit's screens tell of new monitors too, but a screen that
        // changes size does not always come with a signal of theirs.
        if (what == DesktopChange::Monitors)
            redock_.start();
        else
            ManagersChanged();
    });
}

void WorkAreaDock::WatchPrimaryScreen() {
    QObject::disconnect(primaryWatch_);
    if (QScreen* primary = QGuiApplication::primaryScreen())
        primaryWatch_ = QObject::connect(primary, &QScreen::geometryChanged, [this] { redock_.start(); });
}

void WorkAreaDock::Unwatch() {
    if (!std::exchange(watching_, false)) return;
    CurrentPlatform().SetDesktopChangeHandler(nullptr);
    for (const QMetaObject::Connection& c : std::as_const(screenWatch_)) QObject::disconnect(c);
    screenWatch_.clear();
    QObject::disconnect(primaryWatch_);
    redock_.stop();
}

void WorkAreaDock::ManagersChanged() {
    if (!placed_) return;
    // A new window manager or compositor knows nothing of what the last one was asked.
    CurrentPlatform().PrepareDockWindow(place_.Window, geometry_.Device);
    KeepAbove();
    if (handlers_.DesktopChanged) handlers_.DesktopChanged();
}
