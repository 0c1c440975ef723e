/*
 * Shows temperature sensors, one gauge per sensor id, as a share of the sensor's critical or
 * maximum threshold, with the degrees shown in the middle. Take merges the sensors found into the
 * section list, sensors_ and hasSection_, keeping the three parallel. The constructor puts the
 * file's sections first and decides which unnamed sensor to show, while FindSensors appends
 * sensors that come later. Keep stores each reading and reports to gone_ the sensors that stop or
 * resume reading.
 */
#include "kova/meters/cSensor.h"

#include <algorithm>
#include <cmath>

#include "common/mFunction.h"
#include "common/mIniFile.h"

using namespace DeviceGauges;

namespace {

// Plausible accepts readings from kLowest up to, but not including, kUnconnected, both in
// milli-degrees.
constexpr int32_t kLowest = -40000;  // m°C
constexpr int32_t kUnconnected = 127000;
// Used by Scale when a sensor gives neither threshold; 100000 m°C makes the percentage equal the
// degrees, so 60000 shows 60.
constexpr int32_t kDefaultScale = 100000;

QString Device(const QString& id) { return QStringLiteral("temperature sensor ") + id; }

}  // namespace

cSensor::cSensor(QObject* parent) : MeterBase(MeterKind::Sensor, parent) {
    Take(CurrentPlatform().GetTemperatureSensors(), true);
    LoadSettings();
    // Sensors the file does not name are offered, not shown; the one chosen
    // for a machine the file knows nothing of is.
    const auto chosen = std::find(hasSection_.begin(), hasSection_.end(), 1) != hasSection_.end();
    int32_t pick = -1;
    for (int32_t i = 0; i < Num() && !chosen; ++i)
        if (sensors_[i].Preferred) pick = i;
    // If the preferred sensor reads but falls outside Plausible's range, the hottest plausible
    // sensor is taken instead, and none is shown when no sensor is plausible.
    if (pick >= 0 && sensors_[pick].Ok && !Plausible(sensors_[pick])) {
        pick = -1;
        for (int32_t i = 0; i < Num(); ++i)
            if (Plausible(sensors_[i]) && (pick < 0 || sensors_[i].MilliCelsius > sensors_[pick].MilliCelsius))
                pick = i;
    }
    // Sensors with a section keep the Enabled state LoadSettings read for them.
    for (int32_t i = 0; i < Num(); ++i)
        if (!hasSection_[i]) SetEnabled(i, i == pick);
    // A sensor the file shows that this machine does not have now.
    const QStringList ids = Sections();
    // Enabled defaults to true here, so a section without that key counts as shown and is reported
    // as missing.
    for (const QString& section : DeviceSections(FilePath()))
        if (IndexOf(ids, section) < 0 && ReadIniBool(section, QStringLiteral("Enabled"), true, FilePath()))
            gone_.Gone(Device(section), QStringLiteral("not there"));
}

cSensor::~cSensor() { SaveSettings(); }

void cSensor::Take(const std::vector<TemperatureSensor>& found, bool withSections) {
    const QStringList sections = DeviceSections(FilePath());
    QStringList ids = Sections();
    const auto add = [&](const TemperatureSensor& s) {
        // An id that UsableSection rejects, or one already listed, is skipped, so the ids stay
        // unique.
        if (!UsableSection(s.Id) || IndexOf(ids, s.Id) >= 0) return;
        ids << s.Id;
        sensors_.push_back(s);
        hasSection_.push_back(IndexOf(sections, s.Id) >= 0);
    };
    // With withSections, sensors matching the file's sections come first, in the file's order and
    // matched without case, then the rest in platform order.
    if (withSections)
        for (const QString& section : sections)
            for (const TemperatureSensor& s : found)
                if (s.Id.compare(section, Qt::CaseInsensitive) == 0) add(s);
    for (const TemperatureSensor& s : found) add(s);
    // Called last, after sensors_ and hasSection_ have grown, so all three line up by index.
    SetSections(ids);
}

void cSensor::FindSensors() {
    const int32_t before = Num();
    Take(CurrentPlatform().GetTemperatureSensors(), false);
    // A sensor that came may have its section from an earlier time; shown
    // only where that says so.
    LoadGaugeSettings(before);
    // A new sensor is shown only if it has a section and that section enables it.
    for (int32_t i = before; i < Num(); ++i) SetEnabled(i, hasSection_[i] && Enabled(i));
}

QString cSensor::SensorId(int32_t i) const { return i >= 0 && i < Num() ? Sections()[i] : QString(); }

const TemperatureSensor& cSensor::Sensor(int32_t i) const {
    // An index out of range gets a static default-constructed sensor instead of an out-of-range
    // access.
    static const TemperatureSensor none;
    return i >= 0 && static_cast<size_t>(i) < sensors_.size() ? sensors_[i] : none;
}

void cSensor::Keep(int32_t i, const TemperatureSensor& reading) {
    TemperatureSensor& kept = sensors_[i];
    // What the sensor is stays known while it is gone.
    if (reading.Ok || !reading.Name.isEmpty()) {
        kept = reading;
    } else {
        // A reading that is not Ok and has no name only clears Ok and the temperature, so Name,
        // Chip and the thresholds stay for the tooltip and the title.
        kept.Ok = false;
        kept.MilliCelsius = 0;
    }
    // Every failed reading reports the sensor to gone_; a good reading reports it back only while
    // gone_ holds anything.
    if (!kept.Ok)
        gone_.Gone(Device(SensorId(i)), QStringLiteral("no reading"));
    else if (gone_.Any())
        gone_.Back(Device(SensorId(i)));
}

void cSensor::ReadSensors() {
    const std::vector<TemperatureSensor> all = CurrentPlatform().GetTemperatureSensors();
    for (int32_t i = 0; i < Num(); ++i) {
        const auto it = std::find_if(all.begin(), all.end(), [&](const TemperatureSensor& s) {
            return s.Id.compare(SensorId(i), Qt::CaseInsensitive) == 0;
        });
        // A sensor missing from the list gets a default-constructed reading, which Keep then
        // handles as an empty reading.
        TemperatureSensor reading;
        if (it != all.end()) reading = *it;
        Keep(i, reading);
    }
}

int32_t cSensor::Used(int32_t i) {
    if (i < 0 || i >= Num()) return 0;
    Keep(i, CurrentPlatform().ReadTemperature(SensorId(i)));
    return sensors_[i].Ok ? ShareOfScale(sensors_[i]) : 0;
}

// Each sensor is read on its own, so this meter has no shared Sample step.
int32_t cSensor::SampledUsed(int32_t i) { return Used(i); }

bool cSensor::HasFigure(int32_t i) const { return Sensor(i).Ok; }

QString cSensor::GaugeText(int32_t i) const { return GaugeDegrees(Sensor(i).MilliCelsius); }

std::optional<double> cSensor::AlertMeasure(int32_t i) const {
    const TemperatureSensor& s = Sensor(i);
    if (!s.Ok) return std::nullopt;
    // Alert levels are in degrees, so 65500 m°C compares as 65.5.
    return s.MilliCelsius / 1000.0;
}

QString cSensor::AlertText(int32_t i) const { return tr("警告：%1°C以上").arg(Alert(i)); }

QString cSensor::Figures(int32_t i) const {
    if (i < 0 || i >= Num()) return QString();
    const TemperatureSensor& s = sensors_[i];
    QString tip = s.Name.isEmpty() ? SensorId(i) : s.Name;
    if (!s.Ok) return tip + QLatin1Char('\n') + tr("取得できませんでした");
    tip += QLatin1Char('\n') + tr("温度：%1").arg(Degrees(s.MilliCelsius));
    if (s.CriticalMilliCelsius) tip += QLatin1Char('\n') + tr("臨界温度：%1").arg(Degrees(*s.CriticalMilliCelsius));
    if (s.MaxMilliCelsius) tip += QLatin1Char('\n') + tr("上限温度：%1").arg(Degrees(*s.MaxMilliCelsius));
    return tip;
}

QString cSensor::DefaultTitle(int32_t i) const { return ShortTitle(Sensor(i)); }

bool cSensor::Stored(int32_t i) const {
    // A sensor is written to the file if it had a section or is shown now, so sensors that are
    // only offered add no sections.
    return (i >= 0 && static_cast<size_t>(i) < hasSection_.size() && hasSection_[i]) || Enabled(i);
}

bool cSensor::Plausible(const TemperatureSensor& sensor) {
    return sensor.Ok && sensor.MilliCelsius >= kLowest && sensor.MilliCelsius < kUnconnected;
}

int32_t cSensor::Scale(const TemperatureSensor& sensor) {
    // The source keeps only thresholds above 0 °C.
    if (sensor.CriticalMilliCelsius) return *sensor.CriticalMilliCelsius;
    if (sensor.MaxMilliCelsius) return *sensor.MaxMilliCelsius;
    return kDefaultScale;
}

int32_t cSensor::ShareOfScale(const TemperatureSensor& sensor) {
    const double share = RoundHalfEven(static_cast<double>(sensor.MilliCelsius) * 100.0 / Scale(sensor));
    return static_cast<int32_t>(std::clamp(share, 0.0, 100.0));
}

QString cSensor::GaugeDegrees(int32_t milliCelsius) {
    // Rounded half-even, so 44500 gives 44 and 45500 gives 46; values below -99 or above 999 drop
    // the C.
    const auto degrees = static_cast<int64_t>(RoundHalfEven(milliCelsius / 1000.0));
    if (degrees >= -99 && degrees <= 999) return QStringLiteral("%1°C").arg(degrees);
    return QStringLiteral("%1°").arg(degrees);
}

QString cSensor::Degrees(int32_t milliCelsius) {
    // As many decimals as the sensor gives, at least one.
    QString text = QString::number(static_cast<double>(milliCelsius) / 1000.0, 'f', 3);
    while (text.endsWith(QLatin1Char('0')) && text.at(text.size() - 2) != QLatin1Char('.')) text.chop(1);
    // Example: 45500 formats as 45.500, which is trimmed to 45.5, while 45000 stops at 45.0
    // because the digit after the point is kept.
    return text + QStringLiteral("°C");
}

// The title comes from the chip name and the label; a chip not listed gives the first six
// characters of its name.
QString cSensor::ShortTitle(const TemperatureSensor& sensor) {
    const QString& chip = sensor.Chip;
    const QString& label = sensor.Label;
    const auto number = [&](const QString& prefix) { return label.mid(prefix.size()).trimmed(); };
    if (chip == QLatin1String("coretemp")) {
        if (label.startsWith(QLatin1String("Package id "))) {
            const QString n = number(QStringLiteral("Package id "));
            // Package 0 is plain CPU; any other package gets its number, as in CPU1.
            return n == QLatin1String("0") ? QStringLiteral("CPU") : QStringLiteral("CPU") + n;
        }
        if (label.startsWith(QLatin1String("Core "))) return QStringLiteral("Core") + number(QStringLiteral("Core "));
        return QStringLiteral("CPU");
    }
    if (chip == QLatin1String("k10temp") || chip == QLatin1String("zenpower")) {
        if (label.startsWith(QLatin1String("Tccd"))) return QStringLiteral("CCD") + number(QStringLiteral("Tccd"));
        return QStringLiteral("CPU");
    }
    static const struct {
        const char* Chip;
        const char* Title;
    } kTitles[] = {
        {"x86_pkg_temp", "CPU"}, {"cpu_thermal", "CPU"}, {"cpu-thermal", "CPU"}, {"soc_thermal", "SoC"},
        {"nvme", "NVMe"},        {"drivetemp", "Disk"},  {"amdgpu", "GPU"},      {"radeon", "GPU"},
        {"nouveau", "GPU"},      {"gpu_thermal", "GPU"}, {"gpu-thermal", "GPU"}, {"acpitz", "ACPI"},
        {"pch_", "PCH"},         {"iwlwifi", "WiFi"},    {"ath", "WiFi"},        {"mt7921", "WiFi"},
        {"thinkpad", "Board"},   {"dell_smm", "Board"},
    };
    // Matching is by prefix, so rows such as pch_ and ath cover whole families of chip names; the
    // first matching row wins.
    for (const auto& t : kTitles)
        if (chip.startsWith(QLatin1String(t.Chip))) return QString::fromLatin1(t.Title);
    return chip.left(6);
}
