/*
 * Reads the time-stamp counter through the platform, giving 0 when absent.
 */
#include "kova/meters/cCpuClk.h"

#include "platform/Platform.h"

bool cCpuClk::CpuClk(int64_t& cycles) {
    const std::optional<int64_t> value = CurrentPlatform().ReadTimeStampCounter();
    cycles = value.value_or(0);
    return value.has_value();
}
