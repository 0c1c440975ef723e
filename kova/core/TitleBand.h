#pragma once
// The word KOVA on the bar's title band: across the top of a vertical bar, or
// letter under letter at the left end of a horizontal one, in one bold face in
// every locale, its letters evenly apart.

#include <QFont>
#include <QPointF>
#include <array>
#include <optional>

#include "common/mSkinFile.h"

class QImage;

struct TitleWord {
    QFont Font;
    std::array<QPointF, 4> Origins;  // where K, O, V and A are drawn: each one's baseline origin, in pixels
};

// The letters for a bar of the given size along its edge (vertical: the bar
// stands at the left or right), barLength pixels long where the letters run
// (its width for a vertical bar, its height for a horizontal one), at tpp
// twips per pixel, measured on canvas (the image they are drawn into). Nothing
// for a size with no letters.
std::optional<TitleWord> LayTitleWord(bool vertical, SkinSize size, qreal barLength, qreal tpp, const QImage& canvas);
