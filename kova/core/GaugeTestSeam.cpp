/*
 * Under KOVA_TEST_SEAMS, watching starts only when KOVA_TEST_GAUGES names a folder. A helper
 * object, parented to the bar, then joins each distinct meter timer. On each tick it redraws every
 * enabled meter box at a changing figure and writes the tick count to a file in that folder. When
 * a "freeze" file appears, the next tick stops the running timers, writes each gauge box as a
 * binary PPM with a line giving its place, and writes "frozen" last. A 20 ms thaw timer then polls
 * until "freeze" is gone and restarts only the timers it stopped.
 */
#include "kova/core/GaugeTestSeam.h"

#ifdef KOVA_TEST_SEAMS

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <map>
#include <vector>

#include "kova/core/fMain.h"
#include "kova/meters/Meter.h"
#include "kova/meters/MeterKinds.h"
#include "kova/meters/mMeter.h"

namespace {

class GaugeTestSeam : public QObject {
public:
    GaugeTestSeam(fMain* bar, const QString& folder) : QObject(bar), bar_(bar), folder_(folder) {
        // Every kind's timer: one left running would draw over what the
        // freeze wrote down.
        for (const MeterKindInfo& kind : MeterKinds()) {
            QTimer* timer = bar->MeterTimer(kind.Kind);
            // Kinds may share one timer; connecting the same slot twice would run Tick twice per
            // timeout, so a null timer or one already seen is skipped.
            if (!timer || std::find(timers_.begin(), timers_.end(), timer) != timers_.end()) continue;
            timers_.push_back(timer);
            // After the meters: what a tick leaves on the screen is the seam's figure.
            connect(timer, &QTimer::timeout, this, &GaugeTestSeam::Tick);
        }
        // Not started here: Freeze starts it and Thaw stops it once "freeze" is gone.
        thaw_.setInterval(20);
        connect(&thaw_, &QTimer::timeout, this, &GaugeTestSeam::Thaw);
    }

private:
    void Tick() {
        // While the bar is unloaded a tick neither draws nor counts.
        if (!bar_->Loaded()) return;
        // A tick that freezes draws nothing and leaves the count where it was, so "frozen" holds
        // the count of the last figures drawn.
        if (QFile::exists(folder_.filePath(QStringLiteral("freeze")))) {
            Freeze();
            return;
        }
        for (int32_t j = 0; j < bar_->MeterSlots(); ++j) {
            Meter* meter = bar_->Meters(j);
            if (!meter) continue;
            for (int32_t i = 0; i < meter->Num(); ++i) {
                if (!meter->Enabled(i)) continue;
                const int32_t n = meter->Index(i);
                // Never the same figure twice running, and every box its own.
                const int32_t figure = (++steps_[n] * 37 + n * 13) % 101;
                DrawPieGauge(bar_->picMeter(n), meter->ForeColor(i), meter->GraphColor(i), meter->Graph(),
                             meter->Title(i), figure);
            }
        }
        Write(QStringLiteral("ticks"), QByteArray::number(++ticks_) + '\n');
    }

    void Freeze() {
        for (QTimer* timer : timers_) {
            // Only timers running now are noted, so Thaw restarts just these and leaves any that
            // were already stopped.
            if (!timer->isActive()) continue;
            timer->stop();
            stopped_.push_back(timer);
        }
        QByteArray list;
        for (int32_t n = 1; n <= bar_->GaugeCount(); ++n) {
            const GaugeBox* box = bar_->picMeter(n);
            const PixelRect r = box->DeviceRect();
            // RGB888 gives the three bytes per pixel that P6 expects; rows are copied one by one
            // because a QImage pads each scanline to four bytes.
            const QImage pixels = box->Image().convertToFormat(QImage::Format_RGB888);
            QByteArray ppm = QByteArrayLiteral("P6\n") + QByteArray::number(pixels.width()) + ' ' +
                             QByteArray::number(pixels.height()) + "\n255\n";
            for (int y = 0; y < pixels.height(); ++y)
                ppm.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), pixels.width() * 3);
            Write(QStringLiteral("gauge%1.ppm").arg(n), ppm);
            list += QStringLiteral("%1 %2 %3 %4 %5\n")
                        .arg(n)
                        .arg(r.Left)
                        .arg(r.Top)
                        .arg(r.Right - r.Left)
                        .arg(r.Bottom - r.Top)
                        .toLatin1();
        }
        // "frozen" comes after every image and the list, so a reader that waits for it finds them
        // complete.
        Write(QStringLiteral("gauges"), list);
        Write(QStringLiteral("frozen"), QByteArray::number(ticks_) + '\n');
        thaw_.start();
    }

    void Thaw() {
        if (QFile::exists(folder_.filePath(QStringLiteral("freeze")))) return;
        thaw_.stop();
        // With the bar unloaded the timers stay stopped and are still held in stopped_.
        QFile::remove(folder_.filePath(QStringLiteral("frozen")));
        if (!bar_->Loaded()) return;
        // QPointer reads null for a timer deleted meanwhile; exchange leaves stopped_ empty for
        // the next freeze.
        for (const QPointer<QTimer>& timer : std::exchange(stopped_, {}))
            if (timer) timer->start();
    }

    void Write(const QString& name, const QByteArray& data) {
        // QSaveFile replaces the file only on commit, so a reader never sees half a file; a file
        // that cannot be opened is skipped without notice.
        QSaveFile file(folder_.filePath(name));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(data);
            file.commit();
        }
    }

    fMain* bar_;
    QDir folder_;
    std::vector<QTimer*> timers_;
    std::vector<QPointer<QTimer>> stopped_;
    // Keyed by the box index that picMeter takes; each count starts at zero.
    std::map<int32_t, int32_t> steps_;
    int ticks_ = 0;
    QTimer thaw_;
};

}  // namespace

void WatchGaugesForTest(fMain* bar) {
    const QString folder = qEnvironmentVariable("KOVA_TEST_GAUGES");
    // The bar owns the helper as its QObject parent, so the helper is deleted with the bar.
    if (bar && !folder.isEmpty()) new GaugeTestSeam(bar, folder);
}

#else

void WatchGaugesForTest(fMain*) {}

#endif
