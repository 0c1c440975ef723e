#pragma once
// fMain: the bar. A borderless dock window along one edge of the screen that
// (in the standard mode) reserves its strip of the work area, paints the skin,
// owns the meter objects and their gauge boxes, and pops up the context menu.
// Each load builds everything afresh from AppSettings and SkinSettings.

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "kova/dialogs/Dialogs.h"
#include "kova/meters/MeterKinds.h"
#include "platform/Platform.h"

class GaugeBox;
class HostGauges;
class MainMenu;
class Meter;
class cPhantom;

class fMain : public QWidget {
    Q_OBJECT
public:
    fMain();
    ~fMain() override;  // unloads first when still loaded

    // Build and tear down the bar; the rest of KOVA goes through LoadBar/UnloadBar.
    // Between its steps the load asks stopRequested (when given); on true it
    // returns at once, and Form_Unload takes down the part already built.
    void Form_Load(const std::function<bool()>& stopRequested = {});
    void Form_Unload();
    bool Loaded() const { return loaded_; }

    MainMenu* Menu() const { return menu_; }
    cPhantom* Phantom() const { return phantom_; }
    // Meters: 4 slots on the 95/98/Me family, 3 on the NT family, and one
    // more for each Linux-only kind the order names (MeterSlotCount); a slot
    // whose name was unknown holds nullptr.
    int32_t MeterSlots() const { return static_cast<int32_t>(meters_.size()); }
    Meter* Meters(int32_t j) const;
    // Gauge boxes picMeter(1) to picMeter(GaugeCount()); nullptr outside.
    int32_t GaugeCount() const { return static_cast<int32_t>(gauges_.size()); }
    GaugeBox* picMeter(int32_t n) const;
    // Where box n was placed, in twips (left, top, width, height).
    QRect GaugeTwips(int32_t n) const;
    // The bar's own move, in twips; empty when Position named no edge.
    QRect BarTwips() const { return barTwips_; }
    // The bar's place in device pixels, as the window system has it.
    PixelRect BarDevice() const { return barDevice_; }
    int32_t TwipsPerPixel() const { return tpp_; }
    // The other hosts' gauges after the local ones; nullptr when Hosts.ini
    // names no host.
    HostGauges* Hosts() const { return hosts_.get(); }
    // The painted skin the window repaints from.
    const QImage& Background() const { return background_; }

    // The timer whose ticks redraw the gauges of one meter kind. Meters with the
    // same interval share one timer, which ticks them in meter order.
    QTimer* MeterTimer(MeterKind kind) { return tickTimer_[static_cast<size_t>(kind)]; }
    // The timer of a kind's own, named after the kind ("tmrMemory").
    QTimer* OwnTimer(MeterKind kind) { return &meterTimers_[static_cast<size_t>(kind)]; }
    QTimer* tmrResource() { return MeterTimer(MeterKind::Resource); }
    QTimer* tmrMemory() { return MeterTimer(MeterKind::Memory); }
    QTimer* tmrCpu() { return MeterTimer(MeterKind::Cpu); }
    QTimer* tmrDrive() { return MeterTimer(MeterKind::Drive); }
    QTimer* tmrPhantom() { return &tmrPhantom_; }

    NativeWindow Handle();

signals:
    // A settings dialog was chosen from the menu. The bar must go before the
    // dialog shows, but only once the click's handler has returned.
    void settingsRequested(SettingsDialog which);
    // KOVA is to end.
    void quitRequested();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Form_GotFocus();
    void DockBar();
    void PaintBar();
    void PaintSkin();
    // A monitor added, removed or resized, or another primary: the bar docks
    // again where it belongs. A new window manager or compositor: it is asked
    // again for what the bar needs of it.
    void WatchDesktop();
    void WatchPrimaryScreen();
    void UnwatchDesktop();
    void Redock();
    void DesktopChanged();
    // False when stopRequested stopped it after one of the meters.
    bool CreateMeters(const std::function<bool()>& stopRequested);
    // Gives each enabled sub-meter, in meter order, a box along the bar while
    // the bar has room; again after a new dock, for the bar's new length.
    void LayoutGauges();
    void SetupGaugeBox(int32_t n);
    // A gauge box of the bar, ready for DrawPieGauge; the local gauges' and the hosts'.
    GaugeBox* NewGaugeBox();
    // The other hosts' part of the bar, after the local gauges.
    void LayoutHosts();
    void PopupMenu(const QPoint& globalPos);
    // The number of the gauge box at pos (the bar's coordinates); 0 for none.
    int32_t GaugeAt(const QPoint& pos) const;
    // The tooltip of gauge box n: the exact figures of its last tick; empty
    // for no box, and in phantom mode, where the bar gives way to the pointer.
    QString GaugeTip(int32_t n) const;

    bool loaded_ = false;
    bool strutSet_ = false;
    int32_t tpp_ = 15;
    int32_t gaugeStart_ = 0;  // twips along the bar to the first gauge
    QRect barTwips_;
    PixelRect barDevice_;
    QTimer redock_;
    QList<QMetaObject::Connection> screenWatch_;
    QMetaObject::Connection primaryWatch_;
    QImage background_;
    std::array<QTimer, kMeterKindCount> meterTimers_;   // by MeterKind
    std::array<QTimer*, kMeterKindCount> tickTimer_{};  // the timer each kind ticks on
    QTimer tmrPhantom_;
    MainMenu* menu_ = nullptr;
    cPhantom* phantom_ = nullptr;
    std::vector<Meter*> meters_;
    std::vector<GaugeBox*> gauges_;  // picMeter(n) is gauges_[n - 1]
    std::vector<QRect> gaugeTwips_;
    std::unique_ptr<HostGauges> hosts_;
};
