#pragma once
// SurfaceBar: the bar on a dock with a surface of its own (a Wayland
// compositor's layer shell), where the toolkit's window is never shown. The
// bar's skin and gauges are pictures put into the surface; the pointer on it
// is hit-tested here: a right click opens the menu, drawn by the toolkit into
// a popup of the surface (its sub-menus into popups of that one), resting on a gauge shows its tooltip the same way,
// and in phantom mode the bar clears under the pointer unless Ctrl is held.

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/Dock.h"

class QMenu;

class SurfaceBar : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The bar lays itself out at a (new) place of logical size.
        std::function<void(const DockGeometry&)> Laying;
        // The gauge under pos (the bar's logical pixels), 0 for none, its rectangle.
        std::function<int32_t(QPoint pos)> GaugeUnder;
        std::function<QRect(int32_t n)> GaugeRect;
        // The tooltip of gauge n; empty for none.
        std::function<QString(int32_t n)> TipOf;
        // The menu to pop up on a right click.
        std::function<QMenu*()> ContextMenu;
        // The display went away.
        std::function<void(const QString& reason)> Lost;
    };

    SurfaceBar(std::unique_ptr<Dock> dock, Hooks hooks, QObject* parent = nullptr);
    ~SurfaceBar() override;

    Dock& GetDock() { return *dock_; }
    void Place(const DockPlace& place, bool phantom);
    // Popups closed, the strip given back.
    void Release();
    // The skin under the gauges, device pixels at the dock's scale.
    void ShowSkin(const QImage& skin);
    // A picture for a gauge box, above the skin.
    std::unique_ptr<PictureWindow> CreatePicture() { return dock_->CreatePictureWindow(); }

    // What the pointer did on the bar; public for tests that play it.
    void Pointer(const DockPointer& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenMenu(QPointF at);
    void OpenSubMenu(QMenu* sub);
    void MenuPointer(QMenu* which, const DockPointer& event);
    void RenderMenu();
    void CloseMenu();
    void CloseSubMenu();
    void ShowTip();
    void CloseTip();

    std::unique_ptr<Dock> dock_;
    Hooks hooks_;
    std::unique_ptr<PictureWindow> skin_;
    std::unique_ptr<DockPopup> menuPopup_;
    QPointer<QMenu> menu_;
    std::unique_ptr<DockPopup> subPopup_;  // a popup of menuPopup_
    QPointer<QMenu> subMenu_;
    std::unique_ptr<DockPopup> tipPopup_;
    QTimer tipTimer_;
    QPoint pointer_;
    int32_t tipGauge_ = 0;
    bool phantom_ = false;
    bool cleared_ = false;
};
