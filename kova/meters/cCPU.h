#pragma once
#include "kova/meters/MeterBase.h"

// Processor usage ("CPU.ini") plus identification and clock for the CPU dialog.
class cCPU : public MeterBase {
    Q_OBJECT
public:
    explicit cCPU(QObject* parent = nullptr);  // reads CPU.ini; starts the 9x statistic
    ~cCPU() override;                          // writes CPU.ini; stops the 9x statistic

    int32_t Used(int32_t i) override;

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
    QString DefaultTitle(int32_t i) const override;
    int32_t DefaultGraphColor(int32_t i) const override;

private:
    int32_t StartCPUUsage();
    int32_t Win9xGetCPUUsage();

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
