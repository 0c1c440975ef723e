#include "kova/core/TitleBand.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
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
    // A size the skin names wrongly is the large one, as the bar's metrics are.
    const size_t i = size == SkinSize::Small ? 1 : 0;
    return vertical ? &kVertical[i] : &kHorizontal[i];
}

// Half the title band's pen shows inside the bar.
constexpr qreal kBandDepth = 20;
// The least room between two letters, and between the word and the bar's ends, in pixels.
constexpr qreal kLeastLetterGap = 1;
constexpr qreal kWordMargin = 2;
constexpr int kLeastTitleSize = 6;  // points

// The ink a letter leaves where it shows (coverage of a quarter and more), in
// device pixels of canvas, the letter drawn with its baseline origin on a whole
// device pixel at (0, 0). Drawn and looked at: the face's metrics give boxes up
// to two pixels wider than the ink.
QRect InkOf(const QFont& font, QChar letter, const QImage& canvas) {
    const qreal dpr = canvas.devicePixelRatio();
    const QRect box = QFontMetricsF(font, &canvas).boundingRect(letter).toAlignedRect().adjusted(-2, -2, 2, 2);
    QImage image((QSizeF(box.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(canvas.dotsPerMeterX());
    image.setDotsPerMeterY(canvas.dotsPerMeterY());
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(-box.topLeft()), QString(letter));
    painter.end();
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) < 64) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return QRect();
    const QPoint origin = (QPointF(-box.topLeft()) * dpr).toPoint();
    return QRect(QPoint(left, top) - origin, QPoint(right, bottom) - origin);
}

// The table's places and size were set for another face; in this one, letters
// of other widths would collide or stand apart unevenly. So the word keeps the
// span the table gives it, from the first letter's ink to the last's, and its
// letters stand in it with equal room between their ink (to a device pixel); a
// span too tight for that widens about its middle, and a word too long for the
// bar takes a smaller size. Across the band the ink is centred. Everything is
// counted in whole device pixels, so the letters show as they were measured.
TitleWord Lay(const TitleLetters& table, bool vertical, qreal barLength, qreal tpp, const QImage& canvas) {
    const QString word = QStringLiteral("KOVA");
    const QPoint corners[4] = {table.k, table.o, table.v, table.a};
    const qreal dpr = canvas.devicePixelRatio();
    const auto device = [dpr](qreal logical) { return qRound(logical * dpr); };
    // Along the word: x for a word across the band, y for letters one under the other.
    const auto from = [vertical](const QRect& r) { return vertical ? r.left() : r.top(); };
    const auto length = [vertical](const QRect& r) { return vertical ? r.width() : r.height(); };
    const auto along = [vertical](QPoint p) { return vertical ? p.x() : p.y(); };
    const int barPixels = device(barLength);
    const int margin = device(kWordMargin);
    const int least = std::max(1, device(kLeastLetterGap));

    TitleWord laid;
    std::array<QRect, 4> ink;
    int letters = 0;
    for (int size = table.fontSize; size >= kLeastTitleSize; --size) {
        laid.Font = JapaneseTitleFont(size);
        letters = 0;
        for (size_t i = 0; i < 4; ++i) {
            ink[i] = InkOf(laid.Font, word.at(qsizetype(i)), canvas);
            letters += length(ink[i]);
        }
        if (letters + 3 * least <= barPixels - 2 * margin) break;
    }
    // A table corner is the letter's top: its baseline lies an ascent lower.
    const qreal down = vertical ? 0 : QFontMetricsF(laid.Font, &canvas).ascent();
    int start = device(along(corners[0]) / tpp + down) + from(ink[0]);
    const int end = device(along(corners[3]) / tpp + down) + from(ink[3]) + length(ink[3]);
    int room = end - start - letters;
    if (room < 3 * least) {
        room = 3 * least;
        start = (start + end - letters - room) / 2;
    }
    start = std::clamp(start, margin, std::max(margin, barPixels - margin - letters - room));

    int top = ink[0].top();
    int bottom = ink[0].bottom();
    for (const QRect& r : ink) {
        top = std::min(top, r.top());
        bottom = std::max(bottom, r.bottom());
    }
    const int middle = device(kBandDepth / 2);
    int at = start;
    for (size_t i = 0; i < 4; ++i) {
        const int onward = at - from(ink[i]);
        // A word on one baseline; letters one under the other each on the band's middle line.
        const QPoint origin = vertical ? QPoint(onward, middle - (top + bottom + 1) / 2)
                                       : QPoint(middle - (ink[i].left() + ink[i].right() + 1) / 2, onward);
        laid.Origins[i] = QPointF(origin) / dpr;
        // The room left over goes to the first gaps, a pixel each.
        at += length(ink[i]) + room / 3 + (int(i) < room % 3 ? 1 : 0);
    }
    return laid;
}

}  // namespace

std::optional<TitleWord> LayTitleWord(bool vertical, SkinSize size, qreal barLength, qreal tpp, const QImage& canvas) {
    const TitleLetters* table = LettersFor(vertical, size);
    if (!table) return std::nullopt;
    return Lay(*table, vertical, barLength, tpp, canvas);
}
