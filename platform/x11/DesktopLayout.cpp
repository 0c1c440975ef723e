/*
 * Computes desktop geometry from plain rectangles: the bar's monitor, the span struts count from,
 * work areas clipped to one monitor, the _NET_WM_STRUT_PARTIAL values for a docked bar, whether a
 * new strut moves the published work area, and cascade and tile frames. Widths, heights and depths
 * are taken in 64 bits, so subtracting two 32-bit coordinates cannot overflow. StripOf turns strut
 * values back into a rectangle, and StrutMovesWorkArea uses that to compare an old and a new strut
 * against the window manager's work area.
 */
#include "platform/x11/DesktopLayout.h"

#include <algorithm>
#include <climits>

namespace {
// Index e names edge e in the strut: value e is its depth, and values 4+2e and 5+2e are the start
// and inclusive end of its strip along that edge.
enum Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

int64_t Width(const PixelRect& r) { return int64_t{r.Right} - r.Left; }
int64_t Height(const PixelRect& r) { return int64_t{r.Bottom} - r.Top; }
// A zero or negative width or height counts as empty, so an inverted rectangle from a
// non-overlapping intersection is empty too.
bool IsEmpty(const PixelRect& r) { return Width(r) <= 0 || Height(r) <= 0; }

// A stretch [from, to) along an edge.
struct Span {
    // Half-open, so to minus from is the length.
    int64_t from, to;
};

// The rectangle that the strut's value on edge e keeps free, from the screen's edge inwards.
PixelRect StripOf(const StrutValues& strut, int e, const PixelRect& screen) {
    // The depth is clamped before the cast, so a huge unsigned value cannot wrap to a negative
    // int32_t.
    const auto v = static_cast<int32_t>(std::min<uint32_t>(strut[e], INT32_MAX));
    if (v == 0) return {};
    // The strut's end is inclusive, so one is added to make a half-open range; clamping to
    // INT32_MAX - 1 keeps that +1 from overflowing. Example: start 0 and end 1079 give [0, 1080).
    const auto from = static_cast<int32_t>(std::min<uint32_t>(strut[4 + 2 * e], INT32_MAX - 1));
    const auto to = static_cast<int32_t>(std::min<uint32_t>(strut[5 + 2 * e], INT32_MAX - 1)) + 1;
    switch (e) {
        case Left:
            return {screen.Left, from, screen.Left + v, to};
        case Right:
            return {screen.Right - v, from, screen.Right, to};
        case Top:
            return {from, screen.Top, to, screen.Top + v};
        default:
            return {from, screen.Bottom - v, to, screen.Bottom};
    }
}

// Whether the strip of strut on edge e ends exactly at the work area's edge,
// beside it.
bool HoldsEdge(const StrutValues& strut, int e, const PixelRect& workArea, const PixelRect& screen) {
    if (strut[e] == 0) return false;
    const PixelRect strip = StripOf(strut, e, screen);
    // For left and right (e < 2) the strip and the work area must overlap vertically; for top and
    // bottom, horizontally.
    const bool alongMeets = e < 2 ? strip.Top < workArea.Bottom && workArea.Top < strip.Bottom
                                  : strip.Left < workArea.Right && workArea.Left < strip.Right;
    // inner[e] is the strip's side facing into the screen. Example: a left strut of depth 40 on a
    // screen starting at 0 has inner side 40, and it holds a work area whose Left is 40.
    const int32_t inner[4] = {strip.Right, strip.Left, strip.Bottom, strip.Top};
    const int32_t edgeOfArea[4] = {workArea.Left, workArea.Right, workArea.Top, workArea.Bottom};
    return alongMeets && inner[e] == edgeOfArea[e];
}
}  // namespace

// Only the four depths count; start and end values under a zero depth reserve nothing.
bool IsEmptyStrut(const StrutValues& strut) {
    return strut[Left] == 0 && strut[Right] == 0 && strut[Top] == 0 && strut[Bottom] == 0;
}

// Empty rectangles are skipped in both passes, so an empty primary monitor falls through to the
// first non-empty one.
PixelRect PrimaryMonitor(const std::vector<Monitor>& monitors, const PixelRect& screen) {
    for (const Monitor& m : monitors)
        if (m.Primary && !IsEmpty(m.Rect)) return m.Rect;
    for (const Monitor& m : monitors)
        if (!IsEmpty(m.Rect)) return m.Rect;
    return screen;
}

// The result is the bounding box, so gaps between monitors lie inside it.
PixelRect MonitorsSpan(const std::vector<Monitor>& monitors, const PixelRect& screen) {
    std::optional<PixelRect> span;
    for (const Monitor& m : monitors) {
        if (IsEmpty(m.Rect)) continue;
        if (!span) {
            span = m.Rect;
            continue;
        }
        span = PixelRect{std::min(span->Left, m.Rect.Left), std::min(span->Top, m.Rect.Top),
                         std::max(span->Right, m.Rect.Right), std::max(span->Bottom, m.Rect.Bottom)};
    }
    return span.value_or(screen);
}

// Rectangles that only touch along a side give zero width or height and come back as all zeros.
PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
    const PixelRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                      std::min(a.Bottom, b.Bottom)};
    return IsEmpty(r) ? PixelRect{} : r;
}

PixelRect MonitorWorkArea(const PixelRect& workArea, const PixelRect& monitor) {
    const PixelRect area = Intersection(workArea, monitor);
    return IsEmpty(area) ? monitor : area;
}

// Rectangles meeting only at a corner run side by side on neither axis and give none. The tests
// run left, right, top, bottom, and the first match wins.
std::optional<StrutEdge> EdgeBeside(const PixelRect& bar, const PixelRect& area) {
    if (IsEmpty(bar) || IsEmpty(area)) return std::nullopt;
    const bool sideBySideX = bar.Left < area.Right && area.Left < bar.Right;
    const bool sideBySideY = bar.Top < area.Bottom && area.Top < bar.Bottom;
    if (sideBySideY && bar.Right == area.Left) return StrutEdge::Left;
    if (sideBySideY && bar.Left == area.Right) return StrutEdge::Right;
    if (sideBySideX && bar.Bottom == area.Top) return StrutEdge::Top;
    if (sideBySideX && bar.Top == area.Bottom) return StrutEdge::Bottom;
    return std::nullopt;
}

StrutValues StrutFor(const PixelRect& bar, StrutEdge edge, const std::vector<Monitor>& monitors,
                     const PixelRect& screen) {
    StrutValues strut{};
    // The bar is clipped to the screen first, so the depth and the stretch stay within it.
    const PixelRect b = Intersection(bar, screen);
    if (IsEmpty(b)) return strut;

    // The strip from the screen's edge to the bar's inner side.
    PixelRect strip = b;
    // Depth reaches from the screen's edge to the bar's inner side. Example: a left bar at x 1920
    // to 1960, beside a monitor that starts at 0, gets depth 1960, so its strip covers that
    // monitor; the loop below then cuts that monitor's stretch out.
    int64_t depth = 0;
    switch (edge) {
        case StrutEdge::Left:
            strip.Left = screen.Left;
            depth = int64_t{b.Right} - screen.Left;
            break;
        case StrutEdge::Right:
            strip.Right = screen.Right;
            depth = int64_t{screen.Right} - b.Left;
            break;
        case StrutEdge::Top:
            strip.Top = screen.Top;
            depth = int64_t{b.Bottom} - screen.Top;
            break;
        case StrutEdge::Bottom:
            strip.Bottom = screen.Bottom;
            depth = int64_t{screen.Bottom} - b.Top;
            break;
    }
    const bool vertical = edge == StrutEdge::Left || edge == StrutEdge::Right;
    const auto along = [vertical](const PixelRect& r) {
        return vertical ? Span{r.Top, r.Bottom} : Span{r.Left, r.Right};
    };

    // The stretches along the edge that cover no other monitor.
    std::vector<Span> free{along(b)};
    for (const Monitor& m : monitors) {
        // A monitor overlapping the bar itself is never cut out, or the bar would reserve nothing
        // on its own monitor.
        if (!IsEmpty(Intersection(m.Rect, b))) continue;  // the bar's own monitor, or a copy of it
        if (IsEmpty(Intersection(m.Rect, strip))) continue;
        const Span cut = along(m.Rect);
        std::vector<Span> rest;
        // Each span keeps its part before the cut and its part after it. Example: free [0, 1080)
        // cut by [200, 800) leaves [0, 200) and [800, 1080); a cut missing the span yields the
        // span plus an empty piece.
        for (const Span& s : free) {
            if (cut.from > s.from) rest.push_back({s.from, std::min(s.to, cut.from)});
            if (cut.to < s.to) rest.push_back({std::max(s.from, cut.to), s.to});
        }
        // Removes the empty pieces left when the cut covers or misses a side of a span.
        std::erase_if(rest, [](const Span& s) { return s.to <= s.from; });
        free = std::move(rest);
    }
    if (free.empty()) return strut;
    // Of stretches of equal length, max_element returns the first.
    const Span longest = *std::max_element(free.begin(), free.end(),
                                           [](const Span& x, const Span& y) { return x.to - x.from < y.to - y.from; });

    // The depth counts from the screen's edge; the stretch is in root coordinates.
    const int e = static_cast<int>(edge);
    // Depth is positive here, since the clipped bar is non-empty and lies inside the screen.
    strut[e] = static_cast<uint32_t>(depth);
    strut[4 + 2 * e] = static_cast<uint32_t>(std::max<int64_t>(longest.from, 0));
    // The end is stored inclusive, hence to - 1. Negative coordinates are raised to 0 because the
    // strut is unsigned. Example: [0, 1080) is stored as 0 and 1079.
    strut[5 + 2 * e] = static_cast<uint32_t>(std::max<int64_t>(longest.to - 1, 0));
    return strut;
}

bool StrutMovesWorkArea(const StrutValues& before, const StrutValues& after, const PixelRect& workArea,
                        const PixelRect& screen) {
    for (int e = 0; e < 4; ++e) {
        // An edge whose three values are all unchanged cannot move the work area and is skipped.
        const bool same =
            before[e] == after[e] && before[4 + 2 * e] == after[4 + 2 * e] && before[5 + 2 * e] == after[5 + 2 * e];
        if (same) continue;
        // The new strip reaches into the work area, so that edge must move inwards.
        if (!IsEmpty(Intersection(StripOf(after, e, screen), workArea))) return true;
        // The old strip ended exactly at the work area's edge: it may be what
        // held it there, unless the new one holds it at the same place.
        if (HoldsEdge(before, e, workArea, screen) && !HoldsEdge(after, e, workArea, screen)) return true;
    }
    return false;
}

std::vector<PixelRect> CascadeLayout(const PixelRect& area, int count, int step) {
    std::vector<PixelRect> frames;
    if (count <= 0) return frames;
    // A step of at least 1 keeps the division below from dividing by zero.
    step = std::max(step, 1);
    const int64_t w = Width(area), h = Height(area);
    // How many windows fit down the diagonal before one would get smaller than half the area.
    const int64_t fit = 1 + std::min(w / 2, h / 2) / step;
    // Example: area 1000 by 800 with step 30 gives fit 1 + 400 / 30 = 14. For 5 windows run is 5
    // and each frame is 880 by 680; for 20 windows run is 14, frames are 610 by 410, and the
    // fifteenth window starts again at offset 0.
    const int64_t run = std::clamp<int64_t>(fit, 1, count);
    const int64_t frameW = std::max<int64_t>(w - (run - 1) * step, 1);
    const int64_t frameH = std::max<int64_t>(h - (run - 1) * step, 1);
    // A count of zero or less already returned an empty list.
    for (int i = 0; i < count; ++i) {
        const int64_t offset = (i % run) * step;
        PixelRect r;
        r.Left = static_cast<int32_t>(area.Left + offset);
        r.Top = static_cast<int32_t>(area.Top + offset);
        r.Right = static_cast<int32_t>(r.Left + frameW);
        r.Bottom = static_cast<int32_t>(r.Top + frameH);
        frames.push_back(r);
    }
    return frames;
}

std::vector<PixelRect> TileLayout(const PixelRect& area, int count, bool oneAboveOther) {
    std::vector<PixelRect> frames;
    const int64_t length = oneAboveOther ? Height(area) : Width(area);
    for (int i = 0; i < count; ++i) {
        // Cut points at i/count of the length spread the remainder evenly.
        const int64_t from = length * i / count, to = length * (i + 1) / count;
        PixelRect r = area;
        if (oneAboveOther) {
            r.Top = static_cast<int32_t>(area.Top + from);
            r.Bottom = static_cast<int32_t>(area.Top + to);
        } else {
            r.Left = static_cast<int32_t>(area.Left + from);
            r.Right = static_cast<int32_t>(area.Left + to);
        }
        frames.push_back(r);
    }
    return frames;
}
