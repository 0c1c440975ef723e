#pragma once
// Gauge drawing: the bar's size-dependent metrics, the gauge picture box and
// the pie gauge painted into it.

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Platform.h"

// The bar's metrics in twips (the font size in points), set at every load of
// the bar from the skin's size class.
struct LayoutMetricsRecord {
    int32_t BarHeight = 0;
    int32_t BarWidth = 0;
    int32_t GaugeWidth = 0;
    int32_t GaugeHeight = 0;
    int32_t GaugeOffset = 0;
    int32_t GaugeFontSize = 0;
};

extern LayoutMetricsRecord LayoutMetrics;

// One gauge picture box. Drawing goes into a persistent image of the box's
// device pixels, whose coordinate system is twips. Where the platform offers
// a picture window inside the bar, a changed picture goes there alone, in one
// request, and the toolkit never paints it; elsewhere the toolkit repaints the
// box alone. Either way the pointer's events reach the box as a widget.
class GaugeBox : public QWidget {
    Q_OBJECT
public:
    explicit GaugeBox(QWidget* parent = nullptr);
    ~GaugeBox() override;

    // Client size in twips.
    int32_t ScaleWidth() const;
    int32_t ScaleHeight() const;
    int32_t TwipsPerPixel() const { return twipsPerPixel_; }

    // Background colour (0x00BBGGRR) that Clear fills with.
    int32_t BackColor() const { return backColor_; }
    void SetBackColor(int32_t colour);
    // Place and size the box in its parent, in twips.
    void MoveTwips(int32_t left, int32_t top, int32_t width, int32_t height);
    // The box inside its window, in the window's device pixels: where its
    // picture shows.
    PixelRect DeviceRect() const;

    void Clear();
    // The picture shown: the box's device pixels.
    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }

    // What DrawPieGauge put into the image. A tick that would paint the very
    // same picture leaves the box, and the X server, alone.
    struct Drawing {
        int32_t ForeColor, GraphColor, Graph, Used, BackColor, FontSize;
        QString Title;
        QSize Size;    // device pixels
        QString Text;  // what the middle shows; empty: "used%"
        bool operator==(const Drawing&) const = default;
    };
    bool Shows(const Drawing& drawing) const { return !kept_.empty() && kept_.back().drawing == drawing; }
    std::optional<Drawing> LastDrawing() const;
    // Shows drawing's picture at once: nothing to do when the box shows it
    // already. A gauge goes back and forth between a few figures, so the box
    // keeps the pictures it showed lately and shows a kept one again without
    // drawing; else paint draws into the cleared image. A cleared box keeps
    // none.
    void Show(const Drawing& drawing, const std::function<void(QImage&)>& paint);

signals:
    void rightClicked(QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    static constexpr size_t kKeptPictures = 32;
    struct Kept {
        Drawing drawing;
        QImage image;
    };

    // The image filled with the background colour, and of the box's device size.
    void ClearImage();
    // The newest picture to the display: into the picture window, or through
    // the toolkit's repaint of the box.
    void Present();
    // The picture window in the bar's native window, made on first use; null
    // where the platform has none to offer.
    PictureWindow* Picture();
    // The picture window where the box is, shown while the box is.
    void PlacePicture();

    std::vector<Kept> kept_;  // the most recently shown last
    QImage image_;
    int32_t twipsPerPixel_;
    int32_t backColor_ = 0;
    std::unique_ptr<PictureWindow> picture_;
    // What picture_ was made for: the platform and the bar's native window.
    Platform* picturePlatform_ = nullptr;
    NativeWindow pictureParent_ = 0;
};

// Clears the box and, when graph is 0, draws a disc whose used share runs
// clockwise from 12 o'clock in graphColor, the title at the top and "used%"
// in the middle in foreColor. Free share in SkinSettings.BackColor. A gauge
// whose figure is not a share of something ("1.2M", "45°C", "—") passes the
// middle's text; the pie still shows used.
void DrawPieGauge(GaugeBox* box, int32_t foreColor, int32_t graphColor, int32_t graph, const QString& title,
                  int32_t used, const QString& text = {});
// A gauge with no figure to show (a device gone, a host that does not answer)
// is drawn in this grey with this text in the middle, until it has one again.
constexpr int32_t kNoFigureColor = 0x808080;
inline QString NoFigureText() { return QStringLiteral("—"); }
// The same drawing on a plain image (cleared with SkinSettings.BackColor), whose
// pixels stand for twipsPerPixel twips each; text in the Japanese face.
void DrawPieGauge(QImage& image, int32_t twipsPerPixel, int32_t foreColor, int32_t graphColor, int32_t graph,
                  const QString& title, int32_t used, const QString& text = {});
