#include "kova/meters/mMeter.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/Colours.h"
#include "common/JapaneseFont.h"
#include "common/Twips.h"
#include "common/mFunction.h"
#include "common/mSkinFile.h"
#include "platform/DevicePixels.h"
#include "platform/Platform.h"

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

// The pie with free share p, outlined and used in colour outline, free in back.
void DrawPie(QPainter& painter, int32_t twipsPerPixel, int32_t scaleWidth, int32_t scaleHeight, int64_t p,
             const QColor& outline, const QColor& back) {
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

// The pie of a gauge, once per size and share, as the rows of pixels it sets:
// drawn without antialiasing in opaque colours, its pixels are the same
// whatever the colours, so painting it again is filling these rows.
class PieCache {
public:
    // Paints the pie of free share p straight into image; false when the pie
    // cannot come from the cache (a share outside 0 to 100, a colour that is
    // not opaque, an image that is not 32 bits a pixel).
    bool Paint(QImage& image, QSize logical, int32_t twipsPerPixel, int64_t p, const QColor& outline,
               const QColor& back) {
        if (p < 0 || p > 100 || outline.alpha() != 255 || back.alpha() != 255) return false;
        const QImage::Format format = image.format();
        if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
            format != QImage::Format_ARGB32_Premultiplied)
            return false;
        const Key key{image.size(), logical, twipsPerPixel, image.devicePixelRatio(), image.dotsPerMeterX()};
        if (!(key == key_)) {
            key_ = key;
            for (auto& rows : pies_) rows.reset();
        }
        std::optional<Rows>& rows = pies_[static_cast<size_t>(p)];
        if (!rows) rows = Trace(image, logical, twipsPerPixel, p);
        const QRgb colours[2] = {back.rgb(), outline.rgb()};
        uchar* const bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        for (const Row& row : *rows) {
            auto* line = reinterpret_cast<QRgb*>(bits + row.y * stride);
            std::fill(line + row.left, line + row.right, colours[row.used]);
        }
        return true;
    }

private:
    struct Key {
        QSize size;
        QSize logical;
        int32_t twipsPerPixel = 0;
        qreal dpr = 0;
        int dotsPerMeter = 0;
        bool operator==(const Key&) const = default;
    };
    // Pixels left to right of one row in one colour: the used one or the free one.
    struct Row {
        int16_t y, left, right;
        uint8_t used;
    };
    using Rows = std::vector<Row>;

    // Draws the pie once on a scratch image like image, in marker colours.
    static Rows Trace(const QImage& image, QSize logical, int32_t twipsPerPixel, int64_t p) {
        constexpr QRgb untouched = 0xFF000000u, free = 0xFF0000FFu, used = 0xFFFF0000u;
        QImage scratch(image.size(), QImage::Format_RGB32);
        scratch.setDevicePixelRatio(image.devicePixelRatio());
        scratch.setDotsPerMeterX(image.dotsPerMeterX());
        scratch.setDotsPerMeterY(image.dotsPerMeterY());
        scratch.fill(untouched);
        {
            QPainter painter(&scratch);
            DrawPie(painter, twipsPerPixel, logical.width() * twipsPerPixel, logical.height() * twipsPerPixel, p,
                    QColor::fromRgb(used), QColor::fromRgb(free));
        }
        Rows rows;
        for (int y = 0; y < scratch.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
            for (int x = 0; x < scratch.width();) {
                const QRgb colour = line[x];
                int end = x + 1;
                while (end < scratch.width() && line[end] == colour) ++end;
                if (colour != untouched)
                    rows.push_back(Row{static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(end),
                                       static_cast<uint8_t>(colour == used)});
                x = end;
            }
        }
        return rows;
    }

    Key key_;
    std::array<std::optional<Rows>, 101> pies_;
};

// The gauge texts shaped once per font and text: a tick whose value changed
// draws the glyphs kept for it rather than laying the text out again.
class TextCache {
public:
    struct Text {
        QList<QGlyphRun> glyphs;  // placed with the baseline at 0
        int width = 0;            // the advance, as the font's metrics give it
    };

    // The font the texts that follow are drawn in (set on painter); another
    // font or resolution than last time starts afresh.
    void Use(const QFont& font, const QPainter& painter) {
        const int dpi = painter.device()->logicalDpiY();
        if (font == font_ && dpi == dpi_) return;
        font_ = font;
        dpi_ = dpi;
        const QFontMetrics metrics = painter.fontMetrics();
        ascent_ = metrics.ascent();
        height_ = metrics.height();
        texts_.clear();
        for (auto& percent : percents_) percent.reset();
    }
    int Ascent() const { return ascent_; }
    int Height() const { return height_; }

    const Text& Get(const QString& text, const QPainter& painter) {
        // Titles: a handful; a table grown past any sensible bar starts afresh.
        if (texts_.size() > 64) texts_.clear();
        std::unique_ptr<Text>& slot = texts_[text];
        if (!slot) slot = Lay(text, painter);
        return *slot;
    }
    // "used%"
    const Text& Percent(int32_t used, const QPainter& painter) {
        const auto text = [used] { return QString::number(used) + QLatin1Char('%'); };
        if (used < 0 || used > 100) return Get(text(), painter);
        std::unique_ptr<Text>& slot = percents_[static_cast<size_t>(used)];
        if (!slot) slot = Lay(text(), painter);
        return *slot;
    }

private:
    std::unique_ptr<Text> Lay(const QString& text, const QPainter& painter) const {
        auto laid = std::make_unique<Text>();
        QTextLayout layout(text, QFont(font_, painter.device()), painter.device());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1e6);
        // The baseline at 0: the glyphs are drawn where the painter prints a text.
        line.setPosition(QPointF(0, -line.ascent()));
        layout.endLayout();
        laid->glyphs = layout.glyphRuns();
        laid->width = painter.fontMetrics().horizontalAdvance(text);
        return laid;
    }

    QFont font_;
    int dpi_ = 0;
    int ascent_ = 0;
    int height_ = 0;
    std::unordered_map<QString, std::unique_ptr<Text>> texts_;
    std::array<std::unique_ptr<Text>, 101> percents_;
};

PieCache& Pies() {
    static PieCache cache;
    return cache;
}

TextCache& Texts() {
    static TextCache cache;
    return cache;
}

// The same text at the same place as PrintAt, from its kept glyphs.
void PrintKept(QPainter& painter, int ascent, int32_t twipsPerPixel, double x, double y, const TextCache::Text& text) {
    const QPointF at(x / twipsPerPixel, y / twipsPerPixel + ascent);
    for (const QGlyphRun& run : text.glyphs) painter.drawGlyphRun(at, run);
}

// Draws the gauge into image, whose device pixels show logical pixels of
// the box. cached: the pie and the texts come from what earlier drawings
// kept, to the same pixels as a fresh drawing.
void PaintGauge(QImage& image, QSize logical, int32_t twipsPerPixel, const QFont& baseFont, int32_t foreColor,
                int32_t graphColor, const QString& title, int32_t used, const QString& text, bool cached) {
    const int32_t scaleWidth = logical.width() * twipsPerPixel;
    const int32_t scaleHeight = logical.height() * twipsPerPixel;
    const int64_t p = int64_t{100} - used;
    const QColor outline = ToQColor(graphColor);
    const QColor back = ToQColor(SkinSettings.BackColor);
    // The kept pie is written straight into the image, before a painter holds it.
    const bool pieDone = cached && Pies().Paint(image, logical, twipsPerPixel, p, outline, back);
    QPainter painter(&image);
    if (!pieDone) DrawPie(painter, twipsPerPixel, scaleWidth, scaleHeight, p, outline, back);

    // The dialogs' Japanese face: the default one is too wide for "Virtual" in a small gauge.
    QFont font = JapaneseUiFont(baseFont.pointSizeF());
    font.setBold(true);
    if (LayoutMetrics.GaugeFontSize > 0) font.setPointSize(LayoutMetrics.GaugeFontSize);
    painter.setFont(font);
    painter.setPen(ToQColor(foreColor));
    if (cached) {
        TextCache& texts = Texts();
        texts.Use(font, painter);
        const TextCache::Text& top = texts.Get(title, painter);
        PrintKept(painter, texts.Ascent(), twipsPerPixel,
                  scaleWidth / 2.0 - RoundHalfEven(top.width * twipsPerPixel / 2.0), 0.0, top);
        const TextCache::Text& middle = text.isEmpty() ? texts.Percent(used, painter) : texts.Get(text, painter);
        const double height = texts.Height() * twipsPerPixel;
        PrintKept(painter, texts.Ascent(), twipsPerPixel,
                  scaleWidth / 2.0 - RoundHalfEven(middle.width * twipsPerPixel / 2.0),
                  scaleHeight / 2.0 - RoundHalfEven(height / 2.0), middle);
        return;
    }
    const QFontMetrics metrics = painter.fontMetrics();

    const double titleWidth = metrics.horizontalAdvance(title) * twipsPerPixel;
    PrintAt(painter, metrics, twipsPerPixel, scaleWidth / 2.0 - RoundHalfEven(titleWidth / 2.0), 0.0, title);

    const QString percent = text.isEmpty() ? QString::number(used) + QLatin1Char('%') : text;
    const double width = metrics.horizontalAdvance(percent) * twipsPerPixel;
    const double height = metrics.height() * twipsPerPixel;
    PrintAt(painter, metrics, twipsPerPixel, scaleWidth / 2.0 - RoundHalfEven(width / 2.0),
            scaleHeight / 2.0 - RoundHalfEven(height / 2.0), percent);
}

QSize SizeOf(const PixelRect& r) { return QSize(r.Right - r.Left, r.Bottom - r.Top); }

}  // namespace

GaugeBox::GaugeBox(QWidget* parent) : QWidget(parent), twipsPerPixel_(ScreenTwipsPerPixel()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    image_ = QImage(1, 1, QImage::Format_RGB32);
    MatchTwipsResolution(image_, twipsPerPixel_);
    Clear();
}

GaugeBox::~GaugeBox() = default;

int32_t GaugeBox::ScaleWidth() const { return width() * twipsPerPixel_; }
int32_t GaugeBox::ScaleHeight() const { return height() * twipsPerPixel_; }

void GaugeBox::SetBackColor(int32_t colour) {
    backColor_ = colour;
    Clear();
}

void GaugeBox::MoveTwips(int32_t left, int32_t top, int32_t width, int32_t height) {
    setGeometry(left / twipsPerPixel_, top / twipsPerPixel_, width / twipsPerPixel_, height / twipsPerPixel_);
}

PixelRect GaugeBox::DeviceRect() const {
    return ToDevice(QRect(mapTo(window(), QPoint(0, 0)), size()), PixelScale{devicePixelRatioF(), QPoint(0, 0)});
}

void GaugeBox::Clear() {
    ClearImage();
    kept_.clear();
    Present();
}

std::optional<GaugeBox::Drawing> GaugeBox::LastDrawing() const {
    if (kept_.empty()) return std::nullopt;
    return kept_.back().drawing;
}

void GaugeBox::Show(const Drawing& drawing, const std::function<void(QImage&)>& paint) {
    if (Shows(drawing)) return;
    const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.drawing == drawing; });
    if (found != kept_.end() && found->image.size() == drawing.Size &&
        found->image.devicePixelRatio() == devicePixelRatioF()) {
        std::rotate(found, found + 1, kept_.end());
        image_ = kept_.back().image;
    } else {
        ClearImage();
        paint(image_);
        if (kept_.size() >= kKeptPictures) kept_.erase(kept_.begin());
        kept_.push_back(Kept{drawing, image_});
    }
    Present();
}

void GaugeBox::ClearImage() {
    // A hidden widget gets its resize event only when shown; follow its size
    // here. A picture kept to be shown again stays as it is: the new drawing
    // gets an image of its own.
    const QSize device = SizeOf(DeviceRect());
    const qreal ratio = devicePixelRatioF();
    if ((image_.size() != device || image_.devicePixelRatio() != ratio || !image_.isDetached()) && !device.isEmpty()) {
        image_ = QImage(device, QImage::Format_RGB32);
        image_.setDevicePixelRatio(ratio);
        MatchTwipsResolution(image_, twipsPerPixel_);
    }
    image_.fill(ToQColor(backColor_));
}

void GaugeBox::Present() {
    if (PictureWindow* picture = Picture()) {
        // A hidden bar shows nothing; its picture goes when it shows again.
        if (isVisible()) picture->Show(image_);
        return;
    }
    update();
}

PictureWindow* GaugeBox::Picture() {
    Platform* platform = CurrentPlatformOrNull();
    // The bar's native window, once it has one: asking for its id would make it.
    const NativeWindow parent = window()->internalWinId();
    if (platform != picturePlatform_ || parent != pictureParent_) {
        picture_.reset();
        picturePlatform_ = platform;
        pictureParent_ = parent;
        if (platform && parent != 0) picture_ = platform->CreatePictureWindow(parent);
        if (picture_) {
            PlacePicture();
            if (isVisible()) picture_->Show(image_);
        }
    }
    return picture_.get();
}

void GaugeBox::PlacePicture() {
    if (!picture_) return;
    picture_->SetGeometry(DeviceRect());
    picture_->SetVisible(!isHidden());
}

void GaugeBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), image_);
}

void GaugeBox::moveEvent(QMoveEvent*) { PlacePicture(); }

void GaugeBox::resizeEvent(QResizeEvent*) {
    PlacePicture();
    if (image_.size() != SizeOf(DeviceRect())) Clear();
}

void GaugeBox::showEvent(QShowEvent*) {
    // Also when the bar shows again: what it missed while hidden.
    PlacePicture();
    if (picture_) picture_->Show(image_);
}

void GaugeBox::hideEvent(QHideEvent*) { PlacePicture(); }

void GaugeBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) emit rightClicked(event->globalPosition().toPoint());
    event->accept();
}

void DrawPieGauge(GaugeBox* box, int32_t foreColor, int32_t graphColor, int32_t graph, const QString& title,
                  int32_t used, const QString& text) {
    if (!box) return;
    const GaugeBox::Drawing now{foreColor,
                                graphColor,
                                graph,
                                used,
                                SkinSettings.BackColor,
                                LayoutMetrics.GaugeFontSize,
                                title,
                                SizeOf(box->DeviceRect()),
                                text};
    if (box->Shows(now)) return;  // every quiet tick: nothing more to build
    box->Show(now, [&](QImage& image) {
        if (graph == 0)
            PaintGauge(image, box->size(), box->TwipsPerPixel(), box->font(), foreColor, graphColor, title, used, text,
                       true);
    });
}

void DrawPieGauge(QImage& image, int32_t twipsPerPixel, int32_t foreColor, int32_t graphColor, int32_t graph,
                  const QString& title, int32_t used, const QString& text) {
    if (twipsPerPixel <= 0) twipsPerPixel = 15;
    MatchTwipsResolution(image, twipsPerPixel);
    image.fill(ToQColor(SkinSettings.BackColor));
    if (graph != 0) return;
    PaintGauge(image, image.deviceIndependentSize().toSize(), twipsPerPixel, QGuiApplication::font(), foreColor,
               graphColor, title, used, text, false);
}
