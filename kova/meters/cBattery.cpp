/*
 * Shows one gauge per battery, with the charge as its pie. The constructor takes the batteries
 * with a section in file order, then the other batteries found, then reads the settings, and
 * reports each enabled section that has no battery. Each tick, Sample reads the power supplies
 * once. Take then appends any new battery to both batteries_ and the section list, keeping
 * batteries_[i] paired with gauge i. Keep then refreshes every gauge's stored status from that
 * same reading. Gauges are only ever added, never removed, so a battery that is taken away keeps
 * its gauge with empty figures.
 */
#include "kova/meters/cBattery.h"

#include <algorithm>

#include "common/mIniFile.h"

using namespace DeviceGauges;

namespace {

// The label that gone_ reports under, such as "battery BAT0".
QString Device(const QString& name) { return QStringLiteral("battery ") + name; }

// µWh or µAh as Wh or Ah, µW or µA as W or A, with two decimals.
QString Units(int64_t micro) { return MeterMath::FormatFigure(static_cast<double>(micro) / 1e6); }

// Matches without case, as section names do; the first match wins.
const BatteryStatus* Find(const std::vector<BatteryStatus>& all, const QString& name) {
    for (const BatteryStatus& b : all)
        if (b.Name.compare(name, Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

}  // namespace

cBattery::cBattery(QObject* parent) : MeterBase(MeterKind::Battery, parent) {
    // The batteries are taken before LoadSettings, so their sections exist when the settings are
    // read.
    Take(CurrentPlatform().GetBatteries(), true);
    LoadSettings();
    const QStringList names = Sections();
    // Only enabled sections with no gauge are reported; a disabled section stays silent.
    for (const QString& section : DeviceSections(FilePath()))
        if (IndexOf(names, section) < 0 && ReadIniBool(section, QStringLiteral("Enabled"), true, FilePath()))
            gone_.Gone(Device(section), QStringLiteral("not there"));
}

cBattery::~cBattery() { SaveSettings(); }

void cBattery::Take(const std::vector<BatteryStatus>& found, bool withSections) {
    QStringList names = Sections();
    const auto add = [&](const BatteryStatus& b) {
        // Refuses unusable names and batteries already present, so a battery added from its
        // section is not added again by the second loop.
        if (!UsableSection(b.Name) || IndexOf(names, b.Name) >= 0) return;
        names << b.Name;
        batteries_.push_back(b);
    };
    // Only the constructor passes withSections; later arrivals are appended in the order found.
    if (withSections)
        for (const QString& section : DeviceSections(FilePath()))
            if (const BatteryStatus* b = Find(found, section)) add(*b);
    for (const BatteryStatus& b : found) add(b);
    SetSections(names);
}

void cBattery::FindBatteries() {
    // before is the index of the first gauge Take may add.
    const int32_t before = Num();
    Take(CurrentPlatform().GetBatteries(), false);
    // A battery that came may have its section from an earlier time.
    LoadGaugeSettings(before);
}

// Out of range gives an empty name.
QString cBattery::BatteryName(int32_t i) const { return i >= 0 && i < Num() ? Sections()[i] : QString(); }

const BatteryStatus& cBattery::Status(int32_t i) const {
    // A single default status is returned for any out-of-range i, so the reference stays valid.
    static const BatteryStatus none;
    return i >= 0 && static_cast<size_t>(i) < batteries_.size() ? batteries_[i] : none;
}

void cBattery::Keep(const std::vector<BatteryStatus>& found) {
    // Walks the gauges, not the reading; batteries not among the gauges were added by Take
    // beforehand.
    for (int32_t i = 0; i < Num(); ++i) {
        BatteryStatus& kept = batteries_[i];
        if (const BatteryStatus* b = Find(found, BatteryName(i))) {
            kept = *b;
            // Back is called only while gone_ holds a report, so readings that are always good do
            // no extra work.
            if (!kept.Ok)
                gone_.Gone(Device(BatteryName(i)), QStringLiteral("no charge to read"));
            else if (gone_.Any())
                gone_.Back(Device(BatteryName(i)));
            continue;
        }
        // Taken away: what it is stays known, its figures go.
        const QString model = kept.Model;
        kept = BatteryStatus{};
        kept.Name = BatteryName(i);
        kept.Model = model;
        gone_.Gone(Device(BatteryName(i)), QStringLiteral("not there"));
    }
}

void cBattery::ReadBatteries() { Keep(CurrentPlatform().GetBatteries()); }

void cBattery::Sample() {
    const std::vector<BatteryStatus> found = CurrentPlatform().GetBatteries();
    const int32_t before = Num();
    // Take and Keep share found, giving one platform read per tick.
    Take(found, false);
    // Its section may be from an earlier time.
    LoadGaugeSettings(before);
    Keep(found);
    // Signals only when gauges were added; Num never drops, since Take only appends.
    if (Num() > before) emit gaugesChanged();
}

int32_t cBattery::Used(int32_t i) {
    if (i < 0 || i >= Num()) return 0;
    // Reads every battery, then answers through the same path as a sampled tick.
    ReadBatteries();
    return SampledUsed(i);
}

int32_t cBattery::SampledUsed(int32_t i) {
    const BatteryStatus& b = Status(i);
    // An out-of-range percent is clamped: 103 shows as 100; an unreadable battery shows 0.
    return b.Ok ? std::clamp(b.Percent, 0, 100) : 0;
}

bool cBattery::HasFigure(int32_t i) const { return Status(i).Ok; }

QString cBattery::GaugeText(int32_t i) const { return ChargeText(Status(i)); }

std::optional<double> cBattery::AlertMeasure(int32_t i) const {
    const BatteryStatus& b = Status(i);
    // No measure means no warning: a battery that is charging, full or unreadable never warns.
    if (!b.Ok || b.State == BatteryState::Charging || b.State == BatteryState::Full) return std::nullopt;
    return b.Percent;
}

QString cBattery::AlertText(int32_t i) const { return tr("警告：残り %1%以下").arg(Alert(i)); }

QString cBattery::Figures(int32_t i) const {
    if (i < 0 || i >= Num()) return QString();
    const BatteryStatus& b = batteries_[i];
    QString tip = BatteryName(i);
    if (!b.Model.isEmpty()) tip += tr("（%1）").arg(b.Model);
    // An unreadable battery's tip carries only its name, its model and this line.
    if (!b.Ok) return tip + QLatin1Char('\n') + tr("取得できませんでした");
    tip += QLatin1Char('\n') + tr("充電量：%1%").arg(b.Percent);
    tip += QLatin1Char('\n') + tr("状態：%1").arg(StateText(b.State));
    if (b.SecondsToEmpty) tip += QLatin1Char('\n') + tr("残り時間：%1").arg(Duration(*b.SecondsToEmpty));
    if (b.SecondsToFull) tip += QLatin1Char('\n') + tr("満充電まで：%1").arg(Duration(*b.SecondsToFull));
    // The unit follows CountsCharge: the raw counts are µAh when true, µWh otherwise.
    if (b.FullCapacity > 0) {
        const QString unit = b.CountsCharge ? QStringLiteral("Ah") : QStringLiteral("Wh");
        tip += QLatin1Char('\n') + tr("残量：%1 / %2 %3").arg(Units(b.Remaining), Units(b.FullCapacity), unit);
    }
    // A zero or negative rate adds no line.
    if (b.Rate > 0) {
        tip += QLatin1Char('\n') +
               (b.CountsCharge ? tr("電流：%1 A").arg(Units(b.Rate)) : tr("電力：%1 W").arg(Units(b.Rate)));
    }
    return tip;
}

QString cBattery::ChargeText(const BatteryStatus& status) {
    // Full, NotCharging and Unknown get no sign after the percent.
    QString text = QString::number(status.Percent) + QLatin1Char('%');
    if (status.State == BatteryState::Charging) text += QLatin1Char('+');
    if (status.State == BatteryState::Discharging) text += QLatin1Char('-');
    return text;
}

QString cBattery::StateText(BatteryState state) {
    switch (state) {
        case BatteryState::Charging:
            return tr("充電中");
        case BatteryState::Discharging:
            return tr("放電中");
        case BatteryState::Full:
            return tr("満充電");
        case BatteryState::NotCharging:
            return tr("充電停止中");
        case BatteryState::Unknown:
            break;
    }
    return tr("不明");
}

QString cBattery::Duration(int64_t seconds) {
    // Rounds to the nearest minute, and a negative time counts as zero: 3930 s gives (3930+30)/60
    // = 66 minutes, shown as "1時間06分".
    const int64_t minutes = (std::max<int64_t>(seconds, 0) + 30) / 60;
    return tr("%1時間%2分").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}
