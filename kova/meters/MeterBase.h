#pragma once
// What the four meter kinds share: the per-sub-meter settings, the profile file
// with its common keys, the tick that redraws the gauges and the menu click.

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

#include "kova/meters/Meter.h"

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

    void SetTimer(QTimer* timer) override;
    void SetMenuItem(QAction* item) override;
    void SetGaugeLookup(GaugeLookup lookup) override { lookup_ = std::move(lookup); }

    // Redraws every enabled gauge that has a box from one fresh sample of the source.
    void Tick();

protected:
    // A tick samples the source once, then reads each sub-meter's value from
    // that sample. By default every sub-meter reads afresh; a kind whose
    // sub-meters share one source (memory) keeps one sample for the tick.
    virtual void Sample() {}
    virtual int32_t SampledUsed(int32_t i) { return Used(i); }

    MeterBase(MeterKind kind, const QString& fileName, bool hasAlert, bool hasUnit, QObject* parent);

    // Per-kind defaults of sub-meter i (called while loading, after construction of the kind).
    virtual QString DefaultTitle(int32_t i) const = 0;
    virtual int32_t DefaultGraphColor(int32_t i) const = 0;

    // Sets the sub-meters' sections; the settings arrays grow with defaults, never shrink.
    void SetSections(const QStringList& sections);
    // Reads every key, each with its default. The kind calls it from its constructor.
    void LoadSettings();
    // Writes every key in its order. The kind calls it from its destructor, first.
    void SaveSettings();

    int32_t AlertOf(int32_t i) const;
    void SetAlertOf(int32_t i, int32_t value);
    const QString& FilePath() const { return file_; }
    const QStringList& Sections() const { return sections_; }

    // The unit the byte counts are shown in (the "Status"/"Byte" key): 0 bytes, 1 KB, 2 MB, 3 GB.
    int32_t displayUnit_ = 2;

private:
    bool Has(int32_t i) const { return i >= 0 && static_cast<size_t>(i) < enabled_.size(); }

    MeterKind kind_;
    QString file_;
    bool hasAlert_;
    bool hasUnit_;
    QStringList sections_;
    std::vector<char> enabled_;
    std::vector<int32_t> graphColor_;
    std::vector<int32_t> foreColor_;
    std::vector<int32_t> alert_;
    std::vector<QString> title_;
    std::vector<int32_t> index_;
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
}  // namespace MeterMath
