// The arithmetic behind the bar's strut and the window arrangements.
#include "platform/x11/DesktopLayout.h"

#include <gtest/gtest.h>

#include "tests/x11/XObserver.h"

namespace {
// Rectangles are left, top, right, bottom with right and bottom exclusive, so this screen is
// 1024x768 and its last column is 1023.
const PixelRect kScreen{0, 0, 1024, 768};

// Builds the twelve _NET_WM_STRUT_PARTIAL values from index and value pairs, leaving the others
// zero. Indices 0 to 3 are the left, right, top and bottom widths; 4 to 11 are the start and end
// of each edge's span, in that order.
StrutValues Strut(std::initializer_list<std::pair<int, uint32_t>> values) {
    StrutValues s{};
    for (auto [i, v] : values) s[i] = v;
    return s;
}

struct StrutCase {
    const char* what;
    PixelRect free;
    PixelRect rect;
    StrutValues expected;
};

// rect is the work area the bar leaves. In the top bar case rect starts at 56, so the strut has
// top width 56 spanning x from 0 to 1023. Beside the top panel, the right bar's span starts at the
// free area's top, y 30. A top bar under the panel still counts 56 from the screen edge.
TEST(StrutFor, ReservesFromTheScreenEdgeToTheRectangleOnTheOneInsetEdge) {
    const PixelRect whole = kScreen;
    const PixelRect panelTop{0, 30, 1024, 768};  // another panel holds the top 30 pixels
    const StrutCase cases[] = {
        {"top bar", whole, {0, 56, 1024, 768}, Strut({{2, 56}, {8, 0}, {9, 1023}})},
        {"bottom bar", whole, {0, 0, 1024, 712}, Strut({{3, 56}, {10, 0}, {11, 1023}})},
        {"left bar", whole, {56, 0, 1024, 768}, Strut({{0, 56}, {4, 0}, {5, 767}})},
        {"right bar", whole, {0, 0, 968, 768}, Strut({{1, 56}, {6, 0}, {7, 767}})},
        {"bottom bar under a top panel", panelTop, {0, 30, 1024, 712}, Strut({{3, 56}, {10, 0}, {11, 1023}})},
        {"right bar beside a top panel runs along the free part",
         panelTop,
         {0, 30, 968, 768},
         Strut({{1, 56}, {6, 30}, {7, 767}})},
        {"top bar measured from the screen edge", panelTop, {0, 56, 1024, 768}, Strut({{2, 56}, {8, 0}, {9, 1023}})},
        {"a quarter of the screen is still a bar", whole, {0, 0, 1024, 576}, Strut({{3, 192}, {10, 0}, {11, 1023}})},
    };
    for (const StrutCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StrutFor(c.rect, c.free, kScreen), c.expected);
    }
}

// Each rectangle here leaves none, or more than one, edge inset from the free area: it matches the
// free area, extends past the screen, is inset on two edges, is too deep, is empty or inverted, or
// starts above the free area's top of 30.
TEST(StrutFor, ReservesNothingForARectangleThatIsNoBar) {
    const PixelRect panelTop{0, 30, 1024, 768};
    const StrutCase cases[] = {
        {"the free desktop itself", kScreen, kScreen, {}},
        {"saved on a larger screen", kScreen, {0, 0, 1920, 1050}, {}},
        {"saved on a smaller screen: inset on two edges", kScreen, {0, 0, 800, 570}, {}},
        {"deeper than a quarter of the screen", kScreen, {0, 0, 1024, 575}, {}},
        {"saved on a screen of another height", kScreen, {0, 0, 1024, 480}, {}},
        {"empty", kScreen, {0, 0, 0, 0}, {}},
        {"upside down", kScreen, {0, 768, 1024, 0}, {}},
        {"inside another panel's strip", panelTop, {0, 20, 1024, 768}, {}},
        {"the desktop before the other panel came", panelTop, kScreen, {}},
    };
    for (const StrutCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(IsEmptyStrut(StrutFor(c.rect, c.free, kScreen)));
    }
}

// For each edge the widest strut wins. Left max(0, 0, 10) = 10; right max(56, 20, 0) = 56, which
// gives 1024 - 56 = 968; top 5; bottom max(0, 40, 0) = 40, which gives 728.
TEST(FreeArea, TakesTheWidestStrutOnEachEdge) {
    EXPECT_EQ(FreeArea(kScreen, {}), kScreen);
    EXPECT_EQ(FreeArea(kScreen, {{}, {0, 0, 30, 0}}), (PixelRect{0, 30, 1024, 768}));
    // A partial strut counts by its first four values, as a plain strut does.
    EXPECT_EQ(FreeArea(kScreen, {{0, 56, 0, 0, 0, 0, 0, 767, 0, 0, 0, 0}, {0, 20, 0, 40}, {10, 0, 5, 0}}),
              (PixelRect{10, 5, 968, 728}));
    // Struts wider than the screen leave nothing, never a negative size.
    const PixelRect none = FreeArea(kScreen, {{2000, 2000, 2000, 2000}});
    // Struts of 2000 on a 1024x768 screen must clamp so that left does not pass right and top does
    // not pass bottom.
    EXPECT_LE(none.Left, none.Right);
    EXPECT_LE(none.Top, none.Bottom);
}

// Each of the three windows is the area less two steps, 968 - 42 = 926 by 768 - 42 = 726, shifted
// by i * 21; the last one ends exactly at the area's corner.
TEST(CascadeLayout, StepsDownAndRightInsideTheArea) {
    const PixelRect area{0, 0, 968, 768};
    const std::vector<PixelRect> frames = CascadeLayout(area, 3, 21);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], (PixelRect{0, 0, 926, 726}));
    EXPECT_EQ(frames[1], (PixelRect{21, 21, 947, 747}));
    EXPECT_EQ(frames[2], (PixelRect{42, 42, 968, 768}));
    EXPECT_TRUE(CascadeLayout(area, 0, 21).empty());
}

// The area is 800x600, so windows keep at least 400x300, which leaves 300 pixels of travel: 300 /
// 20 = 15 steps, window 15 at left 100 + 300 = 400, and window 16 back at the area's top left.
TEST(CascadeLayout, StartsOverBeforeWindowsGetSmallerThanHalfTheArea) {
    const PixelRect area{100, 50, 900, 650};  // 800 x 600, away from the origin
    const std::vector<PixelRect> frames = CascadeLayout(area, 40, 20);
    ASSERT_EQ(frames.size(), 40u);
    for (const PixelRect& f : frames) {
        EXPECT_GE(f.Left, area.Left);
        EXPECT_GE(f.Top, area.Top);
        EXPECT_LE(f.Right, area.Right);
        EXPECT_LE(f.Bottom, area.Bottom);
        EXPECT_GE(f.Bottom - f.Top, 300);
        EXPECT_GE(f.Right - f.Left, 400);
    }
    // 1 + 300 / 20 windows fit down the diagonal; the next starts at the top left.
    EXPECT_EQ(frames[15].Left, area.Left + 15 * 20);
    EXPECT_EQ(frames[16].Left, area.Left);
    EXPECT_EQ(frames[16].Top, area.Top);
    // A step of 0 must not divide by zero.
    const std::vector<PixelRect> flat = CascadeLayout(area, 2, 0);
    EXPECT_EQ(flat.size(), 2u);
}

// The boundaries work out as area start + size * i / count. For 968 over 3 they are 0, 322, 645
// and 968, giving 322, 323 and 323. For 768 over 5 they are 0, 153, 307, 460, 614 and 768.
TEST(TileLayout, SharesTheAreaEvenlyWithoutGapsOrOverlap) {
    const PixelRect area{0, 0, 968, 768};
    struct Case {
        bool oneAboveOther;
        int count;
        std::vector<int> sizes;
    };
    const Case cases[] = {
        {true, 3, {256, 256, 256}},
        {false, 3, {322, 323, 323}},
        {false, 1, {968}},
        {true, 5, {153, 154, 153, 154, 154}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.oneAboveOther ? "one above the other, " : "side by side, ") << c.count);
        const std::vector<PixelRect> frames = TileLayout(area, c.count, c.oneAboveOther);
        ASSERT_EQ(frames.size(), c.sizes.size());
        // edge follows the end of the previous frame, so each frame has to start exactly where the
        // last one ended: no gap and no overlap.
        int edge = c.oneAboveOther ? area.Top : area.Left;
        for (size_t i = 0; i < frames.size(); ++i) {
            const PixelRect& f = frames[i];
            if (c.oneAboveOther) {
                EXPECT_EQ(f.Top, edge);
                EXPECT_EQ(f.Bottom - f.Top, c.sizes[i]);
                EXPECT_EQ(f.Left, area.Left);
                EXPECT_EQ(f.Right, area.Right);
                edge = f.Bottom;
            } else {
                EXPECT_EQ(f.Left, edge);
                EXPECT_EQ(f.Right - f.Left, c.sizes[i]);
                EXPECT_EQ(f.Top, area.Top);
                EXPECT_EQ(f.Bottom, area.Bottom);
                edge = f.Right;
            }
        }
        // The last frame has to reach the area's far edge, so nothing is left over.
        EXPECT_EQ(edge, c.oneAboveOther ? area.Bottom : area.Right);
    }
    EXPECT_TRUE(TileLayout(area, 0, true).empty());
}
}  // namespace
