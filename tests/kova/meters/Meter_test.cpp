#include "kova/meters/Meter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <map>
#include <memory>

#include "kova/core/mMeter.h"
#include "kova/meters/cCPU.h"
#include "kova/meters/cDrive.h"
#include "kova/meters/cMemory.h"
#include "kova/meters/cResource.h"
#include "tests/kova/meters/MeterTestSupport.h"

namespace {

constexpr int64_t kSecond = 10000000;

class TickTest : public MeterTest {
protected:
    TickTest() {
        LayoutMetrics.GaugeFontSize = 9;
        SkinSettings.BackColor = 0;
    }

    // Gauge boxes 1 to n, 735 twips square, as the bar hands them out.
    void MakeBoxes(int n) {
        for (int i = 1; i <= n; ++i) {
            boxes[i] = std::make_unique<GaugeBox>();
            boxes[i]->resize(49, 49);
            boxes[i]->SetBackColor(SkinSettings.BackColor);
        }
    }
    Meter::GaugeLookup Lookup() {
        return [this](int32_t n) -> GaugeBox* { return boxes.count(n) ? boxes[n].get() : nullptr; };
    }
    static bool Blank(const GaugeBox& box) {
        const QImage& image = box.Image();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != image.pixel(0, 0)) return false;
        return true;
    }

    std::map<int32_t, std::unique_ptr<GaugeBox>> boxes;
};

TEST_F(TickTest, KindNamesMakeTheirClasses) {
    const std::unique_ptr<Meter> resource(CreateMeter(QStringLiteral("リソース")));
    const std::unique_ptr<Meter> memory(CreateMeter(QStringLiteral("メモリー")));
    const std::unique_ptr<Meter> cpu(CreateMeter(QStringLiteral("CPU")));
    const std::unique_ptr<Meter> drive(CreateMeter(QStringLiteral("ドライブ")));
    EXPECT_NE(dynamic_cast<cResource*>(resource.get()), nullptr);
    EXPECT_NE(dynamic_cast<cMemory*>(memory.get()), nullptr);
    EXPECT_NE(dynamic_cast<cCPU*>(cpu.get()), nullptr);
    EXPECT_NE(dynamic_cast<cDrive*>(drive.get()), nullptr);
    EXPECT_EQ(CreateMeter(QStringLiteral("cpu")), nullptr);
    EXPECT_EQ(CreateMeter(QStringLiteral("メモリ")), nullptr);
    EXPECT_EQ(CreateMeter(QString()), nullptr);
}

TEST_F(TickTest, ATickDrawsEveryEnabledGaugeIntoItsBox) {
    MakeBoxes(3);
    cMemory memory;
    memory.SetEnabled(1, false);
    memory.SetIndex(0, 3);
    memory.SetIndex(2, 1);
    memory.SetGaugeLookup(Lookup());
    memory.Tick();
    EXPECT_FALSE(Blank(*boxes[3]));
    EXPECT_FALSE(Blank(*boxes[1]));
    EXPECT_TRUE(Blank(*boxes[2])) << "a disabled sub-meter draws nothing";
}

TEST_F(TickTest, AGraphStyleOtherThanZeroClearsButStillSamples) {
    MakeBoxes(1);
    DrawPieGauge(boxes[1].get(), 255, 255, 0, QStringLiteral("x"), 50);
    ASSERT_FALSE(Blank(*boxes[1]));
    cCPU cpu;
    cpu.SetGraph(1);
    cpu.SetIndex(0, 1);
    cpu.SetGaugeLookup(Lookup());
    fake->CpuSamples = {CpuTimes{true, kSecond, kSecond, 1}};
    cpu.Tick();
    EXPECT_TRUE(Blank(*boxes[1]));
    EXPECT_TRUE(fake->CpuSamples.empty());
}

TEST_F(TickTest, TheBarTimerDrivesTheTicks) {
    MakeBoxes(1);
    cCPU cpu;
    cpu.SetIndex(0, 1);
    cpu.SetGaugeLookup(Lookup());
    QTimer timer;
    cpu.SetTimer(&timer);
    timer.setInterval(1);
    timer.start();
    const QDeadlineTimer deadline(10000);
    while (Blank(*boxes[1]) && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(Blank(*boxes[1]));

    // Once released, the meter no longer listens to the bar's timer.
    cpu.SetTimer(nullptr);
    boxes[1]->Clear();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(Blank(*boxes[1]));
}

TEST_F(TickTest, AnIntervalOfZeroOrBelowNeverTicks) {
    for (const char* interval : {"0", "-5"}) {
        Write(QStringLiteral("CPU.ini"), QStringLiteral("[Main]\nInterval=") + QLatin1String(interval) + '\n');
        MakeBoxes(1);
        cCPU cpu;
        ASSERT_EQ(cpu.Interval(), QByteArray(interval).toInt());
        cpu.SetIndex(0, 1);
        cpu.SetGaugeLookup(Lookup());
        fake->CpuSamples = {CpuTimes{true, kSecond, kSecond, 1}};
        QTimer timer;
        cpu.SetTimer(&timer);
        timer.setInterval(cpu.Interval());
        timer.start();
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        if (cpu.Interval() == 0) {
            EXPECT_FALSE(timer.isActive()) << "a zero-interval timer is stopped, not left spinning";
        }
        EXPECT_EQ(fake->CpuSamples.size(), 1u) << "nothing sampled at " << interval;
        EXPECT_TRUE(Blank(*boxes[1]));
    }
}

TEST_F(TickTest, AGaugeWithoutABoxIsSampledAndTheTickGoesOn) {
    cCPU cpu;
    cpu.SetIndex(0, 7);
    fake->CpuSamples = {CpuTimes{true, kSecond, kSecond, 1}};
    cpu.Tick();
    EXPECT_TRUE(fake->CpuSamples.empty());
}

}  // namespace
