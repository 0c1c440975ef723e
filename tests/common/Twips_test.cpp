// Twips and pixels: the one rule every form, the bar and the gauges use.
#include "common/Twips.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <cmath>

namespace {

TEST(Twips, WholeTwipsPerPixelFromTheDpi) {
    struct Case {
        double dpi;
        int32_t tpp;
    } cases[] = {
        {96, 15},
        {95.6, 15},
        {96.4, 15},
        {120, 12},
        {144, 10},
        // The dots are rounded before the division: 144.6 dpi counts as 145.
        {144.6, 9},
        {192, 7},
        {72, 20},
        {1440, 1},
        // No usable resolution: the classic screen.
        {0, 15},
        {-5, 15},
        {NAN, 15},
        {1e9, 15},
    };
    for (const Case& c : cases) EXPECT_EQ(TwipsPerPixelAt(c.dpi), c.tpp) << c.dpi;
}

// The offscreen screen is 96 dpi: 15 twips to the pixel, remainders dropped.
TEST(Twips, FormsArePlacedInWholePixels) {
    ASSERT_EQ(ScreenTwipsPerPixel(), 15);
    EXPECT_EQ(TwipsToPixels(5190), 346);
    EXPECT_EQ(TwipsToPixels(4290), 286);
    EXPECT_EQ(TwipsToPixels(14), 0);
    QWidget parent;
    auto* w = new QWidget(&parent);
    PlaceTw(w, 120, 255, 900, 254);
    EXPECT_EQ(w->geometry(), QRect(8, 17, 60, 16));
}

// An image for twips gets the screen's resolution, so a point size covers the
// same pixels in it as on the screen.
TEST(Twips, ImageResolutionMatchesTheScreen) {
    QImage image(10, 10, QImage::Format_RGB32);
    MatchTwipsResolution(image, 15);
    EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, 96.0, 0.05);
    EXPECT_EQ(image.dotsPerMeterX(), image.dotsPerMeterY());
    MatchTwipsResolution(image, 10);
    EXPECT_NEAR(image.dotsPerMeterY() * 0.0254, 144.0, 0.05);
}

}  // namespace
