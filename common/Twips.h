#pragma once
// Twips: the forms and the bar are laid out in twips (1440 to the inch); Qt
// places and draws in logical pixels. A screen has a whole number of twips per
// pixel, 15 at 96 dpi, so every length converts with the same integer division.

#include <cstdint>

class QImage;
class QWidget;

// Whole twips per logical pixel at dpi: 1440 / dpi rounded to whole dots, at
// least 1; an unusable dpi counts as 96.
int32_t TwipsPerPixelAt(double dpi);
// The same for the primary screen (15 when there is none).
int32_t ScreenTwipsPerPixel();

// A length in twips as whole logical pixels of the primary screen.
int TwipsToPixels(int twips);
// Places w inside its parent at a rectangle given in twips.
void PlaceTw(QWidget* w, int left, int top, int width, int height);

// Gives image the resolution of a screen with twipsPerPixel, so point sizes
// land on the same pixels in it as on the screen.
void MatchTwipsResolution(QImage& image, int32_t twipsPerPixel);
