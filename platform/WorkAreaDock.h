#pragma once
// The dock of a window manager that publishes a work area (X11, EWMH): the
// bar is a window of the toolkit's, moved along an edge of the primary
// monitor's work area, made a dock, its strip reserved with a strut, and
// docked again when the monitors change or another window manager takes over.
// It works through the platform's work-area calls only, and never waits: each
// step that needs the window manager's answer to the last change runs once it
// has come (WhenWorkAreaSettled).

#include <QList>
#include <QMetaObject>
#include <QTimer>
#include <memory>

#include "platform/Dock.h"

class WorkAreaDock : public Dock {
public:
    // It asks the platform in use at each call (CurrentPlatform), as the rest
    // of the bar does.
    WorkAreaDock();
    ~WorkAreaDock() override;

    void SetHandlers(Handlers handlers) override { handlers_ = std::move(handlers); }
    void Place(const DockPlace& place) override;
    void Release() override;
    bool Placed() const override { return placed_; }
    DockGeometry Geometry() const override { return geometry_; }
    bool ToolkitWindow() const override { return true; }
    std::unique_ptr<PictureWindow> CreatePictureWindow() override { return nullptr; }
    void SetVisible(bool) override {}
    void SetKeyboardWhileHovered(bool) override {}
    Qt::KeyboardModifiers Modifiers() const override;
    std::optional<bool> PointerInside() const override { return std::nullopt; }
    void KeepAbove() override;
    std::unique_ptr<DockPopup> CreatePopup(DockPopup*) override { return nullptr; }
    bool ArrangesWindows() const override { return true; }

private:
    // The steps of one placement; a newer placement or a release drops the
    // steps still waiting for an older one.
    void Measure();
    void Settled();
    // Runs step once the window manager has answered, unless the placement
    // it belongs to is over by then.
    void AfterWindowManager(void (WorkAreaDock::*step)());
    void GiveStripBack();
    void Watch();
    void WatchPrimaryScreen();
    void Unwatch();
    void ManagersChanged();

    Handlers handlers_;
    DockPlace place_;
    DockGeometry geometry_;
    bool placed_ = false;
    bool prepared_ = false;  // the window was made a dock for this window manager
    bool strutSet_ = false;
    bool watching_ = false;
    // Counts placements; a step carries the count it was asked for with.
    std::shared_ptr<uint64_t> placement_ = std::make_shared<uint64_t>(0);
    QTimer redock_;
    QList<QMetaObject::Connection> screenWatch_;
    QMetaObject::Connection primaryWatch_;
};
