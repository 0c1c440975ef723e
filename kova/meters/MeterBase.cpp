/*
 * Implements what every meter kind shares: per-gauge settings held in parallel vectors indexed by
 * sub-meter, their profile keys, the tick, the tooltip and the menu click. SetSections must come
 * before LoadSettings, since the loaders index the vectors it grows. Each Tick samples at most
 * once, then for every enabled gauge with a box records its value in shown_ and its warning in
 * warned_ and draws it; Tip and Warned later read those records without sampling. SaveSettings
 * writes everything back through one IniBatch, and MeterMath holds the percent and unit arithmetic
 * behind the figures.
 */
#include "kova/meters/MeterBase.h"

#include <QAction>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "common/ProgramFolder.h"
#include "common/mFunction.h"
#include "common/mIniFile.h"
#include "common/mSkinFile.h"
#include "kova/meters/mMeter.h"

namespace {
const QString kEnabled = QStringLiteral("Enabled");
const QString kGraphColor = QStringLiteral("GraphColor");
const QString kForeColor = QStringLiteral("ForeColor");
const QString kAlert = QStringLiteral("Alert");
const QString kAlertColor = QStringLiteral("AlertColor");
const QString kTitle = QStringLiteral("Title");
const QString kMain = QStringLiteral("Main");
const QString kStatus = QStringLiteral("Status");
}  // namespace

// The profile file lies in the program folder, under the file name of the kind's row.
MeterBase::MeterBase(MeterKind kind, QObject* parent)
    : kind_(kind), file_(PathJoin(ProgramFolder(), QString::fromUtf8(MeterKindOf(kind).FileName))) {
    // Meter declares no constructor that takes a parent, so the parent is set here.
    setParent(parent);
}

MeterBase::~MeterBase() {
    // Both connections are dropped and both pointers cleared; neither the timer nor the menu item
    // is deleted, as neither is owned.
    SetTimer(nullptr);
    SetMenuItem(nullptr);
}

// Has checks against enabled_'s length, which grows with every other per-gauge vector and never
// shrinks, so it can exceed Num after a shorter SetSections.
bool MeterBase::Enabled(int32_t i) const { return Has(i) && enabled_[i]; }
void MeterBase::SetEnabled(int32_t i, bool value) {
    if (Has(i)) enabled_[i] = value;
}
int32_t MeterBase::Index(int32_t i) const { return Has(i) ? index_[i] : 0; }
void MeterBase::SetIndex(int32_t i, int32_t value) {
    if (Has(i)) index_[i] = value;
}
int32_t MeterBase::GraphColor(int32_t i) const { return Has(i) ? graphColor_[i] : 0; }
void MeterBase::SetGraphColor(int32_t i, int32_t value) {
    if (Has(i)) graphColor_[i] = value;
}
int32_t MeterBase::ForeColor(int32_t i) const { return Has(i) ? foreColor_[i] : 0; }
void MeterBase::SetForeColor(int32_t i, int32_t value) {
    if (Has(i)) foreColor_[i] = value;
}
QString MeterBase::Title(int32_t i) const { return Has(i) ? title_[i] : QString(); }
void MeterBase::SetTitle(int32_t i, const QString& value) {
    if (Has(i)) title_[i] = value;
}
int32_t MeterBase::Alert(int32_t i) const { return Has(i) ? alert_[i] : 0; }
void MeterBase::SetAlert(int32_t i, int32_t value) {
    if (Has(i)) alert_[i] = value;
}
int32_t MeterBase::AlertColor(int32_t i) const { return Has(i) ? alertColor_[i] : 0; }
void MeterBase::SetAlertColor(int32_t i, int32_t value) {
    if (Has(i)) alertColor_[i] = value;
}

std::optional<int32_t> MeterBase::Shown(int32_t i) const { return Has(i) ? shown_[i] : std::nullopt; }

bool MeterBase::Warned(int32_t i) const { return Has(i) && warned_[i]; }

bool MeterBase::PastLevel(int32_t i) const {
    // A level of 0 or below means no warning, and a kind whose row has no alert rule never warns.
    if (!HasAlert() || alert_[i] <= 0) return false;
    const std::optional<double> measure = AlertMeasure(i);
    if (!measure) return false;
    // AtOrBelow warns when the measure falls to the level, as for a drive's free share: level 10,
    // free 8 warns. Otherwise, with level 70, a reading of 75 warns.
    return Info().Alert == AlertRule::AtOrBelow ? *measure <= alert_[i] : *measure >= alert_[i];
}

QString MeterBase::Tip(int32_t i) const {
    // Before the gauge's first tick, or outside the vectors, there is no tip, so Figures is never
    // asked about an unsampled gauge and warned_ is never indexed out of range.
    if (!Shown(i)) return QString();
    QString tip = Figures(i);
    if (warned_[i]) tip += QLatin1Char('\n') + AlertText(i);
    return tip;
}

QString MeterBase::AlertText(int32_t i) const {
    // Only the at-or-above rule shows the bare level; any other rule's text puts a percent sign
    // after it.
    if (Info().Alert == AlertRule::AtOrAbove) return tr("警告：%1以上").arg(Alert(i));
    return tr("警告：%1%以下").arg(Alert(i));
}

QString MeterBase::ByteFigures(uint64_t available, uint64_t total, int32_t unit, int32_t shown) const {
    if (unit < 0 || unit > 3) unit = 2;
    // used is clamped at 0 when available exceeds total, so the unsigned subtraction cannot wrap.
    const uint64_t used = total > available ? total - available : 0;
    const auto figure = [unit](uint64_t count) { return MeterMath::FormatFigure(MeterMath::InUnit(count, unit, 3)); };
    const QString name = MeterMath::UnitName(unit);
    return tr("使用：%1 / %2 %3（%4%）").arg(figure(used), figure(total), name).arg(shown) + QLatin1Char('\n') +
           tr("空き：%1 %2").arg(figure(available), name);
}

QString MeterBase::DefaultTitle(int32_t i) const {
    const std::span<const MeterGaugeDefaults> gauges = Info().Gauges;
    // A row gauge with its own title uses it; past the row's gauges, as with a device meter's
    // sections, the section's name is the title.
    if (i >= 0 && static_cast<size_t>(i) < gauges.size() && gauges[i].Title) return QString::fromUtf8(gauges[i].Title);
    return i >= 0 && i < Num() ? sections_[i] : QString();
}

int32_t MeterBase::DefaultGraphColor(int32_t i) const {
    const std::span<const MeterGaugeDefaults> gauges = Info().Gauges;
    // Gauges past the row's defaults take the colour of the row's last gauge, so the row must have
    // at least one gauge.
    return i >= 0 && static_cast<size_t>(i) < gauges.size() ? gauges[i].GraphColor : gauges.back().GraphColor;
}

QStringList MeterBase::RowSections() const {
    QStringList sections;
    for (const MeterGaugeDefaults& gauge : Info().Gauges)
        if (gauge.Section) sections << QString::fromUtf8(gauge.Section);
    return sections;
}

void MeterBase::SetTimer(QTimer* timer) {
    // The old connection goes first, so swapping timers never runs Tick twice for one timeout.
    QObject::disconnect(timerConnection_);
    timer_ = timer;
    if (timer) timerConnection_ = connect(timer, &QTimer::timeout, this, &MeterBase::Tick);
}

void MeterBase::SetMenuItem(QAction* item) {
    QObject::disconnect(menuConnection_);
    menuItem_ = item;
    // The connection drops triggered's bool, since settingsRequested takes no argument.
    if (item) menuConnection_ = connect(item, &QAction::triggered, this, &Meter::settingsRequested);
}

void MeterBase::Tick() {
    // An interval of 0 or below means "never": a zero-interval timer would spin.
    if (interval_ <= 0 || (timer_ && timer_->interval() <= 0)) {
        // Stopping here stays in effect: SetInterval changes only interval_ and does not start the
        // timer again.
        if (timer_) timer_->stop();
        return;
    }
    bool sampled = false;
    if (FollowsDevices()) {
        // Before any box is looked up: a device that came moves the boxes.
        Sample();
        sampled = true;
    }
    for (int32_t i = 0; i < Num(); ++i) {
        if (!Enabled(i)) continue;
        // A gauge the bar had no room for is neither read nor drawn.
        GaugeBox* box = lookup_ ? lookup_(Index(i)) : nullptr;
        if (!box) continue;
        // Sampling waits for the first gauge that will be drawn, so a tick whose gauges are all
        // disabled or without a box reads nothing.
        if (!sampled) {
            Sample();
            sampled = true;
        }
        const int32_t used = SampledUsed(i);
        shown_[i] = used;
        if (!HasFigure(i)) {
            // A gauge without a figure is never left warned, so Warned and the tooltip's warning
            // line clear along with it.
            warned_[i] = false;
            DrawPieGauge(box, ForeColor(i), kNoFigureColor, Graph(), GaugeTitle(i), 0, NoFigureText());
            continue;
        }
        warned_[i] = PastLevel(i);
        // While past its level, the gauge is drawn in its alert colour instead of its graph
        // colour.
        DrawPieGauge(box, ForeColor(i), warned_[i] ? alertColor_[i] : graphColor_[i], Graph(), GaugeTitle(i), used,
                     GaugeText(i));
    }
}

void MeterBase::SetSections(const QStringList& sections) {
    // sections_ is set before the loop because DefaultTitle(i) falls back to sections_[i].
    sections_ = sections;
    // Only indices beyond the current length get defaults; existing entries keep their settings
    // even when a different section now sits at that index.
    for (auto i = static_cast<int32_t>(enabled_.size()); i < sections.size(); ++i) {
        enabled_.push_back(true);
        graphColor_.push_back(DefaultGraphColor(i));
        foreColor_.push_back(SkinSettings.TitleForeColor);
        alert_.push_back(0);
        alertColor_.push_back(Info().AlertColor);
        alertColorStored_.push_back(false);
        title_.push_back(DefaultTitle(i));
        index_.push_back(0);
        // An empty optional means no reading yet: Shown and Tip stay empty until the gauge's first
        // tick.
        shown_.emplace_back();
        warned_.push_back(false);
    }
}

void MeterBase::LoadSettings() {
    LoadGaugeSettings(0);
    graph_ = ReadIniLong(kMain, QStringLiteral("Graph"), 0, file_);
    interval_ = ReadIniLong(kMain, QStringLiteral("Interval"), 1000, file_);
    // Only a kind whose row has a unit reads the Byte key; any other keeps displayUnit_ at 2.
    if (Info().HasUnit) displayUnit_ = ReadIniLong(kStatus, QStringLiteral("Byte"), 2, file_);
}

void MeterBase::LoadGaugeSettings(int32_t first) {
    // A negative first counts as 0; LoadSettings passes 0, so every gauge is read.
    for (int32_t i = std::max(first, 0); i < Num(); ++i) {
        const QString& section = sections_[i];
        enabled_[i] = ReadIniBool(section, kEnabled, true, file_);
        graphColor_[i] = ReadIniLong(section, kGraphColor, DefaultGraphColor(i), file_);
        foreColor_[i] = ReadIniLong(section, kForeColor, SkinSettings.TitleForeColor, file_);
        if (HasAlert()) {
            alert_[i] = ReadIniLong(section, kAlert, 0, file_);
            alertColor_[i] = ReadIniLong(section, kAlertColor, Info().AlertColor, file_);
            // Reading the key again as a string, with an empty default, tells a key the file has
            // from one it lacks, which the numeric read cannot show.
            alertColorStored_[i] = !ReadIniString(section, kAlertColor, QString(), file_).isEmpty();
        }
        title_[i] = ReadIniString(section, kTitle, DefaultTitle(i), file_);
    }
}

void MeterBase::SaveSettings() {
    IniBatch ini(file_);  // one replacement of the file for all its keys
    for (int32_t i = 0; i < Num(); ++i) {
        // A gauge that is not stored gets no keys at all, while the Main and Status keys below are
        // written regardless.
        if (!Stored(i)) continue;
        const QString& section = sections_[i];
        ini.WriteBool(section, kEnabled, enabled_[i]);
        ini.WriteLong(section, kGraphColor, graphColor_[i]);
        ini.WriteLong(section, kForeColor, foreColor_[i]);
        if (HasAlert()) ini.WriteLong(section, kAlert, alert_[i]);
        ini.WriteString(section, kTitle, title_[i]);
        // The warning colour came later than the other keys: a file that never
        // had one gets one only once it differs from the kind's.
        if (HasAlert() && (alertColorStored_[i] || alertColor_[i] != Info().AlertColor))
            ini.WriteLong(section, kAlertColor, alertColor_[i]);
    }
    ini.WriteLong(kMain, QStringLiteral("Graph"), graph_);
    ini.WriteLong(kMain, QStringLiteral("Interval"), interval_);
    if (Info().HasUnit) ini.WriteLong(kStatus, QStringLiteral("Byte"), displayUnit_);
    // The kind's own keys join the same batch before Commit, so the file is replaced once with
    // everything.
    SaveKindSettings(ini);
    ini.Commit();
}

namespace MeterMath {

int32_t UsedPercent(uint64_t available, uint64_t total) {
    if (total == 0) return 0;
    // The free share is a double in percent; with available 1 and total 8 it is 12.5, which rounds
    // half to even to 12, giving 88.
    const double free = (static_cast<double>(available) / 1048576.0 * 100.0) / (static_cast<double>(total) / 1048576.0);
    const double rounded = RoundHalfEven(free);
    // The share is held in 16 bits; a figure beyond that is no reading at all.
    if (!(rounded >= std::numeric_limits<int16_t>::min() && rounded <= std::numeric_limits<int16_t>::max())) return 0;
    return 100 - static_cast<int32_t>(rounded);
}

int32_t UsedPercentRoundedUp(uint64_t available, uint64_t total) {
    // Nothing used, or more available than total, reads 0.
    if (total == 0 || available >= total) return 0;
    // In 128 bits: a hundred times the bytes of a large file system overflow 64.
    const unsigned __int128 used = static_cast<unsigned __int128>(total - available) * 100;
    // A ceiling division: 1 byte used of 1000 gives 100 / 1000 = 0 with remainder 100, so 1 %.
    return static_cast<int32_t>(used / total + (used % total != 0 ? 1 : 0));
}

float InUnit(uint64_t count, int32_t unit, int32_t maxUnit) {
    // A unit outside 0 to maxUnit gives 0, and unit 0 returns the count undivided.
    if (unit < 0 || unit > maxUnit) return 0.0f;
    if (unit == 0) return static_cast<float>(count);
    static constexpr double divisors[] = {1.0, 1024.0, 1048576.0, 1073741824.0};
    return static_cast<float>(static_cast<double>(count) / divisors[unit]);
}

QString FormatFigure(double value) {
    // Infinity and NaN are left to QString::number, with no grouping.
    if (!std::isfinite(value)) return QString::number(value);
    // Two decimals, halves away from zero, as the format routine of the forms rounds.
    const double cents = std::round(value * 100.0);
    // A value that rounds to zero cents gives "0.00", never "-0.00".
    const bool negative = cents < 0;
    QString digits = QString::number(std::fabs(cents), 'f', 0);
    while (digits.size() < 3) digits.prepend(QLatin1Char('0'));
    const QString decimals = digits.right(2);
    QString whole = digits.left(digits.size() - 2);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') + decimals;
}

QString UnitName(int32_t unit) {
    static const char* const names[] = {"Byte", "KB", "MB", "GB"};
    // A unit outside 0 to 3 has no name and yields an empty string.
    return unit >= 0 && unit <= 3 ? QString::fromLatin1(names[unit]) : QString();
}

}  // namespace MeterMath
