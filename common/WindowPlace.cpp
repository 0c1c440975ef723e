/*
 * Decides whether a window frame's title strip is usable on some monitor. The overlap must lie
 * inside a single area, not be summed over several areas.
 */
#include "common/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {
// Enough of a title bar to take hold of with the pointer.
constexpr int GrabWidth = 60;
}  // namespace

bool TitleBarOnScreen(const QRect& frame, const QList<QRect>& areas) {
    // A frame with no width never counts.
    if (frame.width() <= 0) return false;
    const QRect strip(frame.left(), frame.top(), frame.width(), TitleStripHeight);
    // Width 40 needs 40 pixels on one area; width 800 needs 60.
    const int wanted = std::min(frame.width(), GrabWidth);
    return std::any_of(areas.begin(), areas.end(), [&](const QRect& area) {
        const QRect piece = strip.intersected(area);
        // Clipping by an area's top or bottom makes the piece shorter than the strip, so a title
        // bar half off the top fails.
        return piece.height() >= TitleStripHeight && piece.width() >= wanted;
    });
}

QList<QRect> MonitorAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
    return areas;
}
