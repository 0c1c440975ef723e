#include "kova/core/TitleBand.h"

#include <QFontMetricsF>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <algorithm>

#include "common/JapaneseFont.h"

namespace {

struct TitleLetters {
    int32_t fontSize;
    QPoint k, o, v, a;  // top-left corners in twips
};

// The word KOVA across the top of a vertical bar, or letter under letter at the
// left end of a horizontal one.
const TitleLetters* LettersFor(bool vertical, SkinSize size) {
    static const TitleLetters kVertical[2] = {
        {10, {150, 50}, {320, 50}, {420, 50}, {560, 50}},
        {10, {70, 50}, {210, 50}, {290, 50}, {410, 50}},
    };
    static const TitleLetters kHorizontal[2] = {
        {10, {100, 70}, {125, 230}, {100, 390}, {100, 550}},
        {8, {100, 20}, {140, 150}, {100, 280}, {100, 420}},
    };
    if (size != SkinSize::Large && size != SkinSize::Small) return nullptr;
    const auto i = static_cast<size_t>(size);
    return vertical ? &kVertical[i] : &kHorizontal[i];
}

// Half the title band's pen shows inside the bar.
constexpr qreal kBandDepth = 20;
// The least room between two letters, and between the word and the bar's ends, in pixels.
constexpr qreal kLeastLetterGap = 1;
constexpr qreal kWordMargin = 2;
constexpr int kLeastTitleSize = 6;  // points

// The table's places and size were set for another face; in this one, letters
// of other widths would collide or stand apart unevenly. So the word keeps the
// span the table gives it, from the first letter's ink to the last's, and its
// letters stand in it with equal room between their ink; a span too tight for
// that widens about its middle, and a word too long for the bar takes a smaller
// size. Across the band the ink is centred.
TitleWord Lay(const TitleLetters& table, bool vertical, qreal barLength, qreal tpp, const QPaintDevice* device) {
    const QString word = QStringLiteral("KOVA");
    const QPoint corners[4] = {table.k, table.o, table.v, table.a};
    // Along the word: x for a word across the band, y for letters one under the other.
    const auto from = [vertical](const QRectF& r) { return vertical ? r.left() : r.top(); };
    const auto length = [vertical](const QRectF& r) { return vertical ? r.width() : r.height(); };
    const auto along = [vertical](QPoint p) { return vertical ? p.x() : p.y(); };

    TitleWord laid;
    std::array<QRectF, 4> ink;  // each letter's ink, its baseline origin at (0, 0)
    qreal letters = 0;
    for (int size = table.fontSize; size >= kLeastTitleSize; --size) {
        laid.Font = JapaneseTitleFont(size);
        const QFontMetricsF metrics(laid.Font, device);
        letters = 0;
        for (size_t i = 0; i < 4; ++i) {
            ink[i] = metrics.tightBoundingRect(word.at(qsizetype(i)));
            letters += length(ink[i]);
        }
        if (letters + 3 * kLeastLetterGap <= barLength - 2 * kWordMargin) break;
    }
    const QFontMetricsF metrics(laid.Font, device);
    const qreal down = vertical ? 0 : metrics.ascent();  // a table corner is the letter's top
    qreal start = along(corners[0]) / tpp + down + from(ink[0]);
    const qreal end = along(corners[3]) / tpp + down + from(ink[3]) + length(ink[3]);
    qreal gap = (end - start - letters) / 3;
    if (gap < kLeastLetterGap) {
        gap = kLeastLetterGap;
        start = (start + end) / 2 - (letters + 3 * gap) / 2;
    }
    start = std::clamp(start, kWordMargin, std::max(kWordMargin, barLength - kWordMargin - letters - 3 * gap));

    const qreal middle = kBandDepth / 2;
    qreal top = ink[0].top();
    qreal bottom = ink[0].bottom();
    for (const QRectF& r : ink) {
        top = std::min(top, r.top());
        bottom = std::max(bottom, r.bottom());
    }
    qreal at = start;
    for (size_t i = 0; i < 4; ++i) {
        const qreal onward = at - from(ink[i]);
        // A word on one baseline; letters one under the other each on the band's middle line.
        laid.Origins[i] = vertical ? QPointF(onward, middle - (top + bottom) / 2)
                                   : QPointF(middle - (ink[i].left() + ink[i].width() / 2), onward);
        at += length(ink[i]) + gap;
    }
    return laid;
}

}  // namespace

std::optional<TitleWord> LayTitleWord(bool vertical, SkinSize size, qreal barLength, qreal tpp,
                                      const QPaintDevice* device) {
    const TitleLetters* table = LettersFor(vertical, size);
    if (!table) return std::nullopt;
    return Lay(*table, vertical, barLength, tpp, device);
}
