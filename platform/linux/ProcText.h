#pragma once
// Parsers for the /proc files the Linux platform reads. They take the file's
// text, so tests feed them fixtures; reading the files is LinuxPlatform's job.
// Those read at every tick parse in place, without allocating.

#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Platform.h"

// /proc/meminfo: the "<Key>:" line's number in bytes (the file counts kB).
std::optional<uint64_t> MemInfoBytes(QByteArrayView meminfo, const char* key);

// The memory status from one reading of /proc/meminfo: physical memory
// (MemTotal, MemAvailable), swap as the page file, and as virtual memory the
// commit charge (Committed_AS) against the commit limit of MemTotal plus
// SwapTotal. Ok is false when meminfo lacks MemTotal.
MemoryStatus ParseMemoryStatus(QByteArrayView meminfo);

// The aggregate "cpu" line of /proc/stat: idle + iowait in 100 ns units
// (ticksPerSecond is USER_HZ), and the number of "cpuN" lines. CurrentTime is
// left 0 for the caller's clock. Ok is false without a usable "cpu" line.
// Reading stops at the end of the processor lines. With processors, each
// usable "cpuN" line's idle and total time goes there too (the vector is
// reused: no allocation once it is large enough).
CpuTimes ParseProcStat(QByteArrayView stat, int64_t ticksPerSecond, std::vector<ProcessorTime>* processors = nullptr);

// /proc/cpuinfo: family, model and stepping of the first processor and the
// number of processors. On ARM the architecture, variant and revision stand in.
struct CpuInfoFields {
    std::optional<int> Family;
    std::optional<int> Model;
    std::optional<int> Stepping;
    uint32_t Processors = 0;
};
CpuInfoFields ParseCpuInfo(QByteArrayView cpuinfo);

// /proc/sys/kernel/osrelease ("6.1.0-18-amd64") as the version record.
// Platform 2 (NT family). Kernels before 6 would read as NT 3.51, NT 4.0,
// 2000 or XP, so the major version is never reported below 6; the exact
// kernel version is always in BuildNumber, packed as the kernel's own
// KERNEL_VERSION macro packs it: major << 16 | minor << 8 | min(patch, 255).
VersionInfo ParseOsRelease(QByteArrayView osrelease);
