#pragma once
// The arithmetic of the desktop: which strip the bar reserves, what is left of
// the screen after the panels' struts, and where cascaded and tiled windows
// go. Plain values in, plain values out, so it is tested without an X server.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/Platform.h"

// The twelve values of _NET_WM_STRUT_PARTIAL (the first four are _NET_WM_STRUT):
// left, right, top, bottom, then the start and end of each strip along its edge.
using StrutValues = std::array<uint32_t, 12>;

bool IsEmptyStrut(const StrutValues& strut);

// The strut that keeps other windows out of what lies outside rect. Only a
// rectangle inset from freeArea on exactly one edge is a bar's request; it
// reserves the strip from the screen edge to rect's edge on that edge. Any
// other rectangle (the free desktop itself, a rectangle saved on a screen of
// another size, an empty one) reserves nothing.
StrutValues StrutFor(const PixelRect& rect, const PixelRect& freeArea, const PixelRect& screen);

// The screen less the strips that the given struts reserve (each 4 or 12 values).
PixelRect FreeArea(const PixelRect& screen, const std::vector<std::vector<uint32_t>>& struts);

// Frame rectangles for count overlapping windows, each step pixels down and
// right of the one before, all inside area; the cascade starts over at the
// top left before a window would shrink below half the area.
std::vector<PixelRect> CascadeLayout(const PixelRect& area, int count, int step);

// Frame rectangles for count windows sharing area evenly: one above the other
// (oneAboveOther) or side by side.
std::vector<PixelRect> TileLayout(const PixelRect& area, int count, bool oneAboveOther);
