#include "kova/meters/mMeter.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/Twips.h"
#include "common/mSkinFile.h"
#include "tests/support/ScopedRestore.h"

namespace {

const QRgb kBack = qRgb(0, 0, 0);
const QRgb kGraph = qRgb(255, 0, 0);
const QRgb kFore = qRgb(0, 255, 0);
constexpr int32_t kGraphColour = 255;   // red
constexpr int32_t kForeColour = 65280;  // green
constexpr int kSide = 98;               // 1470 twips at 15 twips per pixel: radius 39.2 pixels

class PieGaugeTest : public ::testing::Test {
protected:
    PieGaugeTest() {
        SkinSettings.BackColor = 0;
        LayoutMetrics.GaugeFontSize = 9;
    }

    QImage Draw(int32_t used, const QString& title = QString(), int32_t graph = 0) {
        QImage image(kSide, kSide, QImage::Format_RGB32);
        image.fill(Qt::white);
        DrawPieGauge(image, 15, kForeColour, kGraphColour, graph, title, used);
        return image;
    }
    // The pixel 30 pixels from the centre at a compass-free angle: degrees
    // counter-clockwise from 3 o'clock.
    static QRgb At(const QImage& image, double degrees) {
        const double rad = degrees * std::numbers::pi / 180.0;
        return image.pixel(qRound(49 + 30 * std::cos(rad)), qRound(49 - 30 * std::sin(rad)));
    }
    static int CountRows(const QImage& image, int top, int bottom, QRgb colour) {
        int rows = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == colour) {
                    ++rows;
                    break;
                }
        return rows;
    }
    // Middle of the columns that hold colour within the rows.
    static double CentreX(const QImage& image, int top, int bottom, QRgb colour) {
        int left = image.width();
        int right = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == colour) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return (left + right) / 2.0;
    }

private:
    ScopedRestore<SkinSettingsRecord> skin_{SkinSettings};
    ScopedRestore<LayoutMetricsRecord> layout_{LayoutMetrics};
};

struct SectorCase {
    int32_t used;
    std::vector<std::pair<double, bool>> samples;  // angle, whether it lies in the used sector
};

TEST_F(PieGaugeTest, TheUsedShareRunsClockwiseFromTwelve) {
    const SectorCase cases[] = {
        {0, {{45, false}, {135, false}, {225, false}, {315, false}, {80, false}, {100, false}}},
        {100, {{45, true}, {135, true}, {225, true}, {315, true}, {80, true}, {100, true}}},
        {25, {{45, true}, {135, false}, {225, false}, {315, false}, {10, true}, {-10, false}, {95, false}}},
        // Free 80: the free angle is pulled back by a whole turn, the picture is not.
        {20, {{45, true}, {25, true}, {11, false}, {135, false}, {225, false}, {315, false}}},
        {75, {{45, true}, {315, true}, {225, true}, {135, false}, {175, false}, {185, true}, {95, false}}},
    };
    for (const SectorCase& c : cases) {
        const QImage image = Draw(c.used);
        for (const auto& [angle, used] : c.samples)
            EXPECT_EQ(At(image, angle), used ? kGraph : kBack) << "used " << c.used << " at " << angle << " degrees";
    }
}

TEST_F(PieGaugeTest, TheDiscIsOutlinedInTheGraphColour) {
    const QImage image = Draw(0);
    // Left and right ends of the middle row: 49 ± 39.2 pixels.
    bool left = false;
    bool right = false;
    for (int x = 7; x <= 12; ++x) left = left || image.pixel(x, 49) == kGraph;
    for (int x = 86; x <= 91; ++x) right = right || image.pixel(x, 49) == kGraph;
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
    EXPECT_EQ(image.pixel(2, 49), kBack) << "outside the disc";
    EXPECT_EQ(image.pixel(0, 0), kBack);
}

TEST_F(PieGaugeTest, AnotherGraphStyleLeavesTheBoxBlank) {
    const QImage image = Draw(60, QStringLiteral("CPU"), 1);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) ASSERT_EQ(image.pixel(x, y), kBack) << x << "," << y;
}

TEST_F(PieGaugeTest, TitleAtTheTopAndPercentageInTheMiddleOverThePie) {
    const QImage image = Draw(100, QStringLiteral("CPU"));
    EXPECT_GT(CountRows(image, 0, 20, kFore), 4) << "title";
    EXPECT_GT(CountRows(image, 38, 60, kFore), 4) << "percentage, drawn over the solid disc";
    EXPECT_EQ(CountRows(image, 66, kSide, kFore), 0);
    EXPECT_NEAR(CentreX(image, 0, 20, kFore), 48.5, 3.0);
    EXPECT_NEAR(CentreX(image, 38, 60, kFore), 48.5, 3.0);
}

TEST_F(PieGaugeTest, TheFontSizeComesFromTheLayout) {
    const int large = CountRows(Draw(50, QStringLiteral("Ag")), 0, 30, kFore);
    LayoutMetrics.GaugeFontSize = 7;
    const int small = CountRows(Draw(50, QStringLiteral("Ag")), 0, 30, kFore);
    EXPECT_GT(large, small);
}

TEST(GaugeBoxTest, TwipsFollowTheScreen) {
    GaugeBox box;
    EXPECT_EQ(box.TwipsPerPixel(), ScreenTwipsPerPixel());
    box.resize(49, 33);
    EXPECT_EQ(box.ScaleWidth(), 49 * box.TwipsPerPixel());
    EXPECT_EQ(box.ScaleHeight(), 33 * box.TwipsPerPixel());
    box.MoveTwips(50 * box.TwipsPerPixel(), 2 * box.TwipsPerPixel(), 735, 735);
    EXPECT_EQ(box.geometry(), QRect(50, 2, 735 / box.TwipsPerPixel(), 735 / box.TwipsPerPixel()));
}

TEST(GaugeBoxTest, DrawsTheSamePictureIntoItsImage) {
    ScopedRestore<SkinSettingsRecord> skin(SkinSettings);
    ScopedRestore<LayoutMetricsRecord> layout(LayoutMetrics);
    SkinSettings.BackColor = 0x00402010;
    LayoutMetrics.GaugeFontSize = 9;
    GaugeBox box;
    box.resize(49, 49);
    box.SetBackColor(SkinSettings.BackColor);
    DrawPieGauge(&box, kForeColour, kGraphColour, 0, QStringLiteral("Phys"), 37);
    QImage expected(49, 49, QImage::Format_RGB32);
    DrawPieGauge(expected, box.TwipsPerPixel(), kForeColour, kGraphColour, 0, QStringLiteral("Phys"), 37);
    EXPECT_EQ(box.Image().convertToFormat(QImage::Format_RGB32), expected);
    box.Clear();
    EXPECT_EQ(box.Image().pixel(24, 24), qRgb(0x10, 0x20, 0x40));
}

// A figure that is no share shows its own text in the middle, drawn as a fresh
// drawing draws it, and never as the percentage the pie stands for.
TEST(GaugeBoxTest, AGaugeShowsTheTextItIsGivenInPlaceOfThePercentage) {
    ScopedRestore<SkinSettingsRecord> skin(SkinSettings);
    ScopedRestore<LayoutMetricsRecord> layout(LayoutMetrics);
    LayoutMetrics.GaugeFontSize = 9;
    GaugeBox box;
    box.resize(49, 49);
    const auto fresh = [&](const QString& text) {
        QImage image(49, 49, QImage::Format_RGB32);
        DrawPieGauge(image, box.TwipsPerPixel(), kForeColour, kGraphColour, 0, QStringLiteral("eth0"), 12, text);
        return image;
    };
    for (const QString& text : {QStringLiteral("1.2M"), QStringLiteral("45°C"), NoFigureText(), QString()}) {
        DrawPieGauge(&box, kForeColour, kGraphColour, 0, QStringLiteral("eth0"), 12, text);
        EXPECT_EQ(box.Image().convertToFormat(QImage::Format_RGB32), fresh(text)) << text.toStdString();
    }
    EXPECT_NE(fresh(QStringLiteral("1.2M")), fresh(QString()));
    EXPECT_EQ(fresh(QString()), fresh(QStringLiteral("12%")));
}

// A box paints from what earlier drawings kept: the pie's pixels for each
// share and size, the laid-out texts. Every picture must come out as a fresh
// drawing of the same gauge would, whatever came before it.
TEST(GaugeBoxTest, KeptDrawingsPaintTheSamePixelsAsFreshOnes) {
    ScopedRestore<SkinSettingsRecord> skin(SkinSettings);
    ScopedRestore<LayoutMetricsRecord> layout(LayoutMetrics);
    struct Size {
        int side;
        int32_t fontSize;
    };
    const Size sizes[] = {{49, 9}, {33, 7}, {60, 9}};
    struct Colours {
        int32_t fore, graph, back;
    };
    const Colours colours[] = {{kForeColour, kGraphColour, 0}, {0xFFFFFF, 8421631, 0x402010}, {0, 16000000, 0xFFFFFF}};
    const QString titles[] = {QStringLiteral("Phys"),  QStringLiteral("Virtual"), QStringLiteral("CPU"),
                              QStringLiteral("/home"), QStringLiteral("仮想"),    QString()};
    for (const Size& size : sizes) {
        LayoutMetrics.GaugeFontSize = size.fontSize;
        GaugeBox box;
        box.resize(size.side, size.side);
        // The second round finds every picture kept by the first.
        for (int round = 0; round < 2; ++round) {
            for (const Colours& c : colours) {
                SkinSettings.BackColor = c.back;
                box.SetBackColor(c.back);
                for (int32_t used = -2; used <= 102; ++used) {
                    const QString& title = titles[static_cast<size_t>(used + 2) % std::size(titles)];
                    DrawPieGauge(&box, c.fore, c.graph, 0, title, used);
                    QImage fresh(size.side, size.side, QImage::Format_RGB32);
                    DrawPieGauge(fresh, box.TwipsPerPixel(), c.fore, c.graph, 0, title, used);
                    ASSERT_EQ(box.Image().convertToFormat(QImage::Format_RGB32), fresh)
                        << "side " << size.side << " round " << round << " back " << c.back << " used " << used
                        << " title " << title.toStdString();
                }
            }
        }
    }
}

// A 49-pixel box on black; the skin and the layout are put back afterwards.
class BlackBoxTest : public ::testing::Test {
protected:
    BlackBoxTest() {
        SkinSettings.BackColor = 0;
        LayoutMetrics.GaugeFontSize = 9;
        box.resize(49, 49);
        box.SetBackColor(0);
    }
    ScopedRestore<SkinSettingsRecord> skin{SkinSettings};
    ScopedRestore<LayoutMetricsRecord> layout{LayoutMetrics};
    GaugeBox box;
};

// Ticks at 100 ms mostly find the same figures; the box then keeps its picture.
// Any change of what is shown, or a cleared box, paints afresh.
TEST_F(BlackBoxTest, RepaintsOnlyWhenThePictureWouldChange) {
    const QRgb mark = qRgb(1, 2, 3);
    auto drawMarked = [&](int32_t fore, int32_t graph, const QString& title, int32_t used) {
        box.Image().setPixel(0, 0, mark);  // a corner the disc never reaches
        DrawPieGauge(&box, fore, graph, 0, title, used);
        return box.Image().pixel(0, 0) == mark;  // true: left alone
    };
    DrawPieGauge(&box, kForeColour, kGraphColour, 0, QStringLiteral("CPU"), 40);
    EXPECT_TRUE(drawMarked(kForeColour, kGraphColour, QStringLiteral("CPU"), 40));
    EXPECT_FALSE(drawMarked(kForeColour, kGraphColour, QStringLiteral("CPU"), 41));
    EXPECT_FALSE(drawMarked(kForeColour, kGraphColour, QStringLiteral("cpu"), 41));
    EXPECT_FALSE(drawMarked(kGraphColour, kGraphColour, QStringLiteral("cpu"), 41));
    EXPECT_FALSE(drawMarked(kGraphColour, kForeColour, QStringLiteral("cpu"), 41));
    SkinSettings.BackColor = 0x00FFFFFF;  // the free sector's colour
    EXPECT_FALSE(drawMarked(kGraphColour, kForeColour, QStringLiteral("cpu"), 41));

    box.Clear();
    DrawPieGauge(&box, kForeColour, kGraphColour, 0, QStringLiteral("CPU"), 100);
    box.Clear();
    DrawPieGauge(&box, kForeColour, kGraphColour, 0, QStringLiteral("CPU"), 100);
    EXPECT_EQ(box.Image().pixel(24, 40), kGraph) << "a cleared box is painted again";
}

// Going back to a figure shown lately shows the picture kept for it rather
// than a new drawing (the same image data); old figures make way for new
// ones, and a cleared box keeps nothing.
TEST_F(BlackBoxTest, AFigureShownLatelyComesBackWithoutADrawing) {
    const auto draw = [&](int32_t used) {
        DrawPieGauge(&box, kForeColour, kGraphColour, 0, QStringLiteral("CPU"), used);
        return box.Image().cacheKey();
    };
    const qint64 ten = draw(10);
    const qint64 twenty = draw(20);
    EXPECT_NE(twenty, ten);
    EXPECT_EQ(draw(10), ten);
    QImage fresh(49, 49, QImage::Format_RGB32);
    DrawPieGauge(fresh, box.TwipsPerPixel(), kForeColour, kGraphColour, 0, QStringLiteral("CPU"), 10);
    EXPECT_EQ(box.Image(), fresh);
    EXPECT_EQ(draw(20), twenty);

    for (int32_t used = 30; used <= 80; ++used) draw(used);
    EXPECT_NE(draw(10), ten) << "fifty figures later, 10 is drawn anew";
    const qint64 kept = draw(11);
    EXPECT_EQ(draw(10), draw(10));
    box.Clear();
    EXPECT_NE(draw(11), kept) << "a cleared box draws again";
}

TEST(GaugeBoxTest, ARightPressAsksForTheMenu) {
    GaugeBox box;
    box.resize(49, 49);
    box.show();
    QSignalSpy spy(&box, &GaugeBox::rightClicked);
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_EQ(spy.count(), 0);
    QTest::mousePress(&box, Qt::RightButton, {}, QPoint(5, 6));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toPoint(), box.mapToGlobal(QPoint(5, 6)));
}

}  // namespace
