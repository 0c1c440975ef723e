#pragma once
#include "kova/meters/MeterBase.h"
#include "platform/Platform.h"

// Physical memory, page file (swap) and virtual memory (the commit charge): "Memory.ini".
class cMemory : public MeterBase {
    Q_OBJECT
public:
    explicit cMemory(QObject* parent = nullptr);  // reads Memory.ini
    ~cMemory() override;                          // writes Memory.ini

    int32_t Used(int32_t i) override;

    // Byte counts in the StatusByte unit (0 bytes, 1 KB, 2 MB, 3 GB).
    float AvailPhys();
    float AvailVirtual();
    float AvailPageFile();
    float TotalPhys();
    float TotalPageFile();
    float TotalVirtual();
    int32_t StatusByte() const;
    void SetStatusByte(int32_t value);  // 0 to 3; anything else is ignored

protected:
    // The three gauges of a tick share one read of the memory status.
    void Sample() override;
    int32_t SampledUsed(int32_t i) override;
    // Used of total and free, from the tick's reading.
    QString Figures(int32_t i) const override;

private:
    float Count(uint64_t MemoryStatus::*field);

    MemoryStatus sample_;
};
