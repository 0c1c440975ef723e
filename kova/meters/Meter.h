#pragma once
// What the bar and the dialogs see of every meter kind. A meter loads its
// profile file when created and writes it when destroyed.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

#include "kova/meters/MeterKinds.h"

class QTimer;
class QAction;
class GaugeBox;

class Meter : public QObject {
    Q_OBJECT
public:
    ~Meter() override = default;

    virtual bool Enabled(int32_t i) const = 0;
    virtual void SetEnabled(int32_t i, bool value) = 0;
    virtual int32_t Index(int32_t i) const = 0;
    virtual void SetIndex(int32_t i, int32_t value) = 0;
    virtual int32_t GraphColor(int32_t i) const = 0;
    virtual void SetGraphColor(int32_t i, int32_t value) = 0;
    virtual int32_t ForeColor(int32_t i) const = 0;
    virtual void SetForeColor(int32_t i, int32_t value) = 0;
    virtual QString Title(int32_t i) const = 0;
    virtual void SetTitle(int32_t i, const QString& value) = 0;
    virtual int32_t Graph() const = 0;
    virtual void SetGraph(int32_t value) = 0;
    virtual int32_t Interval() const = 0;
    virtual void SetInterval(int32_t value) = 0;
    // The gauge value in percent, sampled afresh on every call.
    virtual int32_t Used(int32_t i) = 0;
    virtual int32_t Num() const = 0;
    // The exact figures behind gauge i, in Japanese and in the units the user
    // chose, as the last tick read them: the gauge's tooltip. Empty until a
    // tick has drawn the gauge. Never reads the source again.
    virtual QString Tip(int32_t i) const = 0;
    // Whether gauge i was past its warning level at the last tick.
    virtual bool Warned(int32_t i) const = 0;
    virtual MeterKind Kind() const = 0;
    // The kind's name in the meter order: "メモリー" and so on.
    virtual QString Name() const = 0;

    // The bar's timer whose ticks redraw this meter's gauges (not owned).
    virtual void SetTimer(QTimer* timer) = 0;
    // The bar's menu item for this kind's settings (not owned); its click
    // comes out as settingsRequested.
    virtual void SetMenuItem(QAction* item) = 0;
    // How a tick finds gauge box n (picMeter(n)) of the bar.
    using GaugeLookup = std::function<GaugeBox*(int32_t)>;
    virtual void SetGaugeLookup(GaugeLookup lookup) = 0;

signals:
    // The menu item was clicked: whoever owns the meter opens the settings.
    void settingsRequested();
    // Gauges came while the meter runs (a battery put in, a network card or
    // a disk plugged in): whoever shows them lays them out again.
    void gaugesChanged();
};
