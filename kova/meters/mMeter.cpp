#include "kova/meters/mMeter.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "common/Colours.h"
#include "common/JapaneseFont.h"
#include "common/Twips.h"
#include "common/mFunction.h"
#include "common/mSkinFile.h"

LayoutMetricsRecord LayoutMetrics;

namespace {

// One filled pie of the drawing surface's circle: angles in radians counted
// counter-clockwise from 3 o'clock, running counter-clockwise from start to end;
// equal angles make the whole disc.
void FilledPie(QPainter& painter, const QRectF& circle, float start, float end) {
    constexpr double turn = 2.0 * std::numbers::pi;
    double span = static_cast<double>(end) - static_cast<double>(start);
    while (span <= 0.0) span += turn;
    while (span > turn) span -= turn;
    const double toSixteenths = 180.0 / std::numbers::pi * 16.0;
    painter.drawPie(circle, qRound(start * toSixteenths), qRound(span * toSixteenths));
}

// The pie with free share p in colour c.
void DrawPie(QPainter& painter, int32_t twipsPerPixel, int32_t scaleWidth, int32_t scaleHeight, int64_t p, int32_t c) {
    const QColor outline = ToQColor(c);
    const QColor back = ToQColor(SkinSettings.BackColor);
    const double cx = RoundHalfEven(scaleWidth / 2.0);
    const double cy = RoundHalfEven(scaleHeight / 2.0);
    const float r = static_cast<float>(scaleHeight) / 2.5f;
    const float s = 1.57f;
    float a = static_cast<float>(p) * 6.28f / 100.0f;
    if (s + a > 6.28f) a = a - 6.28f;

    const double tpp = twipsPerPixel;
    const QRectF circle((cx - r) / tpp, (cy - r) / tpp, 2.0 * r / tpp, 2.0 * r / tpp);
    painter.setPen(QPen(outline, 0));
    // Free sector: counter-clockwise from 12 o'clock over p percent.
    painter.setBrush(back);
    FilledPie(painter, circle, s, a + s);
    // The rest of the disc, the used sector.
    painter.setBrush(p == 100 ? back : outline);
    FilledPie(painter, circle, a + s, s);
}

// Prints text with its top-left corner at (x, y) twips.
void PrintAt(QPainter& painter, const QFontMetrics& metrics, int32_t twipsPerPixel, double x, double y,
             const QString& text) {
    painter.drawText(QPointF(x / twipsPerPixel, y / twipsPerPixel + metrics.ascent()), text);
}

void PaintGauge(QImage& image, int32_t twipsPerPixel, const QFont& baseFont, int32_t foreColor, int32_t graphColor,
                const QString& title, int32_t used) {
    const int32_t scaleWidth = image.width() * twipsPerPixel;
    const int32_t scaleHeight = image.height() * twipsPerPixel;
    QPainter painter(&image);
    DrawPie(painter, twipsPerPixel, scaleWidth, scaleHeight, int64_t{100} - used, graphColor);

    // The dialogs' Japanese face: the default one is too wide for "Virtual" in a small gauge.
    QFont font = JapaneseUiFont(baseFont.pointSizeF());
    font.setBold(true);
    if (LayoutMetrics.GaugeFontSize > 0) font.setPointSize(LayoutMetrics.GaugeFontSize);
    painter.setFont(font);
    painter.setPen(ToQColor(foreColor));
    const QFontMetrics metrics = painter.fontMetrics();

    const double titleWidth = metrics.horizontalAdvance(title) * twipsPerPixel;
    PrintAt(painter, metrics, twipsPerPixel, scaleWidth / 2.0 - RoundHalfEven(titleWidth / 2.0), 0.0, title);

    const QString percent = QString::number(used) + QLatin1Char('%');
    const double width = metrics.horizontalAdvance(percent) * twipsPerPixel;
    const double height = metrics.height() * twipsPerPixel;
    PrintAt(painter, metrics, twipsPerPixel, scaleWidth / 2.0 - RoundHalfEven(width / 2.0),
            scaleHeight / 2.0 - RoundHalfEven(height / 2.0), percent);
}

}  // namespace

GaugeBox::GaugeBox(QWidget* parent) : QWidget(parent), twipsPerPixel_(ScreenTwipsPerPixel()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    image_ = QImage(1, 1, QImage::Format_RGB32);
    MatchTwipsResolution(image_, twipsPerPixel_);
    Clear();
}

int32_t GaugeBox::ScaleWidth() const { return width() * twipsPerPixel_; }
int32_t GaugeBox::ScaleHeight() const { return height() * twipsPerPixel_; }

void GaugeBox::SetBackColor(int32_t colour) {
    backColor_ = colour;
    Clear();
}

void GaugeBox::MoveTwips(int32_t left, int32_t top, int32_t width, int32_t height) {
    setGeometry(left / twipsPerPixel_, top / twipsPerPixel_, width / twipsPerPixel_, height / twipsPerPixel_);
}

void GaugeBox::Clear() {
    // A hidden widget gets its resize event only when shown; follow its size here.
    if (image_.size() != size() && width() > 0 && height() > 0) {
        image_ = QImage(size(), QImage::Format_RGB32);
        MatchTwipsResolution(image_, twipsPerPixel_);
    }
    image_.fill(ToQColor(backColor_));
    drawn_.reset();
    update();
}

void GaugeBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

void GaugeBox::resizeEvent(QResizeEvent*) {
    if (image_.size() != size()) Clear();
}

void GaugeBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) emit rightClicked(event->globalPosition().toPoint());
    event->accept();
}

void DrawPieGauge(GaugeBox* box, int32_t foreColor, int32_t graphColor, int32_t graph, const QString& title,
                  int32_t used) {
    if (!box) return;
    const GaugeBox::Drawing now{foreColor, graphColor, graph, used, SkinSettings.BackColor, LayoutMetrics.GaugeFontSize,
                                title,     box->size()};
    if (box->LastDrawing() == now) return;
    box->Clear();
    if (graph == 0) PaintGauge(box->Image(), box->TwipsPerPixel(), box->font(), foreColor, graphColor, title, used);
    box->update();
    box->SetLastDrawing(now);
}

void DrawPieGauge(QImage& image, int32_t twipsPerPixel, int32_t foreColor, int32_t graphColor, int32_t graph,
                  const QString& title, int32_t used) {
    if (twipsPerPixel <= 0) twipsPerPixel = 15;
    MatchTwipsResolution(image, twipsPerPixel);
    image.fill(ToQColor(SkinSettings.BackColor));
    if (graph != 0) return;
    PaintGauge(image, twipsPerPixel, QGuiApplication::font(), foreColor, graphColor, title, used);
}
