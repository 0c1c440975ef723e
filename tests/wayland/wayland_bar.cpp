// wayland_bar: a bar of KOVA's thickness docked through the layer shell, with
// a few gauges that change on every tick, for the Wayland tests. It reports
// what happens to it on standard output, one line an event:
//   configured <output> <w>x<h> scale <s> device <w>x<h>
//   tick <n> frames <committed>
//   enter <x> <y>, motion <x> <y> ctrl <0|1>, leave,
//   button <left|right|middle> <press|release> <x> <y> ctrl <0|1>
//   closed, undocked
//   menu at <x> <y> <w>x<h> (the popup placed, relative to the bar), menu chose <item>, menu dismissed
// SIGTERM or SIGINT undocks and ends it with status 0; a compositor that goes
// away ends it with one line on standard error and status 1.

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/wayland/LayerBar.h"
#include "platform/wayland/LayerPopup.h"
#include "platform/wayland/WaylandDisplay.h"
#include "platform/wayland/WaylandSeat.h"

namespace {

// A bar and its gauges in twips at 15 twips a pixel: 850 across, gauges of 735
// from 400 along (after the title band) and 50 in.
constexpr int kTwipsPerPixel = 15;
// At 15 twips a pixel the bar is 850 / 15 = 56 pixels thick once integer division drops the
// remainder; main uses this for the docked thickness.
constexpr int kBarTwips = 850;
// A gauge is 735 / 15 = 49 logical pixels square, so 98 device pixels at scale 2.
constexpr int kGaugeTwips = 735;
// Gauge i starts (400 + 735 * i) / 15 pixels along the bar, for example about 26.7 for gauge 0 and
// 75.7 for gauge 1; the title band before it is (400 - 50) / 15, about 23.3 pixels.
constexpr int kFirstGaugeTwips = 400;
constexpr int kGaugeInsetTwips = 50;
constexpr QRgb kBackground = 0xff203050;
constexpr QRgb kFrame = 0xffe0e0e0;
constexpr QRgb kTitle = 0xff8090c0;
// Gauge i draws its used share in kUsed[i % 3].
constexpr QRgb kUsed[] = {0xffff4040, 0xff40ff40, 0xffffd040};
constexpr QRgb kFree = 0xff101820;

// A self-pipe: the signal handler writes to the write end and the QSocketNotifier in main watches
// the read end, so the undocking runs in the event loop and not in the handler. Both ends stay -1
// until pipe2 succeeds.
int g_signalPipe[2] = {-1, -1};

// Only write() is called here, which may be called from a signal handler. The pipe is
// non-blocking, so if the pipe is full the byte is dropped and the handler does not block; one
// unread byte is already enough to wake the notifier.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_signalPipe[1], &byte, 1);
}

// Each line is flushed at once, so a reader on a pipe sees every event as it happens and not when
// the buffer fills.
void Say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Any button other than left and right, including extra buttons, is reported as "middle".
const char* ButtonName(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return "left";
        case Qt::RightButton:
            return "right";
        default:
            return "middle";
    }
}

// An unknown name returns Right with *ok false, and "right" returns Right with *ok true, so the
// caller has to check ok to tell them apart.
BarEdge EdgeOf(const QString& name, bool* ok) {
    *ok = true;
    if (name == QLatin1String("top")) return BarEdge::Top;
    if (name == QLatin1String("bottom")) return BarEdge::Bottom;
    if (name == QLatin1String("left")) return BarEdge::Left;
    *ok = name == QLatin1String("right");
    return BarEdge::Right;
}

// A right click opens a Qt menu drawn into the bar's popup; the popup's
// pointer events are handed to the menu, which is never shown by Qt itself.
class DemoMenu : public QObject {
public:
    // The popup is made for this bar, so the bar passed in has to outlive the menu. Qt never maps
    // the QMenu; it only lays out and paints it, and the popup shows the painted image.
    DemoMenu(WaylandDisplay& display, LayerBar& bar) : bar_(bar), popup_(display, bar) {
        menu_.setAttribute(Qt::WA_DontShowOnScreen);
        for (const char* item : {"設定(&O)", "ベスタモ(&S)", "終了(&X)"}) menu_.addAction(QString::fromUtf8(item));
        connect(&menu_, &QMenu::triggered, this, [this](QAction* action) {
            Say(QStringLiteral("menu chose %1").arg(action->text()));
            Close();
        });
        // Once the compositor has placed the popup it has somewhere to draw, so the first image is
        // rendered here.
        connect(&popup_, &LayerPopup::placed, this, [this](QRect at) {
            Say(QStringLiteral("menu at %1 %2 %3x%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height()));
            Render();
        });
        connect(&popup_, &LayerPopup::dismissed, this, [this] {
            Say(QStringLiteral("menu dismissed"));
            menu_.hide();
        });
        connect(&popup_, &LayerPopup::pointerMoved, this,
                [this](QPointF p) { Forward(QEvent::MouseMove, Qt::NoButton, p); });
        connect(&popup_, &LayerPopup::pointerButton, this, [this](Qt::MouseButton b, bool pressed, QPointF p) {
            Forward(pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, b, p);
        });
    }

    // The menu is polished and resized before popup_.Open is given its size, so the popup is asked
    // for the size the style really needs.
    void Open(QPointF at) {
        menu_.ensurePolished();
        menu_.adjustSize();
        menu_.move(0, 0);
        menu_.show();
        popup_.Open(at.toPoint(), menu_.size());
    }

private:
    void Close() {
        menu_.hide();
        popup_.Close();
    }

    // Only a press reports its button as held; moves and releases report no held buttons. pos is
    // passed as both the local and the global position, which agree only while the menu sits at
    // 0,0, where Open puts it.
    void Forward(QEvent::Type type, Qt::MouseButton button, QPointF pos) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent event(type, pos, pos, button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&menu_, &event);
        // The image is drawn again after each event so that hover highlights show, but not once
        // the event has closed the popup, for example after a choice.
        if (popup_.IsOpen()) Render();
    }

    // The image has device pixels and a matching device pixel ratio, so the menu paints in logical
    // units. A 100x80 menu at scale 2 gives a 200x160 image. It is filled white first because the
    // pixels of a new Format_RGB32 image are undefined.
    void Render() {
        const qreal scale = bar_.Scale();
        QImage image(menu_.size() * scale, QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::white);
        menu_.render(&image);
        popup_.Show(image);
    }

    LayerBar& bar_;
    LayerPopup popup_;
    QMenu menu_;
};

class DemoBar : public QObject {
public:
    // Every signal is connected before Dock so that no configure or pointer event is missed,
    // however soon it arrives.
    DemoBar(WaylandDisplay& display, const LayerBarPlace& place, int gauges, bool menu, bool hoverKeyboard)
        : bar_(display), place_(place), values_(static_cast<size_t>(gauges)) {
        if (menu) {
            menu_ = std::make_unique<DemoMenu>(display, bar_);
            connect(&bar_, &LayerBar::pointerButton, this, [this](Qt::MouseButton button, bool pressed, QPointF p) {
                if (button == Qt::RightButton && pressed) menu_->Open(p);
            });
        }
        connect(&bar_, &LayerBar::configured, this, &DemoBar::Repaint);
        connect(&bar_, &LayerBar::closed, this, [] { Say(QStringLiteral("closed")); });
        connect(&bar_, &LayerBar::pointerEntered, this,
                [](QPointF p) { Say(QStringLiteral("enter %1 %2").arg(p.x()).arg(p.y())); });
        connect(&bar_, &LayerBar::pointerMoved, this, [&display](QPointF p) {
            // Seat() can be null, and ctrl is then reported as 0.
            const bool ctrl = display.Seat() && display.Seat()->Modifiers().testFlag(Qt::ControlModifier);
            Say(QStringLiteral("motion %1 %2 ctrl %3").arg(p.x()).arg(p.y()).arg(ctrl ? 1 : 0));
        });
        connect(&bar_, &LayerBar::pointerLeft, this, [] { Say(QStringLiteral("leave")); });
        if (hoverKeyboard) {
            // The keyboard, and with it the modifiers, only while the pointer is on the bar.
            connect(&bar_, &LayerBar::pointerEntered, this, [this] { bar_.SetKeyboard(BarKeyboard::Always); });
            connect(&bar_, &LayerBar::pointerLeft, this, [this] { bar_.SetKeyboard(BarKeyboard::Never); });
        }
        connect(&bar_, &LayerBar::pointerButton, this, [&display](Qt::MouseButton button, bool pressed, QPointF p) {
            const bool ctrl = display.Seat() && display.Seat()->Modifiers().testFlag(Qt::ControlModifier);
            Say(QStringLiteral("button %1 %2 %3 %4 ctrl %5")
                    .arg(QLatin1String(ButtonName(button)), QLatin1String(pressed ? "press" : "release"))
                    .arg(p.x())
                    .arg(p.y())
                    .arg(ctrl ? 1 : 0));
        });
        bar_.Dock(place_);
    }

    void Undock() { bar_.Undock(); }

    // Each value is (ticks * 7 + i * 23) % 101, in the range 0..100. At tick 3, gauge 2 gets (21 +
    // 46) % 101 = 67. Before the first configure only the values change; Repaint draws them once
    // the bar is configured.
    void Tick() {
        ++ticks_;
        for (size_t i = 0; i < values_.size(); ++i) values_[i] = static_cast<int>((ticks_ * 7 + i * 23) % 101);
        if (bar_.Configured()) {
            for (size_t i = 0; i < values_.size(); ++i) PutGauge(i);
        }
        Say(QStringLiteral("tick %1 frames %2").arg(ticks_).arg(bar_.FramesCommitted()));
    }

private:
    // A top or bottom bar runs along x, so its title band and gauges are laid out horizontally; a
    // side bar lays them out down y.
    bool Across() const { return place_.Edge == BarEdge::Top || place_.Edge == BarEdge::Bottom; }

    // The skin, then every gauge: the buffers are new.
    void Repaint() {
        // Every configure brings new buffers, so the whole skin is drawn again and then each gauge
        // on top of it.
        const qreal scale = bar_.Scale();
        Say(QStringLiteral("configured %1 %2x%3 scale %4 device %5x%6")
                .arg(bar_.OutputName())
                .arg(bar_.LogicalSize().width())
                .arg(bar_.LogicalSize().height())
                .arg(scale)
                .arg(bar_.DeviceSize().width())
                .arg(bar_.DeviceSize().height()));
        // The skin is sized in device pixels with the device pixel ratio set, so the painter works
        // in logical units, and size is the device size divided by scale.
        QImage skin(bar_.DeviceSize(), QImage::Format_RGB32);
        skin.setDevicePixelRatio(scale);
        skin.fill(kBackground);
        QPainter painter(&skin);
        const QSizeF size = QSizeF(bar_.DeviceSize()) / scale;
        // The 4-pixel pen is centred on the rectangle's edge, so only the inner 2 pixels of the
        // frame fall inside the image.
        painter.setPen(QPen(QColor(kFrame), 4));
        painter.drawRect(QRectF(QPointF(0, 0), size));
        // The title band at the start of the bar.
        const qreal band = qreal(kFirstGaugeTwips - kGaugeInsetTwips) / kTwipsPerPixel;
        painter.fillRect(Across() ? QRectF(0, 0, band, size.height()) : QRectF(0, 0, size.width(), band),
                         QColor(kTitle));
        painter.end();
        // Put takes a target in device pixels, which is why PutGauge multiplies its logical
        // position by the scale.
        bar_.Put(skin, skin.rect(), QPoint(0, 0));
        for (size_t i = 0; i < values_.size(); ++i) PutGauge(i);
    }

    // For a top bar at scale 2, gauge 1 sits at logical (75.67, 3.33), so its target is (151, 7)
    // after rounding, and its image is int(49 * 2) = 98 device pixels square with no pixel ratio
    // set. The disc is inset by 2 pixels.
    void PutGauge(size_t i) {
        const qreal scale = bar_.Scale();
        const qreal side = qreal(kGaugeTwips) / kTwipsPerPixel;
        const qreal along = (kFirstGaugeTwips + qreal(i) * kGaugeTwips) / kTwipsPerPixel;
        const qreal in = qreal(kGaugeInsetTwips) / kTwipsPerPixel;
        const QPointF at = Across() ? QPointF(along, in) : QPointF(in, along);
        const QPoint target = (at * scale).toPoint();
        const int pixels = static_cast<int>(side * scale);
        QImage gauge(pixels, pixels, QImage::Format_RGB32);
        gauge.fill(kBackground);
        QPainter painter(&gauge);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF disc(2, 2, pixels - 4, pixels - 4);
        painter.setBrush(QColor(kFree));
        painter.drawEllipse(disc);
        painter.setBrush(QColor(kUsed[i % 3]));
        // Pie angles are in sixteenths of a degree. The start of 90 * 16 is twelve o'clock, and a
        // negative span runs clockwise. A value of 67 gives -67 * 360 * 16 / 100 = -3859.
        painter.drawPie(disc, 90 * 16, -values_[i] * 360 * 16 / 100);
        painter.end();
        bar_.Put(gauge, gauge.rect(), target);
    }

    // bar_ is declared before menu_, so the DemoMenu, which holds a reference to bar_ and a popup
    // made on it, is destroyed first.
    LayerBar bar_;
    std::unique_ptr<DemoMenu> menu_;
    LayerBarPlace place_;
    std::vector<int> values_;
    int ticks_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // Qt draws the images only; the bar has a connection of its own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("edge"), QStringLiteral("top, bottom, left or right"), QStringLiteral("edge"),
                      QStringLiteral("right")});
    parser.addOption({QStringLiteral("output"), QStringLiteral("the output's name"), QStringLiteral("name")});
    parser.addOption(
        {QStringLiteral("gauges"), QStringLiteral("how many gauges"), QStringLiteral("n"), QStringLiteral("3")});
    parser.addOption({QStringLiteral("interval"), QStringLiteral("milliseconds between ticks"), QStringLiteral("ms"),
                      QStringLiteral("200")});
    parser.addOption({QStringLiteral("no-reserve"), QStringLiteral("leave the work area alone")});
    parser.addOption({QStringLiteral("menu"), QStringLiteral("a right click opens a menu")});
    parser.addOption({QStringLiteral("keyboard"), QStringLiteral("never, on-click, always or hover"),
                      QStringLiteral("when"), QStringLiteral("never")});
    // process() exits the program for --help and for unknown options.
    parser.process(app);

    bool edgeOk = false;
    LayerBarPlace place;
    place.Edge = EdgeOf(parser.value(QStringLiteral("edge")), &edgeOk);
    place.Output = parser.value(QStringLiteral("output"));
    place.Thickness = kBarTwips / kTwipsPerPixel;
    place.Reserve = !parser.isSet(QStringLiteral("no-reserve"));
    const QString keyboard = parser.value(QStringLiteral("keyboard"));
    // Any other value, including "hover", starts with Never; with "hover", DemoBar switches the
    // keyboard as the pointer comes and goes.
    place.Keyboard = keyboard == QLatin1String("always")     ? BarKeyboard::Always
                     : keyboard == QLatin1String("on-click") ? BarKeyboard::OnClick
                                                             : BarKeyboard::Never;
    // A bad edge exits with status 2, which keeps a usage error apart from the status 1 of a
    // failed connection.
    if (!edgeOk) {
        std::fprintf(stderr, "wayland_bar: no such edge: %s\n", qPrintable(parser.value(QStringLiteral("edge"))));
        return 2;
    }

    // The pipe exists before the handlers are installed, so a signal never writes to -1. On
    // failure the program ends with status 1.
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
    QSocketNotifier stopSignal(g_signalPipe[0], QSocketNotifier::Read);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    WaylandDisplay display;
    if (!display.Connect()) {
        std::fprintf(stderr, "wayland_bar: %s\n", qPrintable(display.Error()));
        return 1;
    }
    QObject::connect(&display, &WaylandDisplay::lost, &app, [](const QString& reason) {
        std::fprintf(stderr, "wayland_bar: %s\n", qPrintable(reason));
        QCoreApplication::exit(1);
    });
    // A compositor without the layer shell ends the program with status 1 once the display reports
    // that it is ready.
    QObject::connect(&display, &WaylandDisplay::ready, &app, [&display] {
        if (!display.LayerShell()) {
            std::fprintf(stderr, "wayland_bar: the compositor offers no layer shell (zwlr_layer_shell_v1)\n");
            QCoreApplication::exit(1);
        }
    });

    // toInt() gives 0 for text that is not a number, so a bad --gauges value draws no gauges.
    DemoBar bar(display, place, parser.value(QStringLiteral("gauges")).toInt(), parser.isSet(QStringLiteral("menu")),
                keyboard == QLatin1String("hover"));
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, &bar, &DemoBar::Tick);
    ticks.start(parser.value(QStringLiteral("interval")).toInt());
    // Flush sends the undock request before the loop ends. The byte is never read back, so the
    // notifier may fire again, but exit has already been asked for.
    QObject::connect(&stopSignal, &QSocketNotifier::activated, &app, [&] {
        bar.Undock();
        display.Flush();
        Say(QStringLiteral("undocked"));
        QCoreApplication::exit(0);
    });
    return app.exec();
}
