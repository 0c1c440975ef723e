/*
 * Turns the platform's disk counters into each disk's busy share and read and write rates. Each
 * Sample makes one platform reading and increments serial_; Take then compares a tracked disk's
 * new counters with the ones it kept, at most once per serial. Gauges point into tracked_ by index
 * through gaugeTrack_, while disks requested only through FigureOf are tracked without a gauge.
 * Disks that leave or return, and a source that cannot be read, are reported through gone_. New
 * disks gain gauges through FollowArrivals, except during Refresh.
 */
#include "kova/meters/cDisk.h"

#include <algorithm>

#include "common/mFunction.h"
#include "common/mIniFile.h"
#include "kova/meters/DeviceGauges.h"
#include "kova/meters/mRate.h"

namespace {
const QString kStatus = QStringLiteral("Status");
const QString kByte = QStringLiteral("Byte");

// /proc/diskstats counts sectors of 512 bytes, whatever the disk's own.
constexpr double kSectorBytes = 512.0;
// A few kilobytes a second are common; in megabytes they would read 0.00.
constexpr int32_t kDefaultUnit = 1;
}  // namespace

// Order matters here: the disk list from Sample feeds the choice, sections must be set before
// LoadSettings, and each gauge's entry is tracked before the baseline Take.
cDisk::cDisk(QObject* parent) : MeterBase(MeterKind::Disk, parent) {
    // This reading is also the first one the first tick measures from.
    Sample();
    QStringList present;
    for (const DiskActivity& d : sample_.Disks) present << d.Name;
    const DeviceGauges::Choice choice = DeviceGauges::Choose(FilePath(), present, DefaultChoice(sample_.Disks));
    // Disks the file names but the reading lacks are reported once here as not there.
    for (const QString& name : choice.Absent) gone_.Gone(Device(name), QStringLiteral("not there"));
    SetSections(choice.Sections);
    arrivals_.Start(present, choice);
    LoadSettings();
    for (int32_t i = 0; i < Num(); ++i) {
        // Taken before Track: when Track appends, the current size of tracked_ is the index of the
        // new entry.
        gaugeTrack_.push_back(tracked_.size());
        Track(Sections()[i]);
    }
    displayUnit_ = ReadIniLong(kStatus, kByte, kDefaultUnit, FilePath());
    // Each entry's first Take only records its counters, since Present is still false, so the
    // first tick measures from this reading.
    for (Tracked& t : tracked_) Take(t);
}

cDisk::~cDisk() { SaveSettings(); }

// With sda fixed and sr0 removable this gives {sda}; with only sr0 it gives {sr0}, because an
// empty fixed list falls back to all.
QStringList cDisk::DefaultChoice(const std::vector<DiskActivity>& disks) {
    QStringList all;
    QStringList fixed;
    for (const DiskActivity& d : disks) {
        all << d.Name;
        if (!d.Removable) fixed << d.Name;
    }
    return fixed.isEmpty() ? all : fixed;
}

QString cDisk::DiskName(int32_t i) const { return i >= 0 && i < Num() ? Sections()[i] : QString(); }

void cDisk::SetStatusByte(int32_t value) {
    if (value >= 0 && value <= 3) displayUnit_ = value;
}

// A disk that already has a gauge just returns that gauge's index, so a name never gets two
// gauges.
int32_t cDisk::AddGauge(const QString& name) {
    for (int32_t i = 0; i < Num(); ++i)
        if (Sections()[i] == name) return i;
    const int32_t before = Num();
    // The new gauge's index is the old count, so only that one gauge's settings are loaded.
    SetSections(QStringList(Sections()) << name);
    // Its section may be from an earlier time.
    LoadGaugeSettings(before);
    const Tracked& t = Track(name);
    // Computed after Track returns, so the index stays right even if emplace_back moved the
    // vector; Track may also return an entry that FigureOf created earlier.
    gaugeTrack_.push_back(static_cast<size_t>(&t - tracked_.data()));
    return Num() - 1;
}

// Searches linearly by name; an unknown name gets a blank entry with Present false, so its first
// Take is a baseline.
cDisk::Tracked& cDisk::Track(const QString& name) {
    for (Tracked& t : tracked_)
        if (t.Name == name) return t;
    Tracked& t = tracked_.emplace_back();
    t.Name = name;
    return t;
}

// Returns null for any index outside the gauge list, which callers treat as no figure.
cDisk::Tracked* cDisk::GaugeOf(int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < gaugeTrack_.size() ? &tracked_[gaugeTrack_[i]] : nullptr;
}
const cDisk::Tracked* cDisk::GaugeOf(int32_t i) const {
    return i >= 0 && static_cast<size_t>(i) < gaugeTrack_.size() ? &tracked_[gaugeTrack_[i]] : nullptr;
}

void cDisk::Sample() {
    sample_ = CurrentPlatform().GetDiskActivity();
    // A new serial marks every tracked entry as stale, so the next Take on each recomputes.
    ++serial_;
    const QString source = QStringLiteral("disk counters");
    if (sample_.Ok) {
        // A return is reported only when something was reported gone.
        if (gone_.Any()) gone_.Back(source);
        // Skipped while refreshing_ is set.
        if (!refreshing_) FollowArrivals();
    } else {
        gone_.Gone(source, QStringLiteral("cannot be read; the disk gauges show no figure"));
    }
}

QString cDisk::Device(const QString& name) { return QStringLiteral("disk ") + name; }

// gaugesChanged is emitted once, however many disks were added in one pass.
void cDisk::FollowArrivals() {
    bool added = false;
    for (const DiskActivity& d : sample_.Disks)
        if (!arrivals_.Known(d.Name) && arrivals_.Wanted(d.Name, DefaultChoice(sample_.Disks).contains(d.Name))) {
            AddGauge(d.Name);
            added = true;
        }
    if (added) emit gaugesChanged();
}

void cDisk::Refresh() {
    // The dialog's reading: its list offers the disks that came.
    refreshing_ = true;
    Sample();
    refreshing_ = false;
    for (Tracked& t : tracked_) Take(t);
}

void cDisk::Take(Tracked& t) {
    // Calls from SampledUsed, FigureOf and Refresh within one reading compute once; a repeat would
    // measure zero elapsed and change nothing.
    if (t.Taken == serial_) return;
    t.Taken = serial_;
    const DiskActivity* now = sample_.Ok ? sample_.Find(t.Name) : nullptr;
    if (!now) {
        // When the whole reading failed, no per-disk message is given, because Sample already
        // reported the source.
        if (t.Present && sample_.Ok)
            gone_.Gone(Device(t.Name), QStringLiteral("gone; its gauge shows no figure until it is back"));
        // Clearing Present makes the disk's next appearance a fresh baseline instead of a span
        // across its absence.
        t.Present = false;
        t.Rates = Figure{};
        return;
    }
    if (!t.Present) {
        // Its first reading: no activity until the next.
        t.Present = true;
        if (gone_.Any()) gone_.Back(Device(t.Name));
    } else {
        const auto reads = CounterGrowth(t.Reads, now->ReadsCompleted);
        const auto sectorsRead = CounterGrowth(t.SectorsRead, now->SectorsRead);
        const auto writes = CounterGrowth(t.Writes, now->WritesCompleted);
        const auto sectorsWritten = CounterGrowth(t.SectorsWritten, now->SectorsWritten);
        const int64_t elapsed = sample_.Time - t.Time;
        // Counters that went back (the disk was made anew) or a clock that did
        // not move give no figure for the span: the one before stays. The busy
        // time is a 32-bit counter that wraps: its growth is taken in 32 bits.
        if (reads && sectorsRead && writes && sectorsWritten && elapsed > 0) {
            // Unsigned 32-bit subtraction wraps, so a kept value of 4294967290 and a new value of
            // 10 give 16.
            const uint32_t busy = now->BusyMilliseconds - t.BusyMilliseconds;
            // The factor 1e6 puts milliseconds into elapsed's unit, so 250 ms busy over an elapsed
            // of 1,000,000,000 gives 25.
            const double busyShare = static_cast<double>(busy) * 1e6 / static_cast<double>(elapsed) * 100.0;
            t.Rates.Busy = std::clamp(busyShare, 0.0, 100.0);
            t.Rates.ReadsPerSecond = PerSecond(*reads, elapsed).value_or(0.0);
            t.Rates.WritesPerSecond = PerSecond(*writes, elapsed).value_or(0.0);
            // Sectors are multiplied by kSectorBytes here, after the per-second division.
            t.Rates.ReadRate = PerSecond(*sectorsRead, elapsed).value_or(0.0) * kSectorBytes;
            t.Rates.WriteRate = PerSecond(*sectorsWritten, elapsed).value_or(0.0) * kSectorBytes;
        }
    }
    // Set even on a baseline reading, whose rates are the zeros of a reset Figure.
    t.Rates.Present = true;
    // The counters are kept even when the span gave no figure, so the next span is measured from
    // this reading.
    t.Reads = now->ReadsCompleted;
    t.SectorsRead = now->SectorsRead;
    t.Writes = now->WritesCompleted;
    t.SectorsWritten = now->SectorsWritten;
    t.BusyMilliseconds = now->BusyMilliseconds;
    t.Time = sample_.Time;
}

int32_t cDisk::SampledUsed(int32_t i) {
    Tracked* t = GaugeOf(i);
    if (!t) return 0;
    Take(*t);
    // Rounds half to even, so a busy share of 37.5 shows 38 and one of 36.5 shows 36.
    return t->Present ? static_cast<int32_t>(RoundHalfEven(t->Rates.Busy)) : 0;
}

int32_t cDisk::Used(int32_t i) {
    Sample();
    return SampledUsed(i);
}

bool cDisk::HasFigure(int32_t i) const {
    const Tracked* t = GaugeOf(i);
    // Checks sample_.Ok as well, because this const method does not Take and Present may date from
    // an older reading.
    return t && sample_.Ok && t->Present;
}

// The first request for a name starts tracking it and returns zero rates; the figures come from
// later readings.
cDisk::Figure cDisk::FigureOf(const QString& name) {
    Tracked& t = Track(name);
    Take(t);
    return t.Rates;
}

// Shows the rates from the last Take without reading again; the disk's model is added when the
// reading gives one.
QString cDisk::Figures(int32_t i) const {
    const Tracked* t = GaugeOf(i);
    if (!t) return QString();
    QString tip = t->Name;
    const DiskActivity* disk = sample_.Ok ? sample_.Find(t->Name) : nullptr;
    if (disk && !disk->Model.isEmpty()) tip = tr("%1（%2）").arg(t->Name, disk->Model);
    // A failed reading is reported before a missing disk, since the rest of the tooltip depends on
    // it.
    if (!sample_.Ok) return tip + QLatin1Char('\n') + tr("取得できませんでした");
    if (!t->Present) return tip + QLatin1Char('\n') + tr("見つかりません");
    const Figure& f = t->Rates;
    const QString unit = RateUnitName(displayUnit_, false);
    const auto line = [&](const QString& caption, double bytes, double count) {
        return caption.arg(MeterMath::FormatFigure(RateInUnit(bytes, displayUnit_, false)) + QLatin1Char(' ') + unit,
                           QString::number(count, 'f', 1));
    };
    tip += QLatin1Char('\n') + tr("稼働率：%1%").arg(QString::number(f.Busy, 'f', 1));
    tip += QLatin1Char('\n') + line(tr("読み込み：%1（%2 回/秒）"), f.ReadRate, f.ReadsPerSecond);
    tip += QLatin1Char('\n') + line(tr("書き込み：%1（%2 回/秒）"), f.WriteRate, f.WritesPerSecond);
    return tip;
}
