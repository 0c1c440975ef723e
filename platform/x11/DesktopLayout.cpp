#include "platform/x11/DesktopLayout.h"

#include <algorithm>

namespace {
enum Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

int64_t Width(const PixelRect& r) { return int64_t{r.Right} - r.Left; }
int64_t Height(const PixelRect& r) { return int64_t{r.Bottom} - r.Top; }
}  // namespace

bool IsEmptyStrut(const StrutValues& strut) {
    return strut[Left] == 0 && strut[Right] == 0 && strut[Top] == 0 && strut[Bottom] == 0;
}

StrutValues StrutFor(const PixelRect& rect, const PixelRect& freeArea, const PixelRect& screen) {
    StrutValues strut{};
    if (Width(rect) <= 0 || Height(rect) <= 0 || Width(screen) <= 0 || Height(screen) <= 0) return strut;

    const bool inset[4] = {rect.Left > freeArea.Left, rect.Right<freeArea.Right, rect.Top> freeArea.Top,
                           rect.Bottom < freeArea.Bottom};
    if (std::count(std::begin(inset), std::end(inset), true) != 1) return strut;
    const int edge = static_cast<int>(std::find(std::begin(inset), std::end(inset), true) - std::begin(inset));

    const int64_t depth[4] = {int64_t{rect.Left} - screen.Left, int64_t{screen.Right} - rect.Right,
                              int64_t{rect.Top} - screen.Top, int64_t{screen.Bottom} - rect.Bottom};
    // A bar is a thin strip; a "bar" deeper than a quarter of the screen is a
    // rectangle from some other screen and must not be imposed on this one.
    const int64_t limit = (edge == Left || edge == Right) ? Width(screen) / 4 : Height(screen) / 4;
    if (depth[edge] <= 0 || depth[edge] > limit) return strut;

    strut[edge] = static_cast<uint32_t>(depth[edge]);
    // The strip runs along the edge as far as the rectangle does, clipped to the screen.
    const bool vertical = edge == Left || edge == Right;
    const int64_t from = vertical ? std::max<int64_t>(rect.Top, screen.Top) - screen.Top
                                  : std::max<int64_t>(rect.Left, screen.Left) - screen.Left;
    const int64_t to = vertical ? std::min<int64_t>(rect.Bottom, screen.Bottom) - screen.Top - 1
                                : std::min<int64_t>(rect.Right, screen.Right) - screen.Left - 1;
    strut[4 + 2 * edge] = static_cast<uint32_t>(std::max<int64_t>(from, 0));
    strut[5 + 2 * edge] = static_cast<uint32_t>(std::max<int64_t>(to, from));
    return strut;
}

PixelRect FreeArea(const PixelRect& screen, const std::vector<std::vector<uint32_t>>& struts) {
    uint32_t reserved[4] = {0, 0, 0, 0};
    for (const std::vector<uint32_t>& strut : struts) {
        if (strut.size() < 4) continue;
        for (int e = 0; e < 4; ++e) reserved[e] = std::max(reserved[e], strut[e]);
    }
    auto clampTo = [](int64_t v, int64_t lo, int64_t hi) { return static_cast<int32_t>(std::clamp(v, lo, hi)); };
    PixelRect area = screen;
    area.Left = clampTo(int64_t{screen.Left} + reserved[Left], screen.Left, screen.Right);
    area.Right = clampTo(int64_t{screen.Right} - reserved[Right], area.Left, screen.Right);
    area.Top = clampTo(int64_t{screen.Top} + reserved[Top], screen.Top, screen.Bottom);
    area.Bottom = clampTo(int64_t{screen.Bottom} - reserved[Bottom], area.Top, screen.Bottom);
    return area;
}

std::vector<PixelRect> CascadeLayout(const PixelRect& area, int count, int step) {
    std::vector<PixelRect> frames;
    if (count <= 0) return frames;
    step = std::max(step, 1);
    const int64_t w = Width(area), h = Height(area);
    // How many windows fit down the diagonal before one would get smaller than half the area.
    const int64_t fit = 1 + std::min(w / 2, h / 2) / step;
    const int64_t run = std::clamp<int64_t>(fit, 1, count);
    const int64_t frameW = std::max<int64_t>(w - (run - 1) * step, 1);
    const int64_t frameH = std::max<int64_t>(h - (run - 1) * step, 1);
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
