// The one conversion between device pixels (the X server's) and logical
// pixels (Qt's), at whole and fractional scales and on a screen away from the
// origin.
#include "platform/DevicePixels.h"

#include <gtest/gtest.h>

#include <ostream>

// gtest finds PrintTo by argument-dependent lookup, so a failed comparison prints the four edges
// rather than raw bytes.
inline void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << "{" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << "}";
}
// A QRect prints as corner and size, the form the tables below build it from.
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace {

// A PixelScale is a ratio and the device position of the screen's corner; the empty point is (0,
// 0).
const PixelScale kOne{1.0, {}};
const PixelScale kTwo{2.0, {}};
const PixelScale kOneAndAHalf{1.5, {}};
// A second monitor at device x 1920, scaled by 2: logically it starts at 1920 too.
const PixelScale kTwoBeside{2.0, {1920, 0}};

TEST(DevicePixels, ToDeviceScalesEveryLengthFromTheScreensCorner) {
    // On the second monitor, logical x 2824 lies 904 past the corner at 1920; doubled, that is
    // 1808, so the device left edge is 3728.
    const struct {
        const char* what;
        PixelScale scale;
        QRect logical;
        PixelRect device;
    } cases[] = {
        {"scale 1", kOne, QRect(968, 0, 56, 768), {968, 0, 1024, 768}},
        {"scale 2", kTwo, QRect(968, 0, 56, 768), {1936, 0, 2048, 1536}},
        {"scale 2, second monitor", kTwoBeside, QRect(2824, 0, 56, 540), {3728, 0, 3840, 1080}},
        // The corner and the size round each to the nearest pixel, as the toolkit does.
        {"scale 1.5", kOneAndAHalf, QRect(1, 1, 1, 3), {2, 2, 4, 7}},
        {"scale 1.5, a bar", kOneAndAHalf, QRect(968, 0, 56, 768), {1452, 0, 1536, 1152}},
    };
    // At 1.5, the corner 1.5 rounds to 2, and the sizes 1.5 and 4.5 round to 2 and 5. So right and
    // bottom are 4 and 7, not the 3 and 6 that scaling each edge alone would give.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ToDevice(c.logical, c.scale), c.device);
    }
    // The single-length form rounds to nearest too: 41 times 1.5 is 61.5, which gives 62.
    EXPECT_EQ(ToDevice(56, 2.0), 112);
    EXPECT_EQ(ToDevice(41, 1.5), 62);
}

TEST(DevicePixels, LogicalInsideRoundsEveryEdgeInwards) {
    const struct {
        const char* what;
        PixelScale scale;
        PixelRect device;
        QRect logical;
    } cases[] = {
        {"scale 1", kOne, {0, 26, 1024, 768}, QRect(0, 26, 1024, 742)},
        {"scale 2", kTwo, {0, 0, 3840, 2160}, QRect(0, 0, 1920, 1080)},
        {"scale 2, a panel of 25 device pixels", kTwo, {0, 0, 2048, 1511}, QRect(0, 0, 1024, 755)},
        {"scale 2, an odd left edge", kTwo, {1, 0, 2048, 1536}, QRect(1, 0, 1023, 768)},
        {"scale 2, second monitor", kTwoBeside, {1920, 0, 3840, 1080}, QRect(1920, 0, 960, 540)},
        {"scale 1.5", kOneAndAHalf, {0, 0, 1366, 768}, QRect(0, 0, 910, 512)},
        {"upside down", kOne, {10, 10, 0, 0}, QRect(10, 10, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Left and top round up and right and bottom round down, so the result covers no device
        // pixel outside the area. At scale 2, an odd left edge of 1 becomes logical 1, and a
        // bottom of 1511 becomes 755. An area whose right and bottom lie before its corner gives
        // an empty rectangle, not a negative size.
        EXPECT_EQ(LogicalInside(c.device, c.scale), c.logical);
    }
}

TEST(DevicePixels, WhatLiesInsideMapsBackInsideAtAnyScale) {
    const PixelRect areas[] = {{0, 0, 1366, 768}, {0, 26, 1920, 1054}, {1920, 0, 3840, 1080}, {7, 3, 1021, 763}};
    for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
        for (const PixelRect& area : areas) {
            for (const QPoint origin : {QPoint(0, 0), QPoint(1920, 0)}) {
                SCOPED_TRACE(testing::Message() << "ratio " << ratio << " origin " << origin.x());
                const PixelScale scale{ratio, origin};
                // Round trip: the device area is taken inwards to logical pixels, then scaled back
                // out.
                const QRect logical = LogicalInside(area, scale);
                const PixelRect back = ToDevice(logical, scale);
                EXPECT_GE(back.Left, area.Left);
                EXPECT_GE(back.Top, area.Top);
                EXPECT_LE(back.Right, area.Right);
                EXPECT_LE(back.Bottom, area.Bottom);
                // And no more than a logical pixel is given up on any edge.
                EXPECT_LT(back.Left - area.Left, ratio + 1);
                EXPECT_LT(area.Right - back.Right, 2 * ratio + 1);
            }
        }
    }
}

TEST(DevicePixels, ToLogicalIsWhereTheToolkitFindsAWindowThatLiesAtDevicePixels) {
    const struct {
        const char* what;
        PixelScale scale;
        PixelRect device;
        QRect logical;
    } cases[] = {
        {"scale 1", kOne, {968, 0, 1024, 768}, QRect(968, 0, 56, 768)},
        {"scale 2, second monitor", kTwoBeside, {3728, 0, 3840, 1080}, QRect(2824, 0, 56, 540)},
        // Corner and size each to the nearest logical pixel.
        {"scale 1.5, right", kOneAndAHalf, {2476, 0, 2560, 1440}, QRect(1651, 0, 56, 960)},
        {"scale 1.5, top", kOneAndAHalf, {0, 0, 2560, 84}, QRect(0, 0, 1707, 56)},
        {"upside down", kOne, {10, 10, 0, 0}, QRect(10, 10, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // At 1.5, device left 2476 is 1650.67 logical and rounds to 1651, and the 84-pixel width
        // is exactly 56. A 2560-pixel width gives 1706.67 and rounds up to 1707, where
        // LogicalInside would keep 1706.
        EXPECT_EQ(ToLogical(c.device, c.scale), c.logical);
    }
}

TEST(DevicePixels, ABarAlongAnEdgeIsFlushWithItAndSpansIt) {
    const PixelRect area{0, 26, 2560, 1440};  // below a panel
    const struct {
        ScreenEdge edge;
        PixelRect bar;
    } cases[] = {
        {ScreenEdge::Top, {0, 26, 2560, 110}},
        {ScreenEdge::Bottom, {0, 1356, 2560, 1440}},
        {ScreenEdge::Left, {0, 26, 84, 1440}},
        {ScreenEdge::Right, {2476, 26, 2560, 1440}},
    };
    // The thickness 84 is taken from the named side of the area, and the bar spans the area's full
    // length. The top bar starts at the area's top, 26, and ends at 110, so it sits below the
    // panel.
    for (const auto& c : cases) EXPECT_EQ(AlongEdge(area, c.edge, 84), c.bar) << static_cast<int>(c.edge);
}

TEST(DevicePixels, NoScreenIsScaleOneAtTheOrigin) {
    // A null screen gives ratio 1 at the origin, so conversions leave coordinates unchanged.
    const PixelScale s = ScaleOf(nullptr);
    EXPECT_EQ(s.Ratio, 1.0);
    EXPECT_EQ(s.Origin, QPoint(0, 0));
}

}  // namespace
