#pragma once
#include <vector>

#include "kova/meters/DeviceGauges.h"
#include "kova/meters/MeterBase.h"
#include "platform/Platform.h"

// Batteries ("Battery.ini", one section per battery, named by its power
// supply: "BAT0"). Every battery there when the meter is made has a gauge, in
// the order of the file and then of the kernel; a battery the file names that
// is not there has none, and its section stays as it was. The pie is the
// charge; the middle shows it with "+" while charging and "-" while
// discharging. A battery past its warning level warns unless it is charging
// or full: on the mains there is nothing to warn of.
class cBattery : public MeterBase {
    Q_OBJECT
public:
    explicit cBattery(QObject* parent = nullptr);  // finds the batteries, reads Battery.ini
    ~cBattery() override;                          // writes Battery.ini

    // The charge of gauge i in percent, read afresh.
    int32_t Used(int32_t i) override;

    // The name of gauge i's battery, also its section.
    QString BatteryName(int32_t i) const;
    // Gauge i's battery at its last reading; Ok false while it is not there
    // or tells no charge.
    const BatteryStatus& Status(int32_t i) const;
    // Reads every battery afresh: one look at the power supplies.
    void ReadBatteries();
    // Looks for batteries again: those that came since get gauges at the end.
    void FindBatteries();

    // The gauge's middle: "87%+" charging, "87%-" discharging, else "87%".
    static QString ChargeText(const BatteryStatus& status);
    // "充電中", "放電中", "満充電", "充電停止中", "不明".
    static QString StateText(BatteryState state);
    // A time as "3時間05分".
    static QString Duration(int64_t seconds);

protected:
    // One reading of every battery per tick, shared by the gauges.
    // A battery that came since the last tick gets its gauge at once.
    void Sample() override;
    bool FollowsDevices() const override { return true; }
    int32_t SampledUsed(int32_t i) override;
    QString Figures(int32_t i) const override;
    std::optional<double> AlertMeasure(int32_t i) const override;
    QString AlertText(int32_t i) const override;
    QString GaugeText(int32_t i) const override;
    bool HasFigure(int32_t i) const override;

private:
    // Adds the batteries not yet among the gauges: those with a section first
    // (in the file's order) where withSections, then the others as found.
    void Take(const std::vector<BatteryStatus>& found, bool withSections);
    // Keeps each gauge's battery from one reading, and says once when one is lost.
    void Keep(const std::vector<BatteryStatus>& found);

    std::vector<BatteryStatus> batteries_;
    GoneDevices gone_;
};
