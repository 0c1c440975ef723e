#pragma once
// Where a top-level window may open: a stored place counts only while the
// window's title bar would show on one of the monitors, so it can be grabbed.

#include <QList>
#include <QRect>

// The height of the strip along the top of a window's frame that stands for
// its title bar, in logical pixels.
constexpr int TitleStripHeight = 30;

// True when the title strip of a window whose frame is frame lies, for a
// piece at least TitleStripHeight high and min(frame width, 60) wide, on one
// of the areas (each monitor's area, less its panels).
bool TitleBarOnScreen(const QRect& frame, const QList<QRect>& areas);

// The available area of every monitor, in logical pixels.
QList<QRect> MonitorAreas();
