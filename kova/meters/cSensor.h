#pragma once
#include <vector>

#include "kova/meters/DeviceGauges.h"
#include "kova/meters/MeterBase.h"
#include "platform/Platform.h"

// Temperatures ("Sensor.ini"). Every sensor the machine has when the meter is
// made is one of its gauges; a gauge is shown when the user chose its sensor,
// and only chosen sensors have a section, named by the sensor's Id
// ("coretemp@coretemp.0/Package id 0"). Where no section names a sensor of
// this machine, the CPU package is shown, or else the hottest sensor. A
// sensor a section names that is not there has no gauge; its section stays as
// it was. The pie is the temperature as a share of the sensor's critical
// temperature, else its maximum, else 100 °C; the warning level is in °C.
class cSensor : public MeterBase {
    Q_OBJECT
public:
    explicit cSensor(QObject* parent = nullptr);  // finds the sensors, reads Sensor.ini
    ~cSensor() override;                          // writes Sensor.ini

    // The share of gauge i's scale, read afresh.
    int32_t Used(int32_t i) override;

    // The Id of gauge i's sensor, also its section.
    QString SensorId(int32_t i) const;
    // Gauge i's sensor as its last reading found it: name, thresholds, and
    // the temperature where Ok.
    const TemperatureSensor& Sensor(int32_t i) const;
    // Reads every gauge's sensor afresh, in one listing of them all.
    void ReadSensors();
    // Looks for sensors again: those that came since get gauges at the end,
    // not shown until chosen.
    void FindSensors();

    // Whether a reading is one a sensor in a computer could give: from
    // −40 °C up to but not including 127 °C. An unconnected input of a
    // board's chip reads −62, −128 or 127 °C.
    static bool Plausible(const TemperatureSensor& sensor);
    // What the pie is a share of, in m°C: the critical temperature, else the
    // maximum, else 100 °C.
    static int32_t Scale(const TemperatureSensor& sensor);
    // The share of the scale in whole percent, 0 to 100.
    static int32_t ShareOfScale(const TemperatureSensor& sensor);
    // In whole degrees as the gauge shows it: "45°C"; beyond three digits
    // without the C, to fit the small gauge.
    static QString GaugeDegrees(int32_t milliCelsius);
    // Exact, as the tooltip and the dialog show it: "38.85°C".
    static QString Degrees(int32_t milliCelsius);
    // A title short enough for a gauge: "CPU", "Core2", "NVMe", "GPU".
    static QString ShortTitle(const TemperatureSensor& sensor);

protected:
    // Each shown gauge reads its own sensor: one read per gauge and tick.
    int32_t SampledUsed(int32_t i) override;
    QString Figures(int32_t i) const override;
    std::optional<double> AlertMeasure(int32_t i) const override;
    QString AlertText(int32_t i) const override;
    QString GaugeText(int32_t i) const override;
    bool HasFigure(int32_t i) const override;
    QString DefaultTitle(int32_t i) const override;
    bool Stored(int32_t i) const override;

private:
    // Adds the sensors not yet among the gauges, in the order given; those
    // with a section first (in the file's order) where withSections.
    void Take(const std::vector<TemperatureSensor>& found, bool withSections);
    // Keeps a reading of gauge i, and says once when its sensor is lost.
    void Keep(int32_t i, const TemperatureSensor& reading);

    std::vector<TemperatureSensor> sensors_;
    std::vector<char> hasSection_;
    GoneDevices gone_;
};
