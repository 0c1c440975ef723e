#pragma once
// The arithmetic of the desktop: which monitor the bar docks on, which strip
// it reserves, and where cascaded and tiled windows go. Plain values in, plain values out, so it is tested without an X
// server.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Platform.h"

// The twelve values of _NET_WM_STRUT_PARTIAL (the first four are _NET_WM_STRUT):
// left, right, top, bottom, then the start and end of each strip along its edge.
using StrutValues = std::array<uint32_t, 12>;

bool IsEmptyStrut(const StrutValues& strut);

// The edges in the order of the strut's values.
enum class StrutEdge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

// One monitor of the X screen, in device pixels.
struct Monitor {
    PixelRect Rect;
    bool Primary = false;
    bool operator==(const Monitor&) const = default;
};

// The monitor the bar belongs on: the one marked primary, else the first
// listed (the toolkit's choice too), else the whole screen.
PixelRect PrimaryMonitor(const std::vector<Monitor>& monitors, const PixelRect& screen);

// The area all monitors span, which window managers count struts from (the
// root window can be larger, with parts no monitor shows); screen when there
// are no monitors.
PixelRect MonitorsSpan(const std::vector<Monitor>& monitors, const PixelRect& screen);

// The common part of two rectangles; all zeros when they do not overlap.
PixelRect Intersection(const PixelRect& a, const PixelRect& b);

// The desktop's work area as one monitor sees it: clipped to the monitor, or
// the whole monitor when the window manager's area misses it altogether.
PixelRect MonitorWorkArea(const PixelRect& workArea, const PixelRect& monitor);

// The edge of area that bar lies against from outside: area ends where the
// bar begins, and the two run side by side along that edge. None for any
// other rectangle (the desktop before the bar came, one saved on another
// screen), so only a bar's own strip is ever reserved.
std::optional<StrutEdge> EdgeBeside(const PixelRect& bar, const PixelRect& area);

// The strut of a bar lying along edge. EWMH counts a strut from the edge of
// the whole screen (screen: the span of the monitors), so it reaches from
// there to the bar's inner side, along
// the bar's length only. Where that strip would cover another monitor (a bar
// on an edge between two monitors) the stretch is left out, so the other
// monitor keeps its space; of what remains the longest stretch counts, and a
// bar with nothing left reserves nothing. A bar off the screen reserves nothing.
StrutValues StrutFor(const PixelRect& bar, StrutEdge edge, const std::vector<Monitor>& monitors,
                     const PixelRect& screen);

// Whether replacing the strut before with after moves the edge of the
// work area the window manager published: after reaches into it, or before
// was what held one of its edges.
bool StrutMovesWorkArea(const StrutValues& before, const StrutValues& after, const PixelRect& workArea,
                        const PixelRect& screen);

// Frame rectangles for count overlapping windows, each step pixels down and
// right of the one before, all inside area; the cascade starts over at the
// top left before a window would shrink below half the area.
std::vector<PixelRect> CascadeLayout(const PixelRect& area, int count, int step);

// Frame rectangles for count windows sharing area evenly: one above the other
// (oneAboveOther) or side by side.
std::vector<PixelRect> TileLayout(const PixelRect& area, int count, bool oneAboveOther);
