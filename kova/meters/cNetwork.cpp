/*
 * Measures throughput per network interface. On a tick, Sample takes one platform reading of every
 * interface's counters and raises serial_. Each gauge then calls Take on its Tracked entry, which
 * turns the counter growth since that entry's previous reading into bytes per second. Entries in
 * tracked_ are shared by gauges, through gaugeTrack_, and by interfaces the dialog asks about
 * through FigureOf. SampledUsed scales the rate to the link speed or the gauge's Maximum.
 * FollowArrivals gives gauges to interfaces that appear, and gone_ records interfaces that vanish
 * or return.
 */
#include "kova/meters/cNetwork.h"

#include <algorithm>

#include "common/mFunction.h"
#include "common/mIniFile.h"
#include "kova/meters/DeviceGauges.h"
#include "kova/meters/mRate.h"

namespace {
const QString kDirection = QStringLiteral("Direction");
const QString kMaximum = QStringLiteral("Maximum");
const QString kStatus = QStringLiteral("Status");
const QString kByte = QStringLiteral("Byte");
const QString kBits = QStringLiteral("Bits");

// A link's speed and state change when it is plugged, unplugged or
// renegotiated; asking for them costs a read per interface, so it is done
// this often, and at once when an interface comes or has traffic while down.
constexpr int64_t kLinkAgeNs = 5'000'000'000;

// Rates are small numbers of kilobytes most of the time: in megabytes they
// would read 0.00.
constexpr int32_t kDefaultUnit = 1;
}  // namespace

bool cNetwork::Eligible(const NetworkInterface& i) {
    return !i.Loopback && i.Master.isEmpty() && (!i.Virtual || i.Type == QLatin1String("bond"));
}

QStringList cNetwork::DefaultChoice(const std::vector<NetworkInterface>& interfaces) {
    QStringList up;
    QStringList eligible;
    for (const NetworkInterface& i : interfaces) {
        if (!Eligible(i)) continue;
        eligible << i.Name;
        if (i.Link.Up) up << i.Name;
    }
    // Example: eth0 down and wlan0 up give only wlan0, while both down give both.
    return up.isEmpty() ? eligible : up;
}

std::vector<NetworkInterface> cNetwork::Interfaces() {
    std::vector<NetworkInterface> all = CurrentPlatform().GetNetworkInterfaces();
    // Only loopback is dropped here, so bond members and virtual devices stay in the list; the
    // Eligible test is applied by callers.
    std::erase_if(all, [](const NetworkInterface& i) { return i.Loopback; });
    return all;
}

cNetwork::cNetwork(QObject* parent) : MeterBase(MeterKind::Network, parent) {
    const std::vector<NetworkInterface> here = Interfaces();
    QStringList present;
    for (const NetworkInterface& i : here) present << i.Name;
    const DeviceGauges::Choice choice = DeviceGauges::Choose(FilePath(), present, DefaultChoice(here));
    // Names the choice wants but that are not present now are reported to gone_ as missing.
    for (const QString& name : choice.Absent) gone_.Gone(Device(name), QStringLiteral("not there"));
    SetSections(choice.Sections);
    arrivals_.Start(present, choice);
    LoadSettings();
    // These vectors are sized after LoadSettings from Num(), which SetSections fixed, and they
    // stay parallel to Sections(); AddGauge appends to all of them together.
    direction_.resize(static_cast<size_t>(Num()));
    maximum_.resize(static_cast<size_t>(Num()));
    for (int32_t i = 0; i < Num(); ++i) {
        direction_[i] = ReadIniLong(Sections()[i], kDirection, Both, FilePath());
        maximum_[i] = ReadIniLong(Sections()[i], kMaximum, kDefaultMaximum, FilePath());
        // Stored as an index, not a pointer, because tracked_ grows and may reallocate.
        gaugeTrack_.push_back(tracked_.size());
        Track(Sections()[i]);
    }
    displayUnit_ = ReadIniLong(kStatus, kByte, kDefaultUnit, FilePath());
    bits_ = ReadIniBool(kStatus, kBits, false, FilePath());
    // Refresh sets refreshing_, so this first reading takes figures but adds no arriving
    // interfaces.
    Refresh();
}

cNetwork::~cNetwork() { SaveSettings(); }

void cNetwork::SaveKindSettings(IniBatch& ini) {
    for (int32_t i = 0; i < Num(); ++i) {
        ini.WriteLong(Sections()[i], kDirection, direction_[i]);
        ini.WriteLong(Sections()[i], kMaximum, maximum_[i]);
    }
    ini.WriteBool(kStatus, kBits, bits_);
}

QString cNetwork::InterfaceName(int32_t i) const { return i >= 0 && i < Num() ? Sections()[i] : QString(); }

int32_t cNetwork::GaugeDirection(int32_t i) const { return i >= 0 && i < Num() ? direction_[i] : Both; }
void cNetwork::SetGaugeDirection(int32_t i, int32_t value) {
    // Both is 0 and Send is 2, so exactly the three Direction values are accepted.
    if (i >= 0 && i < Num() && value >= Both && value <= Send) direction_[i] = value;
}
int32_t cNetwork::Maximum(int32_t i) const { return i >= 0 && i < Num() ? maximum_[i] : kDefaultMaximum; }
void cNetwork::SetMaximum(int32_t i, int32_t value) {
    if (i >= 0 && i < Num() && value > 0) maximum_[i] = value;
}
void cNetwork::SetStatusByte(int32_t value) {
    if (value >= 0 && value <= 3) displayUnit_ = value;
}

// A name that already has a gauge returns its existing index, so a repeated call adds nothing.
int32_t cNetwork::AddGauge(const QString& name) {
    for (int32_t i = 0; i < Num(); ++i)
        if (Sections()[i] == name) return i;
    const int32_t before = Num();
    // SetSections replaces the whole list, so the names are copied and the new one appended at
    // index before.
    SetSections(QStringList(Sections()) << name);
    // Its section may be from an earlier time.
    LoadGaugeSettings(before);
    direction_.push_back(ReadIniLong(name, kDirection, Both, FilePath()));
    maximum_.push_back(ReadIniLong(name, kMaximum, kDefaultMaximum, FilePath()));
    const Tracked& t = Track(name);
    // The index comes from the returned reference's position, because Track may find an entry that
    // FigureOf already follows instead of appending one.
    gaugeTrack_.push_back(static_cast<size_t>(&t - tracked_.data()));
    return Num() - 1;
}

cNetwork::Tracked& cNetwork::Track(const QString& name) {
    for (Tracked& t : tracked_)
        if (t.Name == name) return t;
    Tracked& t = tracked_.emplace_back();
    t.Name = name;
    return t;
}

cNetwork::Tracked* cNetwork::GaugeOf(int32_t i) {
    // An index outside gaugeTrack_ gives nullptr, which every caller turns into 0, false or an
    // empty string.
    return i >= 0 && static_cast<size_t>(i) < gaugeTrack_.size() ? &tracked_[gaugeTrack_[i]] : nullptr;
}
const cNetwork::Tracked* cNetwork::GaugeOf(int32_t i) const {
    return i >= 0 && static_cast<size_t>(i) < gaugeTrack_.size() ? &tracked_[gaugeTrack_[i]] : nullptr;
}

void cNetwork::Sample() {
    sample_ = CurrentPlatform().GetNetworkSample();
    // A new serial makes every Tracked entry stale, so each entry's next Take uses this reading
    // exactly once.
    ++serial_;
    const QString source = QStringLiteral("network counters");
    if (sample_.Ok) {
        if (gone_.Any()) gone_.Back(source);
        // Skipped while refreshing_, so Refresh, including the constructor's call, never adds
        // gauges; only ordinary readings do.
        if (!refreshing_) FollowArrivals();
    } else {
        gone_.Gone(source, QStringLiteral("cannot be read; the network gauges show no figure"));
    }
}

QString cNetwork::Device(const QString& name) { return QStringLiteral("interface ") + name; }

void cNetwork::FollowArrivals() {
    QStringList fresh;
    for (const NetworkCounters& c : sample_.Interfaces)
        if (!arrivals_.Known(c.Name)) fresh << c.Name;
    // The platform's interface list is fetched only when some counter name is not yet known to
    // arrivals_.
    if (!fresh.isEmpty())
        for (const NetworkInterface& i : Interfaces())
            if (fresh.contains(i.Name) && arrivals_.Wanted(i.Name, Eligible(i))) waiting_ << i.Name;
    bool added = false;
    // Walked backwards so that removeAt(k) does not shift the entries still to be visited.
    for (qsizetype k = waiting_.size() - 1; k >= 0; --k) {
        const QString name = waiting_[k];
        if (!sample_.Find(name)) {
            waiting_.removeAt(k);  // gone again before it was shown
        } else if (arrivals_.Named(name) || CurrentPlatform().GetNetworkLink(name).Up) {
            waiting_.removeAt(k);
            AddGauge(name);
            added = true;
        }
    }
    if (added) emit gaugesChanged();
}

void cNetwork::Refresh() {
    // The dialog's reading: its list offers the interfaces that came.
    refreshing_ = true;
    Sample();
    refreshing_ = false;
    for (Tracked& t : tracked_) Take(t);
}

void cNetwork::Take(Tracked& t) {
    // Several gauges on one interface, or a gauge and FigureOf, share one entry; the serial check
    // turns the second call into a no-op, so no rate is computed over a zero span.
    if (t.Taken == serial_) return;
    t.Taken = serial_;
    const NetworkCounters* now = sample_.Ok ? sample_.Find(t.Name) : nullptr;
    // An absence is reported to gone_ only for an entry that was present, and only when the
    // reading itself succeeded; Sample reports a failed read on its own.
    if (!now) {
        // Gone, or nothing could be read: no figure until it is back, and
        // then none before a second reading.
        if (t.Present && sample_.Ok)
            gone_.Gone(Device(t.Name), QStringLiteral("gone; its gauge shows no figure until it is back"));
        t.Present = false;
        t.ReceiveRate = t.SendRate = 0.0;
        // Clearing Link makes the next appearance fetch its speed and state afresh.
        t.Link.reset();
        return;
    }
    bool traffic = false;
    if (!t.Present) {
        // Its first reading: the rate is 0 until the next.
        t.Present = true;
        if (gone_.Any()) gone_.Back(Device(t.Name));
    } else {
        const auto received = CounterGrowth(t.Received, now->ReceivedBytes);
        const auto sent = CounterGrowth(t.Sent, now->SentBytes);
        const int64_t elapsed = sample_.Time - t.Time;
        // Counters that went back (the device was made anew) or a clock that
        // did not move give no rate for the span: the one before stays.
        if (received && sent && elapsed > 0) {
            t.ReceiveRate = PerSecond(*received, elapsed).value_or(0.0);
            t.SendRate = PerSecond(*sent, elapsed).value_or(0.0);
            traffic = *received > 0 || *sent > 0;
        }
    }
    // Counters and time are stored even when no rate was computed, so a counter that went back
    // becomes the base for the next span.
    t.Received = now->ReceivedBytes;
    t.Sent = now->SentBytes;
    t.Time = sample_.Time;
    // Traffic on a link last seen down forces a recheck at once instead of waiting out kLinkAgeNs.
    if (!t.Link || sample_.Time - t.LinkTime >= kLinkAgeNs || (traffic && !t.Link->Up)) {
        t.Link = CurrentPlatform().GetNetworkLink(t.Name);
        t.LinkTime = sample_.Time;
    }
}

bool cNetwork::Shows(const Tracked& t) const {
    // A link whose state cannot be read is taken to be up: its counters are there.
    return sample_.Ok && t.Present && !(t.Link && t.Link->Ok && !t.Link->Up);
}

double cNetwork::Throughput(const Tracked& t, int32_t i) const {
    switch (GaugeDirection(i)) {
        case Receive:
            return t.ReceiveRate;
        case Send:
            return t.SendRate;
        default:
            return t.ReceiveRate + t.SendRate;
    }
}

double cNetwork::Capacity(const Tracked& t, int32_t i) const {
    // An unreadable link, or a speed of 0 or less, falls back to Maximum(i).
    const int32_t speed = t.Link && t.Link->Ok ? t.Link->SpeedMbps : -1;
    return (speed > 0 ? speed : Maximum(i)) * 1e6;
}

int32_t cNetwork::SampledUsed(int32_t i) {
    Tracked* t = GaugeOf(i);
    if (!t) return 0;
    Take(*t);
    const double capacity = Capacity(*t, i);
    if (!Shows(*t) || capacity <= 0.0) return 0;
    // Example: 2,500,000 bytes/s is 20,000,000 bit/s, which is 20% on a 100 Mbit/s link; the
    // result is rounded half-even, then clamped to 0 to 100.
    const double share = Throughput(*t, i) * 8.0 / capacity * 100.0;
    return static_cast<int32_t>(std::clamp(RoundHalfEven(share), 0.0, 100.0));
}

int32_t cNetwork::Used(int32_t i) {
    // Used reads through Sample, so it replaces sample_ for every gauge, not just gauge i.
    Sample();
    return SampledUsed(i);
}

bool cNetwork::HasFigure(int32_t i) const {
    const Tracked* t = GaugeOf(i);
    return t && Shows(*t);
}

QString cNetwork::GaugeText(int32_t i) const {
    const Tracked* t = GaugeOf(i);
    return t ? CompactRate(Throughput(*t, i), bits_) : QString();
}

cNetwork::Figure cNetwork::FigureOf(const QString& name) {
    // Track adds an entry for an interface without a gauge, and later Refresh calls keep taking
    // readings for it.
    Tracked& t = Track(name);
    Take(t);
    Figure f;
    f.Present = sample_.Ok && t.Present;
    f.Up = Shows(t);
    f.SpeedMbps = t.Link && t.Link->Ok ? t.Link->SpeedMbps : -1;
    f.ReceiveRate = t.ReceiveRate;
    f.SendRate = t.SendRate;
    return f;
}

QString cNetwork::Figures(int32_t i) const {
    const Tracked* t = GaugeOf(i);
    if (!t) return QString();
    static const char* const kWays[] = {QT_TR_NOOP("受信＋送信"), QT_TR_NOOP("受信"), QT_TR_NOOP("送信")};
    // Guards the kWays index against a direction read from the file outside 0 to 2.
    const int32_t way = GaugeDirection(i) >= Both && GaugeDirection(i) <= Send ? GaugeDirection(i) : Both;
    QString tip = tr("%1（%2）").arg(t->Name, tr(kWays[way]));
    if (!sample_.Ok) return tip + QLatin1Char('\n') + tr("取得できませんでした");
    if (!t->Present) return tip + QLatin1Char('\n') + tr("見つかりません");
    if (!Shows(*t)) return tip + QLatin1Char('\n') + tr("接続されていません");
    const QString unit = RateUnitName(displayUnit_, bits_);
    const auto rate = [&](double bytes) {
        return MeterMath::FormatFigure(RateInUnit(bytes, displayUnit_, bits_)) + QLatin1Char(' ') + unit;
    };
    tip += QLatin1Char('\n') + tr("受信：%1").arg(rate(t->ReceiveRate));
    tip += QLatin1Char('\n') + tr("送信：%1").arg(rate(t->SendRate));
    const int32_t speed = t->Link && t->Link->Ok ? t->Link->SpeedMbps : -1;
    // The tooltip gives Shown(i), the gauge's own percentage, or 0 when there is none.
    const QString share = QString::number(Shown(i).value_or(0));
    if (speed > 0)
        tip += QLatin1Char('\n') + tr("リンク速度：%1 Mbit/s（%2%）").arg(FormatWholeNumber(speed), share);
    else
        tip += QLatin1Char('\n') + tr("上限：%1 Mbit/s（%2%）").arg(FormatWholeNumber(Maximum(i)), share);
    return tip;
}
