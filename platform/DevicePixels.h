#pragma once
// Device pixels, which the X server counts (work area, struts, window places),
// and logical pixels, which Qt lays out and draws in. A screen keeps its
// top-left corner in both systems and scales every length by its device-pixel
// ratio, so one screen's mapping is its ratio and its origin. The bar converts
// between the two here and nowhere else.

#include <QPoint>
#include <QRect>
#include <cstdint>

#include "platform/Platform.h"

class QScreen;

struct PixelScale {
    qreal Ratio = 1.0;  // device pixels per logical pixel
    QPoint Origin;      // the screen's top-left corner, the same in both systems
};

// The mapping of screen; ratio 1 at the origin when there is none.
PixelScale ScaleOf(const QScreen* screen);

// The device rectangle Qt gives a window placed at logical (the toolkit rounds
// the corner and the size each to the nearest pixel).
PixelRect ToDevice(const QRect& logical, const PixelScale& scale);
int32_t ToDevice(int32_t logicalLength, qreal ratio);

// The largest logical rectangle whose device rectangle lies inside device: at
// a fractional ratio an edge rounds inwards, so a window placed in it never
// reaches over a neighbour such as another panel.
QRect LogicalInside(const PixelRect& device, const PixelScale& scale);

// The logical rectangle the toolkit gives a window that lies at device: the
// corner and the size each scaled and rounded to the nearest pixel.
QRect ToLogical(const PixelRect& device, const PixelScale& scale);

// The edges of a rectangle.
enum class ScreenEdge { Top, Bottom, Left, Right };

// A bar thickness device pixels thick along edge of area (device pixels),
// spanning that edge: flush with it at any scale.
PixelRect AlongEdge(const PixelRect& area, ScreenEdge edge, int32_t thickness);
