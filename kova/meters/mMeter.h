#pragma once
// Gauge drawing: the bar's size-dependent metrics, the gauge picture box and
// the pie gauge painted into it.

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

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

// One gauge picture box. Drawing goes into a persistent image whose coordinate
// system is twips; a paint only blits the image.
class GaugeBox : public QWidget {
    Q_OBJECT
public:
    explicit GaugeBox(QWidget* parent = nullptr);

    // Client size in twips.
    int32_t ScaleWidth() const;
    int32_t ScaleHeight() const;
    int32_t TwipsPerPixel() const { return twipsPerPixel_; }

    // Background colour (0x00BBGGRR) that Clear fills with.
    int32_t BackColor() const { return backColor_; }
    void SetBackColor(int32_t colour);
    // Place and size the box in its parent, in twips.
    void MoveTwips(int32_t left, int32_t top, int32_t width, int32_t height);

    void Clear();
    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }

    // What DrawPieGauge put into the image. A tick that would paint the very
    // same picture leaves the box, and the X server, alone.
    struct Drawing {
        int32_t ForeColor, GraphColor, Graph, Used, BackColor, FontSize;
        QString Title;
        QSize Size;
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
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    static constexpr size_t kKeptPictures = 32;
    struct Kept {
        Drawing drawing;
        QImage image;
    };

    // The image filled with the background colour, and of the box's size.
    void ClearImage();
    // Where the display takes the box's pixels as they are, they go straight
    // on the window in one request, and the window's backing store catches up
    // when the window is next exposed; else through the backing store, or the
    // toolkit's own repaint.
    void Present();
    // Copies the image into the window's backing store; false when the store
    // is not an image of the window's size.
    bool CopyToStore();

    std::vector<Kept> kept_;  // the most recently shown last
    // The window shows a newer picture than its backing store holds; its
    // exposes are watched to copy it in before the store is shown.
    bool storeBehind_ = false;
    QPointer<QWindow> watched_;
    QImage image_;
    int32_t twipsPerPixel_;
    int32_t backColor_ = 0;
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
