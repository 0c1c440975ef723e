#pragma once
#include "kova/meters/Meter.h"

// Physical memory, page file (swap) and virtual address space: "Memory.ini".
class cMemory : public Meter {
    Q_OBJECT
public:
    explicit cMemory(QObject* parent = nullptr);  // reads Memory.ini
    ~cMemory() override;                          // writes Memory.ini
    // Meter interface ... (declared by the implementation)

    // Byte counts in the StatusByte unit (0 bytes, 1 KB, 2 MB).
    float AvailPhys();
    float AvailVirtual();
    float AvailPageFile();
    float TotalPhys();
    float TotalPageFile();
    float TotalVirtual();
    int32_t StatusByte() const;
    void SetStatusByte(int32_t value);  // 0 to 2; anything else is ignored
};
