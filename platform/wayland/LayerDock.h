#pragma once
// LayerDock: the bar as a layer surface of a Wayland compositor (LayerBar).
// The bar's pictures (its skin, its gauges) are put into the surface, in the
// order they were made, each where it lies; a frame goes out only when one of
// them changed. Popups (the menu, tooltips) are xdg popups of the surface.

#include <QObject>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Dock.h"
#include "platform/wayland/LayerBar.h"

class LayerPicture;
class WaylandDisplay;

class LayerDock : public QObject, public Dock {
    Q_OBJECT
public:
    // display outlives the dock.
    explicit LayerDock(WaylandDisplay& display, QObject* parent = nullptr);
    ~LayerDock() override;

    void SetHandlers(Handlers handlers) override { handlers_ = std::move(handlers); }
    void Place(const DockPlace& place) override;
    void Release() override;
    bool Placed() const override { return bar_.Configured(); }
    DockGeometry Geometry() const override;
    bool ToolkitWindow() const override { return false; }
    std::unique_ptr<PictureWindow> CreatePictureWindow() override;
    void SetVisible(bool visible) override { bar_.SetClear(!visible); }
    void SetKeyboardWhileHovered(bool wanted) override;
    Qt::KeyboardModifiers Modifiers() const override;
    std::optional<bool> PointerInside() const override { return bar_.PointerInside(); }
    // The top layer is above every window already.
    void KeepAbove() override {}
    std::unique_ptr<DockPopup> CreatePopup(DockPopup* parent) override;
    bool ArrangesWindows() const override { return false; }

    LayerBar& Bar() { return bar_; }

private:
    friend class LayerPicture;
    void Configured();
    void Put(const LayerPicture& picture);
    void Forget(LayerPicture* picture);
    void Pointer(DockPointer::Kind kind, QPointF pos, Qt::MouseButton button = Qt::NoButton);

    WaylandDisplay& display_;
    LayerBar bar_;
    Handlers handlers_;
    std::vector<LayerPicture*> pictures_;  // the oldest, the lowest, first
    bool keyboardWhileHovered_ = false;
};
