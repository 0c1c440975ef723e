/*
 * Converts between twips and the primary screen's logical pixels with one whole twips-per-pixel
 * factor, and gives images the matching resolution.
 */
#include "common/Twips.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <cmath>

int32_t TwipsPerPixelAt(double dpi) {
    if (!std::isfinite(dpi) || dpi < 1.0 || dpi > 1440.0) dpi = 96.0;
    const auto dots = static_cast<int32_t>(std::lround(dpi));
    // 96 dpi gives 1440 / 96 = 15; 100 dpi gives 14, the remainder dropped; 1440 dpi gives 1.
    return 1440 / dots;
}

int32_t ScreenTwipsPerPixel() {
    // Only a GUI application has screens; a bare core application or none falls back to 96 dpi,
    // that is 15.
    const QScreen* screen =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    return TwipsPerPixelAt(screen ? screen->logicalDotsPerInch() : 96.0);
}

int TwipsToPixels(int twips) { return twips / ScreenTwipsPerPixel(); }

void PlaceTw(QWidget* w, int left, int top, int width, int height) {
    const int tpp = ScreenTwipsPerPixel();
    // Each value is divided on its own, so left and width truncate independently.
    w->setGeometry(left / tpp, top / tpp, width / tpp, height / tpp);
}

void MatchTwipsResolution(QImage& image, int32_t twipsPerPixel) {
    // At 15 twips per pixel: 1440 / 15 = 96 dpi, / 0.0254 ≈ 3779.5, rounded to 3780 dots per
    // metre.
    const int dotsPerMeter = qRound(1440.0 / twipsPerPixel / 0.0254);
    if (image.dotsPerMeterX() != dotsPerMeter) image.setDotsPerMeterX(dotsPerMeter);
    if (image.dotsPerMeterY() != dotsPerMeter) image.setDotsPerMeterY(dotsPerMeter);
}
