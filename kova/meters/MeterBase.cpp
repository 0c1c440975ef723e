#include "kova/meters/MeterBase.h"

#include <QAction>
#include <QTimer>
#include <cmath>
#include <limits>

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
const QString kTitle = QStringLiteral("Title");
const QString kMain = QStringLiteral("Main");
const QString kStatus = QStringLiteral("Status");
}  // namespace

MeterBase::MeterBase(MeterKind kind, const QString& fileName, bool hasAlert, bool hasUnit, QObject* parent)
    : kind_(kind), file_(PathJoin(ProgramFolder(), fileName)), hasAlert_(hasAlert), hasUnit_(hasUnit) {
    setParent(parent);
}

MeterBase::~MeterBase() {
    SetTimer(nullptr);
    SetMenuItem(nullptr);
}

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
int32_t MeterBase::AlertOf(int32_t i) const { return Has(i) ? alert_[i] : 0; }
void MeterBase::SetAlertOf(int32_t i, int32_t value) {
    if (Has(i)) alert_[i] = value;
}

void MeterBase::SetTimer(QTimer* timer) {
    QObject::disconnect(timerConnection_);
    timer_ = timer;
    if (timer) timerConnection_ = connect(timer, &QTimer::timeout, this, &MeterBase::Tick);
}

void MeterBase::SetMenuItem(QAction* item) {
    QObject::disconnect(menuConnection_);
    menuItem_ = item;
    if (item) menuConnection_ = connect(item, &QAction::triggered, this, &Meter::settingsRequested);
}

void MeterBase::Tick() {
    // An interval of 0 or below means "never": a zero-interval timer would spin.
    if (interval_ <= 0 || (timer_ && timer_->interval() <= 0)) {
        if (timer_) timer_->stop();
        return;
    }
    bool sampled = false;
    for (int32_t i = 0; i < Num(); ++i) {
        if (!Enabled(i)) continue;
        // A gauge the bar had no room for is neither read nor drawn.
        GaugeBox* box = lookup_ ? lookup_(Index(i)) : nullptr;
        if (!box) continue;
        if (!sampled) {
            Sample();
            sampled = true;
        }
        const int32_t used = SampledUsed(i);
        DrawPieGauge(box, ForeColor(i), GraphColor(i), Graph(), title_[i], used);
    }
}

void MeterBase::SetSections(const QStringList& sections) {
    sections_ = sections;
    for (auto i = static_cast<int32_t>(enabled_.size()); i < sections.size(); ++i) {
        enabled_.push_back(true);
        graphColor_.push_back(DefaultGraphColor(i));
        foreColor_.push_back(SkinSettings.TitleForeColor);
        alert_.push_back(0);
        title_.push_back(DefaultTitle(i));
        index_.push_back(0);
    }
}

void MeterBase::LoadSettings() {
    for (int32_t i = 0; i < Num(); ++i) {
        const QString& section = sections_[i];
        enabled_[i] = ReadIniBool(section, kEnabled, true, file_);
        graphColor_[i] = ReadIniLong(section, kGraphColor, DefaultGraphColor(i), file_);
        foreColor_[i] = ReadIniLong(section, kForeColor, SkinSettings.TitleForeColor, file_);
        if (hasAlert_) alert_[i] = ReadIniLong(section, kAlert, 0, file_);
        title_[i] = ReadIniString(section, kTitle, DefaultTitle(i), file_);
    }
    graph_ = ReadIniLong(kMain, QStringLiteral("Graph"), 0, file_);
    interval_ = ReadIniLong(kMain, QStringLiteral("Interval"), 1000, file_);
    if (hasUnit_) displayUnit_ = ReadIniLong(kStatus, QStringLiteral("Byte"), 2, file_);
}

void MeterBase::SaveSettings() {
    IniBatch ini(file_);  // one replacement of the file for all its keys
    for (int32_t i = 0; i < Num(); ++i) {
        const QString& section = sections_[i];
        ini.WriteBool(section, kEnabled, enabled_[i]);
        ini.WriteLong(section, kGraphColor, graphColor_[i]);
        ini.WriteLong(section, kForeColor, foreColor_[i]);
        if (hasAlert_) ini.WriteLong(section, kAlert, alert_[i]);
        ini.WriteString(section, kTitle, title_[i]);
    }
    ini.WriteLong(kMain, QStringLiteral("Graph"), graph_);
    ini.WriteLong(kMain, QStringLiteral("Interval"), interval_);
    if (hasUnit_) ini.WriteLong(kStatus, QStringLiteral("Byte"), displayUnit_);
    ini.Commit();
}

namespace MeterMath {

int32_t UsedPercent(uint64_t available, uint64_t total) {
    if (total == 0) return 0;
    const double free = (static_cast<double>(available) / 1048576.0 * 100.0) / (static_cast<double>(total) / 1048576.0);
    const double rounded = RoundHalfEven(free);
    // The share is held in 16 bits; a figure beyond that is no reading at all.
    if (!(rounded >= std::numeric_limits<int16_t>::min() && rounded <= std::numeric_limits<int16_t>::max())) return 0;
    return 100 - static_cast<int32_t>(rounded);
}

int32_t UsedPercentRoundedUp(uint64_t available, uint64_t total) {
    if (total == 0 || available >= total) return 0;
    // In 128 bits: a hundred times the bytes of a large file system overflow 64.
    const unsigned __int128 used = static_cast<unsigned __int128>(total - available) * 100;
    return static_cast<int32_t>(used / total + (used % total != 0 ? 1 : 0));
}

float InUnit(uint64_t count, int32_t unit, int32_t maxUnit) {
    if (unit < 0 || unit > maxUnit) return 0.0f;
    if (unit == 0) return static_cast<float>(count);
    static constexpr double divisors[] = {1.0, 1024.0, 1048576.0, 1073741824.0};
    return static_cast<float>(static_cast<double>(count) / divisors[unit]);
}

}  // namespace MeterMath
