#pragma once
#include <vector>

#include "kova/meters/MeterBase.h"
#include "platform/Platform.h"

// Processor usage ("CPU.ini") plus identification and clock for the CPU dialog.
// One gauge for all processors, or one for each: the processors' gauges share
// the one section's settings, and each is titled by its Title followed by the
// processor's number as the kernel counts them ("CPU0", "CPU1", ...).
class cCPU : public MeterBase {
    Q_OBJECT
public:
    explicit cCPU(QObject* parent = nullptr);  // reads CPU.ini; starts the 9x statistic
    ~cCPU() override;                          // writes CPU.ini; stops the 9x statistic

    // The usage in percent: of all processors, or of processor Processors()[i].
    int32_t Used(int32_t i) override;

    // A gauge per processor ([Main] "PerProcessor", written once it has been
    // chosen, so a file stays as it was for those who never do). Takes effect
    // when the meter is next created.
    bool PerProcessor() const { return perProcessor_; }
    void SetPerProcessor(bool value) { perProcessor_ = value; }
    // Whether the platform gives the figures of each processor. Where it does
    // not, the meter shows one gauge whatever PerProcessor says.
    static bool HasProcessorFigures();
    // The kernel's numbers of the processors with a gauge of their own; empty
    // with one gauge for all.
    const std::vector<uint32_t>& Processors() const { return numbers_; }

    int32_t NTGetCPUUsage();
    int32_t EndCPUUsage();

    void GetCpuInfo();
    QString CpuName() const;
    int32_t CpuFamily() const;
    int32_t CpuModel() const;
    int32_t CpuStepping() const;
    int32_t CpuNumber() const;
    QString CpuArchitecture() const;
    int32_t CpuClock();  // measures for about one second, busy cursor shown

protected:
    // With a gauge per processor, one reading of every processor per tick.
    void Sample() override;
    int32_t SampledUsed(int32_t i) override;
    QString Figures(int32_t i) const override;
    QString GaugeTitle(int32_t i) const override;
    void SaveKindSettings(IniBatch& ini) override;

private:
    int32_t StartCPUUsage();
    int32_t Win9xGetCPUUsage();
    // Takes each processor's times of a reading, and the usage since the last.
    void TakeProcessorTimes(const ProcessorTimes& times);

    bool perProcessor_ = false;
    bool perProcessorStored_ = false;  // the file had the key
    std::vector<uint32_t> numbers_;
    // Each processor's last times (100 ns units) and usage since the reading before.
    struct Kept {
        bool Ok = false;
        int64_t Idle = 0;
        int64_t Total = 0;
        int32_t Usage = 0;
    };
    std::vector<Kept> kept_;

    // The previous NT sample: idle time and clock, 100 ns units.
    int64_t keptIdle_ = 0;
    int64_t keptTime_ = 0;

    QString cpuName_;
    QString cpuArchitecture_;
    int32_t cpuFamily_ = 0;
    int32_t cpuModel_ = 0;
    int32_t cpuStepping_ = 0;
    int32_t cpuNumber_ = 0;
    int32_t cpuClock_ = 0;
};
