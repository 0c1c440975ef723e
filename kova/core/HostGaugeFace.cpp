/*
 * This file turns one host group's figures into what each of its gauges shows and says, using the
 * titles, colours and tooltip wording of the matching local meter kinds. Face decides whether a
 * gauge has a figure: the host must be up, and the figure must be present or reported. Face also
 * picks the middle text, and sets the alert colour of the drive or sensor kind when the entry's
 * level is passed. GaugeTip builds on Face, so the pie and its tooltip always agree. TitleTip
 * tells where the figures come from and the host's state.
 */
#include "kova/core/HostGaugeFace.h"

#include <QCoreApplication>
#include <QUrl>
#include <cmath>

#include "common/mFunction.h"
#include "common/mSkinFile.h"
#include "kova/hosts/SafeText.h"
#include "kova/meters/MeterBase.h"
#include "kova/meters/MeterKinds.h"
#include "kova/meters/mMeter.h"

namespace HostFaces {

namespace {

// The unit of the local meters' tooltips until a user picks another: MB.
constexpr int32_t kUnit = 2;

// A non-finite figure counts as one the machine did not report.
bool Known(double v) { return std::isfinite(v); }

// Physical and page file are the memory kind's first and second gauges; temperature, and any value
// not listed, falls to the sensor kind.
const MeterGaugeDefaults& LocalDefaults(HostGauge gauge) {
    switch (gauge) {
        case HostGauge::Physical:
            return MeterKindOf(MeterKind::Memory).Gauges[0];
        case HostGauge::PageFile:
            return MeterKindOf(MeterKind::Memory).Gauges[1];
        case HostGauge::Cpu:
            return MeterKindOf(MeterKind::Cpu).Gauges[0];
        case HostGauge::Drive:
            return MeterKindOf(MeterKind::Drive).Gauges[0];
        case HostGauge::Network:
            return MeterKindOf(MeterKind::Network).Gauges[0];
        case HostGauge::Temperature:
            break;
    }
    return MeterKindOf(MeterKind::Sensor).Gauges[0];
}

// Only drive and temperature have levels in PastLevel, so every gauge other than drive takes the
// sensor kind's alert colour.
MeterKind AlertKind(HostGauge gauge) { return gauge == HostGauge::Drive ? MeterKind::Drive : MeterKind::Sensor; }

// What the tooltip names the gauge by: as the local tooltip does.
QString Caption(HostGauge gauge) {
    switch (gauge) {
        case HostGauge::Physical:
            return QCoreApplication::translate("cMemory", "物理メモリ");
        case HostGauge::PageFile:
            return QCoreApplication::translate("cMemory", "ﾍﾟｰｼﾞﾌｧｲﾙ");
        case HostGauge::Cpu:
            return QStringLiteral("CPU");
        case HostGauge::Drive:
            return QStringLiteral("/");
        case HostGauge::Network:
            return MeterKindCaption(MeterKindName(MeterKind::Network));
        case HostGauge::Temperature:
            break;
    }
    return MeterKindCaption(MeterKindName(MeterKind::Sensor));
}

// The used and free lines of a gauge of bytes, as the local ones read.
QString ByteLines(double available, double total, int32_t shown) {
    // Bytes to MB by 1048576: a total of 8589934592 with 2147483648 available reads as 6144 used
    // of 8192.
    const auto figure = [](double count) { return MeterMath::FormatFigure(count / 1048576.0); };
    const QString unit = MeterMath::UnitName(kUnit);
    // An available figure above the total shows as nothing used, never as a negative.
    const double used = total > available ? total - available : 0;
    return QCoreApplication::translate("MeterBase", "使用：%1 / %2 %3（%4%）")
               .arg(figure(used), figure(total), unit)
               .arg(shown) +
           QLatin1Char('\n') + QCoreApplication::translate("MeterBase", "空き：%1 %2").arg(figure(available), unit);
}

// Waiting shows its reason alone; Down, and any status not listed, reads as no answer with the
// reason.
QString StateLine(const HostState& state) {
    switch (state.Status) {
        case HostStatus::Up:
            return QCoreApplication::translate("HostGauges", "状態：応答あり");
        case HostStatus::Waiting:
            return QCoreApplication::translate("HostGauges", "状態：%1").arg(state.Reason);
        case HostStatus::Down:
            break;
    }
    return QCoreApplication::translate("HostGauges", "状態：応答なし（%1）").arg(state.Reason);
}

QString ShownUrl(const QString& url) {
    // User info and the query are dropped so that a password or token in the URL is not shown; the
    // rest is cut to 80 characters.
    return SafeExcerpt(QUrl(url).toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery), 80);
}

// The share of the root file system left free for the user, in percent.
std::optional<double> RootFreeShare(const HostFigures& f) {
    // The test !(RootTotal > 0) also rules out zero and negative totals, so there is no division
    // by zero. With 20 of 80 free the share is 25.
    if (!Known(f.RootTotal) || !Known(f.RootAvail) || !(f.RootTotal > 0)) return std::nullopt;
    return f.RootAvail / f.RootTotal * 100.0;
}

bool PastLevel(const HostGroup& group, const HostEntry& entry, HostGauge gauge) {
    const HostFigures& f = group.Figures;
    if (gauge == HostGauge::Drive) {
        const std::optional<double> free = RootFreeShare(f);
        // A level of zero or less turns the warning off; with level 10 and 9.5% free the gauge is
        // warned, at exactly 10% too.
        return entry.DriveAlert > 0 && free && *free <= entry.DriveAlert;
    }
    if (gauge == HostGauge::Temperature)
        return entry.TemperatureAlert > 0 && Known(f.Celsius) && f.Celsius >= entry.TemperatureAlert;
    return false;
}

QString WarningLine(const HostEntry& entry, HostGauge gauge) {
    if (gauge == HostGauge::Drive)
        return QCoreApplication::translate("cDrive", "警告：空き %1%以下").arg(entry.DriveAlert);
    return QCoreApplication::translate("HostGauges", "警告：%1°C以上").arg(entry.TemperatureAlert);
}

// Rounded to the nearest whole degree: 71.5 reads as 72°C.
QString Celsius(double c) { return QString::number(std::lround(c)) + QStringLiteral("°C"); }

}  // namespace

QString Title(HostGauge gauge) {
    switch (gauge) {
        case HostGauge::Drive:
            return QStringLiteral("/");
        case HostGauge::Network:
            return QStringLiteral("Net");
        case HostGauge::Temperature:
            return QStringLiteral("Temp");
        default:
            break;
    }
    return QString::fromUtf8(LocalDefaults(gauge).Title);
}

int32_t GraphColor(HostGauge gauge) { return LocalDefaults(gauge).GraphColor; }

bool Reported(const HostFigures& figures, HostGauge gauge) {
    // Network needs both directions, since its text is their sum.
    if (gauge == HostGauge::Network) return Known(figures.Received) && Known(figures.Sent);
    if (gauge == HostGauge::Temperature) return Known(figures.Celsius);
    return true;
}

HostGaugeFace Face(const HostGroup& group, const HostEntry& entry, HostGauge gauge) {
    HostGaugeFace face;
    const HostFigures& f = group.Figures;
    // Used is indexed by the gauge's enum value.
    const std::optional<int32_t> used = f.Used[size_t(gauge)];
    // For network and temperature the text is the figure, so being reported decides; for the
    // others only a share in Used counts.
    face.HasFigure =
        group.State.Up() &&
        (gauge == HostGauge::Network || gauge == HostGauge::Temperature ? Reported(f, gauge) : used.has_value());
    if (!face.HasFigure) {
        // Returns with Warned false, so a gauge with no figure is never warned.
        face.Text = NoFigureText();
        face.GraphColor = kNoFigureColor;
        return face;
    }
    // A network or temperature gauge without a share draws an empty pie under its text.
    face.Used = used.value_or(0);
    if (gauge == HostGauge::Network) face.Text = ShortRate(f.Received + f.Sent);
    if (gauge == HostGauge::Temperature) face.Text = Celsius(f.Celsius);
    face.Warned = PastLevel(group, entry, gauge);
    face.GraphColor = face.Warned ? MeterKindOf(AlertKind(gauge)).AlertColor : GraphColor(gauge);
    return face;
}

QString ShownTitle(const HostGroup& group) { return SafeExcerpt(group.Title, 60); }

QString TitleTip(const HostGroup& group, const HostEntry& entry) {
    const QString through =
        entry.IsPrometheus() ? QCoreApplication::translate("HostGauges", "Prometheus「%1」：%2")
                                   .arg(SafeExcerpt(entry.DisplayName(), 60), ShownUrl(entry.URL))
                             : QCoreApplication::translate("HostGauges", "node_exporter：%1").arg(ShownUrl(entry.URL));
    return ShownTitle(group) + QLatin1Char('\n') + through + QLatin1Char('\n') + StateLine(group.State);
}

QString GaugeTip(const HostGroup& group, const HostEntry& entry, HostGauge gauge) {
    const QString head = ShownTitle(group) + QLatin1Char('\n') + Caption(gauge) + QLatin1Char('\n');
    const HostGaugeFace face = Face(group, entry, gauge);
    if (!face.HasFigure) {
        // Up but without the figure: the machine answers but does not give this value, so its
        // state line would say nothing useful.
        if (group.State.Up()) return head + QCoreApplication::translate("HostGauges", "このホストからの値がありません");
        return head + StateLine(group.State);
    }
    const HostFigures& f = group.Figures;
    QString tip = head;
    switch (gauge) {
        case HostGauge::Physical:
            tip += ByteLines(f.MemAvailable, f.MemTotal, face.Used);
            break;
        case HostGauge::PageFile:
            tip += ByteLines(f.SwapFree, f.SwapTotal, face.Used);
            break;
        case HostGauge::Cpu:
            tip += QCoreApplication::translate("cCPU", "使用率：%1%").arg(face.Used);
            break;
        case HostGauge::Drive:
            tip += ByteLines(f.RootAvail, f.RootTotal, face.Used);
            break;
        case HostGauge::Network: {
            // KB here is 1024 bytes, whereas ByteLines divides by 1048576.
            const auto kb = [](double v) { return MeterMath::FormatFigure(v / 1024.0); };
            tip += QCoreApplication::translate("HostGauges", "受信：%1 KB/s").arg(kb(f.Received)) + QLatin1Char('\n') +
                   QCoreApplication::translate("HostGauges", "送信：%1 KB/s").arg(kb(f.Sent));
            // The link speed line appears only when the speed is known; its percent is the pie's
            // share.
            if (Known(f.LinkSpeed))
                tip += QLatin1Char('\n') + QCoreApplication::translate("HostGauges", "回線速度：%1 KB/s（%2%）")
                                               .arg(kb(f.LinkSpeed))
                                               .arg(face.Used);
            break;
        }
        case HostGauge::Temperature:
            tip += QCoreApplication::translate("HostGauges", "%1：%2（上限 %3）")
                       .arg(SafeExcerpt(QByteArrayView(f.Sensor), 40), Celsius(f.Celsius), Celsius(f.CelsiusLimit));
            break;
    }
    if (face.Warned) tip += QLatin1Char('\n') + WarningLine(entry, gauge);
    return tip;
}

QString ShortRate(double bytesPerSecond) {
    if (!Known(bytesPerSecond) || bytesPerSecond < 0) return NoFigureText();
    static const char* const kSuffixes[] = {"", "K", "M", "G", "T"};
    double v = bytesPerSecond;
    size_t s = 0;
    // Each step divides by 1024 and stops at the last suffix. For 1250000: 1220.7 K, then 1.19 M,
    // giving "1.2M"; 850 stays "850".
    while (v >= 1000.0 && s + 1 < std::size(kSuffixes)) {
        v /= 1024.0;
        ++s;
    }
    // One decimal below ten ("1.2K"), whole numbers above ("12K").
    const QString digits = s > 0 && v < 9.95 ? QString::number(v, 'f', 1) : QString::number(std::lround(v));
    return digits + QLatin1String(kSuffixes[s]);
}

}  // namespace HostFaces
