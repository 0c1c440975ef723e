#pragma once
// A meter with a gauge per device on the fake platform or on a fixture
// machine: gauge boxes handed out to its shown gauges as the bar does, and
// what each box shows after a tick.

#include <QImage>
#include <map>
#include <memory>

#include "kova/meters/MeterBase.h"
#include "kova/meters/mMeter.h"
#include "platform/linux/LinuxPlatform.h"
#include "tests/kova/meters/MeterTestSupport.h"
#include "tests/support/FixtureMachine.h"

class DeviceMeterTest : public MeterTest {
protected:
    DeviceMeterTest() {
        LayoutMetrics.GaugeFontSize = 9;
        SkinSettings.BackColor = 0;
    }

    // The devices of a fixture machine (a copy a test may change) in place
    // of the fake's.
    void PlayMachine(const QString& root) { fake->Machine = std::make_shared<LinuxPlatform>(root); }

    // A box, 735 twips square, for every shown gauge of meter, numbered from
    // 1 in the gauges' order, as the bar lays them out.
    void Show(MeterBase& meter) {
        boxes.clear();
        int32_t n = 0;
        for (int32_t i = 0; i < meter.Num(); ++i) {
            if (!meter.Enabled(i)) {
                meter.SetIndex(i, 0);
                continue;
            }
            auto box = std::make_unique<GaugeBox>();
            box->resize(49, 49);
            box->SetBackColor(SkinSettings.BackColor);
            boxes[++n] = std::move(box);
            meter.SetIndex(i, n);
        }
        meter.SetGaugeLookup([this](int32_t k) -> GaugeBox* { return boxes.count(k) ? boxes[k].get() : nullptr; });
    }
    // What gauge i of meter showed at the last tick.
    GaugeBox::Drawing Drawn(const MeterBase& meter, int32_t i) {
        const auto box = boxes.find(meter.Index(i));
        if (box == boxes.end() || !box->second->LastDrawing()) return GaugeBox::Drawing{};
        return *box->second->LastDrawing();
    }

    ScopedRestore<LayoutMetricsRecord> metrics_{LayoutMetrics};
    std::map<int32_t, std::unique_ptr<GaugeBox>> boxes;
};
