#pragma once
#include <cstdint>

// Reads the processor's time-stamp counter for one clock measurement.
class cCpuClk {
public:
    // The counter into cycles; false (and cycles 0) where the processor has none.
    bool CpuClk(int64_t& cycles);
};
