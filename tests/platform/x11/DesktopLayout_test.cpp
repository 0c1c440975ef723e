// The arithmetic behind the bar's monitor, its strut and the window arrangements.
#include "platform/x11/DesktopLayout.h"

#include <gtest/gtest.h>

#include "tests/platform/QtPrinters.h"

namespace {
// One 1024 by 768 screen. Rectangles are Left, Top, Right, Bottom, with Right and Bottom one past
// the last pixel, so the last column here is 1023.
const PixelRect kScreen{0, 0, 1024, 768};

// Builds a strut from index and value pairs and leaves every other index zero. In the cases below,
// indices 0 to 3 hold the depth reserved at the left, right, top and bottom. Indices 4 to 11 hold,
// in the same edge order, the first and last pixel each reservation runs along, the last one
// inclusive.
StrutValues Strut(std::initializer_list<std::pair<int, uint32_t>> values) {
    StrutValues s{};
    for (auto [i, v] : values) s[i] = v;
    return s;
}

// Monitor layouts, in device pixels.
const PixelRect kLeft{0, 0, 1920, 1080}, kRight{1920, 0, 3840, 1080};   // side by side
// kLower starts at row 1080, the row after kUpper's last, so the two share an edge without
// overlapping.
const PixelRect kUpper{0, 0, 1920, 1080}, kLower{0, 1080, 1920, 2160};  // stacked
// A large monitor and a smaller one beside it, level with its bottom.
const PixelRect kLarge{0, 0, 2560, 1440}, kSmall{2560, 360, 4480, 1440};

// Marks as primary the monitor whose position in rects equals primary; the vector's size before
// each push is that position. A primary past the end, such as 5 for two monitors, marks none.
std::vector<Monitor> Layout(std::initializer_list<PixelRect> rects, size_t primary) {
    std::vector<Monitor> monitors;
    for (const PixelRect& r : rects) monitors.push_back({r, monitors.size() == primary});
    return monitors;
}

// The screen rectangle comes back only when the monitor list is empty; otherwise a monitor's own
// rectangle does.
TEST(PrimaryMonitor, TheMarkedOneElseTheFirstElseTheScreen) {
    const PixelRect screen{0, 0, 3840, 1080};
    EXPECT_EQ(PrimaryMonitor(Layout({kLeft, kRight}, 1), screen), kRight);
    EXPECT_EQ(PrimaryMonitor(Layout({kLeft, kRight}, 0), screen), kLeft);
    // With nothing marked, the first monitor in the list wins, which here is kRight because it is
    // listed first.
    EXPECT_EQ(PrimaryMonitor(Layout({kRight, kLeft}, 5), screen), kRight) << "none marked: the first, as Qt takes it";
    EXPECT_EQ(PrimaryMonitor({}, screen), screen) << "no RandR";
    // The monitor marked primary has an empty rectangle, so it is passed over and the unmarked
    // kRight is returned.
    EXPECT_EQ(PrimaryMonitor({{PixelRect{}, true}, {kRight, false}}, screen), kRight) << "an empty monitor is none";
}

// The desktop's work area is intersected with the monitor; where the two do not meet at all, the
// whole monitor is returned.
TEST(MonitorWorkArea, TheDesktopsWorkAreaClippedToTheMonitor) {
    // What one work area for two monitors becomes on each.
    EXPECT_EQ(MonitorWorkArea({0, 0, 3784, 1080}, kRight), (PixelRect{1920, 0, 3784, 1080}));
    // A work area 3784 wide covers all of kLeft, so kLeft comes back unchanged, while on kRight
    // the same area keeps the 56 pixels cut at 3784.
    EXPECT_EQ(MonitorWorkArea({0, 0, 3784, 1080}, kLeft), kLeft);
    // A 26 pixel top panel across both monitors keeps its top edge when clipped to kLeft.
    EXPECT_EQ(MonitorWorkArea({0, 26, 3840, 1080}, kLeft), (PixelRect{0, 26, 1920, 1080}));
    // A work area that misses the monitor (stale, from before the monitor came).
    EXPECT_EQ(MonitorWorkArea({0, 0, 1920, 1080}, kRight), kRight);
}

// The smallest rectangle enclosing every monitor; the root passed in is returned only for an empty
// list.
TEST(MonitorsSpan, TheBoxAroundAllMonitors) {
    const PixelRect root{0, 0, 5000, 2000};
    // kLarge reaches 1440 down and kSmall ends at 4480, so the span is 0,0 to 4480,1440, though no
    // monitor covers the strip above kSmall.
    EXPECT_EQ(MonitorsSpan(Layout({kLarge, kSmall}, 0), root), (PixelRect{0, 0, 4480, 1440}));
    // Listing the lower monitor first gives the same span: the order of the monitors does not
    // matter.
    EXPECT_EQ(MonitorsSpan(Layout({kLower, kUpper}, 0), root), (PixelRect{0, 0, 1920, 2160}));
    EXPECT_EQ(MonitorsSpan({}, root), root);
}

// An edge is named only when the work area's side coincides with the bar's opposite side. A gap, a
// mismatch in size or contact at a single corner gives nullopt, as does an empty area or an empty
// bar.
TEST(EdgeBeside, OnlyAWorkAreaThatEndsWhereTheBarBeginsNamesAnEdge) {
    // A 56 pixel bar along kScreen's right edge, shared by several cases.
    const PixelRect right{968, 0, 1024, 768};
    const struct {
        const char* what;
        PixelRect bar, area;
        std::optional<StrutEdge> edge;
    } cases[] = {
        {"right", right, {0, 0, 968, 768}, StrutEdge::Right},
        {"left", {0, 0, 56, 768}, {56, 0, 1024, 768}, StrutEdge::Left},
        {"top", {0, 0, 1024, 56}, {0, 56, 1024, 768}, StrutEdge::Top},
        {"bottom", {0, 712, 1024, 768}, {0, 0, 1024, 712}, StrutEdge::Bottom},
        {"below another panel", {0, 26, 1024, 82}, {0, 82, 1024, 768}, StrutEdge::Top},
        {"the desktop before the bar", right, {0, 0, 1024, 768}, std::nullopt},
        {"saved on a smaller screen", right, {0, 0, 800, 570}, std::nullopt},
        {"saved on a larger screen", right, {0, 0, 1920, 1050}, std::nullopt},
        {"a gap between", right, {0, 0, 900, 768}, std::nullopt},
        {"touching at a corner only", right, {0, 768, 968, 900}, std::nullopt},
        {"all zeros", right, {}, std::nullopt},
        {"no bar", {}, {0, 0, 968, 768}, std::nullopt},
    };
    // SCOPED_TRACE adds the case's description to any failure, since every case goes through the
    // same EXPECT.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EdgeBeside(c.bar, c.area), c.edge);
    }
}

// One parameter of StrutForLayouts: the monitors, the bar's rectangle and edge, and the strut
// values expected.
struct StrutCase {
    const char* what;
    std::vector<Monitor> monitors;
    PixelRect bar;
    StrutEdge edge;
    StrutValues expected;
};

// gtest calls this to print a parameter, so a failing case shows its description rather than raw
// bytes.
void PrintTo(const StrutCase& c, std::ostream* os) { *os << c.what; }

class StrutForLayouts : public ::testing::TestWithParam<StrutCase> {};

// The screen is the span of the case's monitors. The empty root passed to MonitorsSpan would
// matter only for an empty list, which no case uses.
TEST_P(StrutForLayouts, ReservesFromTheScreenEdgeToTheBarAndNothingAnotherMonitorNeeds) {
    const StrutCase& c = GetParam();
    const PixelRect screen = MonitorsSpan(c.monitors, {});
    EXPECT_EQ(StrutFor(c.bar, c.edge, c.monitors, screen), c.expected);
}

using E = StrutEdge;
// Each strut counts from the screen's outer edge to the bar's far side and runs only where no
// other monitor lies beyond that edge. Worked: a bottom bar at 686..742 on a 768 screen reserves
// 768 - 686 = 82. On kLarge beside kSmall the span ends at 4480, so a right bar from 2504 reserves
// 4480 - 2504 = 1976, but only along rows 0..359, since kSmall covers rows 360..1439. A bar on an
// edge another monitor touches reserves nothing, and a bar from 1000 to 1056 on a 1024 screen
// reserves 1024 - 1000 = 24.
INSTANTIATE_TEST_SUITE_P(
    Layouts, StrutForLayouts,
    ::testing::Values(
        // One monitor.
        StrutCase{"one: top", Layout({kScreen}, 0), {0, 0, 1024, 56}, E::Top, Strut({{2, 56}, {8, 0}, {9, 1023}})},
        StrutCase{
            "one: bottom", Layout({kScreen}, 0), {0, 712, 1024, 768}, E::Bottom, Strut({{3, 56}, {10, 0}, {11, 1023}})},
        StrutCase{"one: left", Layout({kScreen}, 0), {0, 0, 56, 768}, E::Left, Strut({{0, 56}, {4, 0}, {5, 767}})},
        StrutCase{
            "one: right", Layout({kScreen}, 0), {968, 0, 1024, 768}, E::Right, Strut({{1, 56}, {6, 0}, {7, 767}})},
        // Beside another panel the bar lies inside the work area; its strut
        // still counts from the screen's edge, and runs only as far as the bar.
        StrutCase{"one: bottom, above a task bar",
                  Layout({kScreen}, 0),
                  {0, 686, 1024, 742},
                  E::Bottom,
                  Strut({{3, 82}, {10, 0}, {11, 1023}})},
        StrutCase{"one: right, below a top panel",
                  Layout({kScreen}, 0),
                  {968, 30, 1024, 768},
                  E::Right,
                  Strut({{1, 56}, {6, 30}, {7, 767}})},
        StrutCase{"one: twice as thick at a scale of 2",
                  Layout({{0, 0, 3840, 2160}}, 0),
                  {3728, 0, 3840, 2160},
                  E::Right,
                  Strut({{1, 112}, {6, 0}, {7, 2159}})},
        // Side by side, the primary on the left.
        StrutCase{"left primary: top",
                  Layout({kLeft, kRight}, 0),
                  {0, 0, 1920, 56},
                  E::Top,
                  Strut({{2, 56}, {8, 0}, {9, 1919}})},
        StrutCase{"left primary: left, an outer edge",
                  Layout({kLeft, kRight}, 0),
                  {0, 0, 56, 1080},
                  E::Left,
                  Strut({{0, 56}, {4, 0}, {5, 1079}})},
        StrutCase{
            "left primary: right, the inner edge", Layout({kLeft, kRight}, 0), {1864, 0, 1920, 1080}, E::Right, {}},
        // Side by side, the primary on the right.
        StrutCase{"right primary: right, an outer edge",
                  Layout({kLeft, kRight}, 1),
                  {3784, 0, 3840, 1080},
                  E::Right,
                  Strut({{1, 56}, {6, 0}, {7, 1079}})},
        StrutCase{"right primary: bottom",
                  Layout({kLeft, kRight}, 1),
                  {1920, 1024, 3840, 1080},
                  E::Bottom,
                  Strut({{3, 56}, {10, 1920}, {11, 3839}})},
        StrutCase{
            "right primary: left, the inner edge", Layout({kLeft, kRight}, 1), {1920, 0, 1976, 1080}, E::Left, {}},
        // Stacked.
        StrutCase{"upper primary: top",
                  Layout({kUpper, kLower}, 0),
                  {0, 0, 1920, 56},
                  E::Top,
                  Strut({{2, 56}, {8, 0}, {9, 1919}})},
        StrutCase{
            "upper primary: bottom, the inner edge", Layout({kUpper, kLower}, 0), {0, 1024, 1920, 1080}, E::Bottom, {}},
        StrutCase{"lower primary: bottom",
                  Layout({kUpper, kLower}, 1),
                  {0, 2104, 1920, 2160},
                  E::Bottom,
                  Strut({{3, 56}, {10, 0}, {11, 1919}})},
        StrutCase{"lower primary: right",
                  Layout({kUpper, kLower}, 1),
                  {1864, 1080, 1920, 2160},
                  E::Right,
                  Strut({{1, 56}, {6, 1080}, {7, 2159}})},
        // Different sizes and offsets: only the stretch the other monitor
        // does not lie across is reserved.
        StrutCase{"large primary: right, beside the smaller monitor",
                  Layout({kLarge, kSmall}, 0),
                  {2504, 0, 2560, 1440},
                  E::Right,
                  Strut({{1, 1976}, {6, 0}, {7, 359}})},
        StrutCase{"large primary: bottom",
                  Layout({kLarge, kSmall}, 0),
                  {0, 1384, 2560, 1440},
                  E::Bottom,
                  Strut({{3, 56}, {10, 0}, {11, 2559}})},
        StrutCase{"small primary: top, below no monitor",
                  Layout({kLarge, kSmall}, 1),
                  {2560, 360, 4480, 416},
                  E::Top,
                  Strut({{2, 416}, {8, 2560}, {9, 4479}})},
        StrutCase{
            "small primary: left, the inner edge", Layout({kLarge, kSmall}, 1), {2560, 360, 2616, 1440}, E::Left, {}},
        // The same picture on two outputs is one monitor, not a neighbour.
        StrutCase{"mirrored: right",
                  Layout({kScreen, kScreen}, 0),
                  {968, 0, 1024, 768},
                  E::Right,
                  Strut({{1, 56}, {6, 0}, {7, 767}})},
        // Off the screen, or no bar at all.
        StrutCase{"a bar off the screen", Layout({kScreen}, 0), {1100, 0, 1156, 768}, E::Right, {}},
        StrutCase{"a bar half off the screen",
                  Layout({kScreen}, 0),
                  {1000, 0, 1056, 768},
                  E::Right,
                  Strut({{1, 24}, {6, 0}, {7, 767}})},
        StrutCase{"no bar", Layout({kScreen}, 0), {}, E::Top, {}}));

// Each case gives the strut before and after, the current work area and the screen. The answer is
// false when the depth on that edge stays the same, when another panel's reservation already
// reaches further in than either strut, or when the new strip lies wholly outside the current work
// area.
TEST(StrutMovesWorkArea, WhenTheNewStripReachesInOrTheOldOneHeldAnEdge) {
    // A 56 pixel strip along the whole right edge of kScreen, rows 0 to 767.
    const StrutValues right = Strut({{1, 56}, {6, 0}, {7, 767}});
    // A 56 pixel strip along the whole top edge of kScreen, columns 0 to 1023.
    const StrutValues top = Strut({{2, 56}, {8, 0}, {9, 1023}});
    // withRight is kScreen less the right strip: 1024 - 56 = 968.
    const PixelRect whole = kScreen, withRight{0, 0, 968, 768};
    const struct {
        const char* what;
        StrutValues before, after;
        PixelRect workArea;
        bool moves;
    } cases[] = {
        {"set", {}, right, whole, true},
        {"cleared", right, {}, withRight, true},
        {"unchanged", right, right, withRight, false},
        {"nothing before or after", {}, {}, whole, false},
        {"moved to another edge", right, top, withRight, true},
        {"shortened, as deep as before", right, Strut({{1, 56}, {6, 0}, {7, 399}}), withRight, false},
        {"made shallower", right, Strut({{1, 40}, {6, 0}, {7, 767}}), withRight, true},
        {"inside a wider panel's strip", {}, right, {0, 0, 900, 768}, false},
        {"cleared under a wider panel", right, {}, {0, 0, 900, 768}, false},
        {"set beside a panel that holds the area", {}, Strut({{1, 56}, {6, 400}, {7, 767}}), {0, 0, 1024, 300}, false},
    };
    // Each case's description is attached to its failure, since all cases share one EXPECT.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StrutMovesWorkArea(c.before, c.after, c.workArea, kScreen), c.moves);
    }
}

// Here each frame is the area shrunk by two steps, and frame i is shifted by i steps, so the last
// ends on the area's corner: 968 - 2 * 21 = 926 wide and 768 - 42 = 726 high.
TEST(CascadeLayout, StepsDownAndRightInsideTheArea) {
    const PixelRect area{0, 0, 968, 768};
    const std::vector<PixelRect> frames = CascadeLayout(area, 3, 21);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], (PixelRect{0, 0, 926, 726}));
    EXPECT_EQ(frames[1], (PixelRect{21, 21, 947, 747}));
    EXPECT_EQ(frames[2], (PixelRect{42, 42, 968, 768}));
    // Zero windows give an empty list rather than a frame.
    EXPECT_TRUE(CascadeLayout(area, 0, 21).empty());
}

// Over a long list, the diagonal starts again at the area's top left, so no frame leaves the area
// or falls below half its width and height.
TEST(CascadeLayout, StartsOverBeforeWindowsGetSmallerThanHalfTheArea) {
    // An origin away from 0,0 checks that offsets are taken from the area's own corner.
    const PixelRect area{100, 50, 900, 650};  // 800 x 600, away from the origin
    const std::vector<PixelRect> frames = CascadeLayout(area, 40, 20);
    ASSERT_EQ(frames.size(), 40u);
    // Every frame is checked against the area's bounds and against half its size, 400 by 300.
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

TEST(TileLayout, SharesTheAreaEvenlyWithoutGapsOrOverlap) {
    const PixelRect area{0, 0, 968, 768};
    struct Case {
        bool oneAboveOther;
        int count;
        std::vector<int> sizes;
    };
    // The expected sizes match edges at i * length / count rounded down. Worked: 968 across 3
    // gives edges 0, 322, 645 and 968, hence 322, 323 and 323; 768 down 5 gives 0, 153, 307, 460,
    // 614 and 768.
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
        // edge holds where the previous frame ended, starting at the area's near side, so each
        // frame must begin exactly there, with no gap and no overlap.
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
        // After the last frame, edge must reach the far side, so together the frames cover the
        // whole length.
        EXPECT_EQ(edge, c.oneAboveOther ? area.Bottom : area.Right);
    }
    // A count of zero gives an empty list.
    EXPECT_TRUE(TileLayout(area, 0, true).empty());
}
}  // namespace
