#include "platform/DevicePixels.h"

#include <QScreen>
#include <QtMath>
#include <algorithm>

namespace {

int32_t RoundToInt(qreal v) { return static_cast<int32_t>(qRound64(v)); }

// The logical coordinate at or inside device coordinate v: up for a left or
// top edge, down for a right or bottom one. The small allowance keeps a value
// that is whole but for floating-point noise where it is.
int32_t LogicalEdge(int32_t v, int32_t origin, qreal ratio, bool up) {
    const qreal exact = qreal(int64_t{v} - origin) / ratio;
    const qreal edge = up ? qCeil(exact - 1e-9) : qFloor(exact + 1e-9);
    return static_cast<int32_t>(origin + edge);
}

}  // namespace

PixelScale ScaleOf(const QScreen* screen) {
    if (!screen) return {};
    const qreal ratio = screen->devicePixelRatio();
    return PixelScale{ratio > 0 ? ratio : 1.0, screen->geometry().topLeft()};
}

int32_t ToDevice(int32_t logicalLength, qreal ratio) { return RoundToInt(logicalLength * ratio); }

PixelRect ToDevice(const QRect& logical, const PixelScale& s) {
    const int32_t left = s.Origin.x() + RoundToInt((logical.x() - s.Origin.x()) * s.Ratio);
    const int32_t top = s.Origin.y() + RoundToInt((logical.y() - s.Origin.y()) * s.Ratio);
    return PixelRect{left, top, left + ToDevice(logical.width(), s.Ratio), top + ToDevice(logical.height(), s.Ratio)};
}

QRect LogicalInside(const PixelRect& device, const PixelScale& s) {
    const PixelScale scale{s.Ratio > 0 ? s.Ratio : 1.0, s.Origin};
    const int32_t left = LogicalEdge(device.Left, s.Origin.x(), scale.Ratio, true);
    const int32_t top = LogicalEdge(device.Top, s.Origin.y(), scale.Ratio, true);
    QRect r(left, top, std::max(LogicalEdge(device.Right, s.Origin.x(), scale.Ratio, false) - left, 0),
            std::max(LogicalEdge(device.Bottom, s.Origin.y(), scale.Ratio, false) - top, 0));
    // The corner and the size round apart, so the far edge may still land a
    // device pixel outside: give up a logical pixel there.
    while (r.width() > 0 && ToDevice(r, scale).Right > device.Right) r.setWidth(r.width() - 1);
    while (r.height() > 0 && ToDevice(r, scale).Bottom > device.Bottom) r.setHeight(r.height() - 1);
    return r;
}

QRect ToLogical(const PixelRect& device, const PixelScale& s) {
    const qreal ratio = s.Ratio > 0 ? s.Ratio : 1.0;
    const auto scaled = [ratio](int64_t v) { return RoundToInt(qreal(v) / ratio); };
    return QRect(s.Origin.x() + scaled(int64_t{device.Left} - s.Origin.x()),
                 s.Origin.y() + scaled(int64_t{device.Top} - s.Origin.y()),
                 std::max(scaled(int64_t{device.Right} - device.Left), 0),
                 std::max(scaled(int64_t{device.Bottom} - device.Top), 0));
}

PixelRect AlongEdge(const PixelRect& area, ScreenEdge edge, int32_t thickness) {
    PixelRect bar = area;
    switch (edge) {
        case ScreenEdge::Top:
            bar.Bottom = area.Top + thickness;
            break;
        case ScreenEdge::Bottom:
            bar.Top = area.Bottom - thickness;
            break;
        case ScreenEdge::Left:
            bar.Right = area.Left + thickness;
            break;
        case ScreenEdge::Right:
            bar.Left = area.Right - thickness;
            break;
    }
    return bar;
}
