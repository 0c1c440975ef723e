#pragma once
// What every meter kind shares: the per-sub-meter settings, the profile file
// with its common keys, the tick that redraws the gauges (in the warning
// colour while a gauge is past its level), the tooltip and the menu click.
// What differs between kinds comes from the kind's row (MeterKinds.h).

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "kova/meters/Meter.h"

class IniBatch;

class MeterBase : public Meter {
    Q_OBJECT
public:
    ~MeterBase() override;

    // The caller keeps i within 0 to Num - 1; outside it reads give an empty
    // value and writes are dropped rather than touching memory beyond the arrays.
    bool Enabled(int32_t i) const override;
    void SetEnabled(int32_t i, bool value) override;
    int32_t Index(int32_t i) const override;
    void SetIndex(int32_t i, int32_t value) override;
    int32_t GraphColor(int32_t i) const override;
    void SetGraphColor(int32_t i, int32_t value) override;
    int32_t ForeColor(int32_t i) const override;
    void SetForeColor(int32_t i, int32_t value) override;
    QString Title(int32_t i) const override;
    void SetTitle(int32_t i, const QString& value) override;
    int32_t Graph() const override { return graph_; }
    void SetGraph(int32_t value) override { graph_ = value; }
    int32_t Interval() const override { return interval_; }
    void SetInterval(int32_t value) override { interval_ = value; }
    int32_t Num() const override { return static_cast<int32_t>(sections_.size()); }
    MeterKind Kind() const override { return kind_; }
    QString Name() const override { return MeterKindName(kind_); }
    QString Tip(int32_t i) const override;
    bool Warned(int32_t i) const override;

    // The warning level of gauge i, for kinds whose row has an alert rule:
    // 0 none, else the level the rule compares the gauge's measure with.
    int32_t Alert(int32_t i) const;
    void SetAlert(int32_t i, int32_t value);
    // The graph colour of gauge i while it is past its level.
    int32_t AlertColor(int32_t i) const;
    void SetAlertColor(int32_t i, int32_t value);

    void SetTimer(QTimer* timer) override;
    void SetMenuItem(QAction* item) override;
    void SetGaugeLookup(GaugeLookup lookup) override { lookup_ = std::move(lookup); }

    // Redraws every enabled gauge that has a box from one fresh sample of the source.
    void Tick();

protected:
    explicit MeterBase(MeterKind kind, QObject* parent);

    const MeterKindInfo& Info() const { return MeterKindOf(kind_); }

    // A tick samples the source once, then reads each sub-meter's value from
    // that sample. By default every sub-meter reads afresh; a kind whose
    // sub-meters share one source (memory) keeps one sample for the tick.
    virtual void Sample() {}
    // Whether the kind looks for devices that came at every tick: it samples
    // even with no gauge to draw, and says gaugesChanged when one came.
    virtual bool FollowsDevices() const { return false; }
    virtual int32_t SampledUsed(int32_t i) { return Used(i); }
    // The exact figures of gauge i from what the last tick sampled, for its
    // tooltip; SampledUsed(i) of that tick is Shown(i).
    virtual QString Figures(int32_t i) const = 0;
    // What the warning level of gauge i is compared with by the row's rule,
    // from the last tick's sample: the free share of a drive in percent, a
    // temperature. Empty when there was no reading, which never warns.
    virtual std::optional<double> AlertMeasure(int32_t) const { return std::nullopt; }
    // The tooltip's line for a gauge past its level.
    virtual QString AlertText(int32_t i) const;
    // The title drawn on gauge i; by default its Title.
    virtual QString GaugeTitle(int32_t i) const { return Title(i); }
    // The middle's text of gauge i at the last tick when its figure is not a
    // share ("1.2M", "45°C"); empty for "used%".
    virtual QString GaugeText(int32_t) const { return {}; }
    // Whether gauge i had a figure at the last tick. One without (its device
    // went away) shows grey with "—" until it has one again.
    virtual bool HasFigure(int32_t) const { return true; }

    // Per-kind defaults of sub-meter i, from the kind's row: the gauge's own
    // title and colour, else the section's name and the row's colour.
    virtual QString DefaultTitle(int32_t i) const;
    virtual int32_t DefaultGraphColor(int32_t i) const;
    // The sections of the row's fixed gauges ("Physical", "PageFile", ...).
    QStringList RowSections() const;

    // Sets the sub-meters' sections; the settings arrays grow with defaults, never shrink.
    void SetSections(const QStringList& sections);
    // Reads every key, each with its default. The kind calls it from its constructor.
    void LoadSettings();
    // Reads the keys of the sub-meters from first on alone: those of devices
    // found after the meter was made.
    void LoadGaugeSettings(int32_t first);
    // Writes every key in its order, then the kind's own (SaveKindSettings),
    // in one replacement of the file. The kind calls it from its destructor, first.
    void SaveSettings();
    // Keys of the kind's own, written with the common ones.
    virtual void SaveKindSettings(IniBatch&) {}
    // Whether gauge i has its section written. A kind that offers more
    // devices than it shows keeps those never chosen out of its file.
    virtual bool Stored(int32_t) const { return true; }

    // The lines of a gauge of bytes: used of total with the share shown, and
    // free, in unit (megabytes where the unit is none of 0 to 3).
    QString ByteFigures(uint64_t available, uint64_t total, int32_t unit, int32_t shown) const;

    // What gauge i showed at the last tick; empty before its first.
    std::optional<int32_t> Shown(int32_t i) const;

    const QString& FilePath() const { return file_; }
    const QStringList& Sections() const { return sections_; }

    // The unit the byte counts are shown in (the "Status"/"Byte" key): 0 bytes, 1 KB, 2 MB, 3 GB.
    int32_t displayUnit_ = 2;

private:
    bool Has(int32_t i) const { return i >= 0 && static_cast<size_t>(i) < enabled_.size(); }
    bool HasAlert() const { return Info().Alert != AlertRule::None; }
    // Whether gauge i's sample is past its level by the row's rule.
    bool PastLevel(int32_t i) const;

    MeterKind kind_;
    QString file_;
    QStringList sections_;
    std::vector<char> enabled_;
    std::vector<int32_t> graphColor_;
    std::vector<int32_t> foreColor_;
    std::vector<int32_t> alert_;
    std::vector<int32_t> alertColor_;
    // The file held an "AlertColor": it is written back even at its default.
    std::vector<char> alertColorStored_;
    std::vector<QString> title_;
    std::vector<int32_t> index_;
    std::vector<std::optional<int32_t>> shown_;
    std::vector<char> warned_;
    int32_t graph_ = 0;
    int32_t interval_ = 1000;
    QPointer<QTimer> timer_;
    QPointer<QAction> menuItem_;
    QMetaObject::Connection timerConnection_;
    QMetaObject::Connection menuConnection_;
    GaugeLookup lookup_;
};

// Shares of a total in whole percent and byte counts in a unit, as the meters show them.
namespace MeterMath {
// 100 − (available / total in percent, rounded half to even); 0 when total is 0.
int32_t UsedPercent(uint64_t available, uint64_t total);
// (total − available) / total in percent, rounded up, as df shows a file
// system's use: a drive that holds anything never reads 0 %. 0 when total is 0.
int32_t UsedPercentRoundedUp(uint64_t available, uint64_t total);
// count in unit 0 bytes, 1 KB, 2 MB, 3 GB (up to maxUnit); 0 for any other unit.
float InUnit(uint64_t count, int32_t unit, int32_t maxUnit);
// value as "#,##0.00": thousands separated by commas, two decimals.
QString FormatFigure(double value);
// The name of unit 0 to 3 as the unit lists show it: "Byte", "KB", "MB", "GB".
QString UnitName(int32_t unit);
}  // namespace MeterMath
