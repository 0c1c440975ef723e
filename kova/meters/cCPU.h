#pragma once
#include "kova/meters/Meter.h"

// Processor usage ("CPU.ini") plus identification and clock for the CPU dialog.
class cCPU : public Meter {
    Q_OBJECT
public:
    explicit cCPU(QObject* parent = nullptr);  // reads CPU.ini; starts the 9x statistic
    ~cCPU() override;                          // writes CPU.ini; stops the 9x statistic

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
};
