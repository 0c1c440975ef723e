#pragma once
// Parsers for the /proc files the Linux platform reads. They take the file's
// text, so tests feed them fixtures; reading the files is LinuxPlatform's job.

#include <QByteArray>
#include <cstdint>
#include <optional>

#include "platform/Platform.h"

// /proc/meminfo: the "<Key>:" line's number in bytes (the file counts kB).
std::optional<uint64_t> MemInfoBytes(const QByteArray& meminfo, const char* key);

// Physical memory and swap from /proc/meminfo; the address space is the limit,
// of which mappedBytes are in use. Ok is false when meminfo lacks MemTotal.
MemoryStatus ParseMemoryStatus(const QByteArray& meminfo, uint64_t mappedBytes, uint64_t addressSpaceLimit);

// The size of this process's address space in bytes (VmSize) from the first
// field of /proc/self/statm, which counts pages; the kernel writes it far
// faster than /proc/self/status. 0 when the text has no number.
uint64_t StatmSizeBytes(const QByteArray& statm, uint64_t pageSize);

// The aggregate "cpu" line of /proc/stat: idle + iowait in 100 ns units
// (ticksPerSecond is USER_HZ), and the number of "cpuN" lines. CurrentTime is
// left 0 for the caller's clock. Ok is false without a usable "cpu" line.
CpuTimes ParseProcStat(const QByteArray& stat, int64_t ticksPerSecond);

// /proc/cpuinfo: family, model and stepping of the first processor and the
// number of processors. On ARM the architecture, variant and revision stand in.
struct CpuInfoFields {
    std::optional<int> Family;
    std::optional<int> Model;
    std::optional<int> Stepping;
    uint32_t Processors = 0;
};
CpuInfoFields ParseCpuInfo(const QByteArray& cpuinfo);

// /proc/sys/kernel/osrelease ("6.1.0-18-amd64") as the version record.
// Platform 2 (NT family). Kernels before 6 would read as NT 3.51, NT 4.0,
// 2000 or XP, so the major version is never reported below 6; the exact
// kernel version is always in BuildNumber, packed as the kernel's own
// KERNEL_VERSION macro packs it: major << 16 | minor << 8 | min(patch, 255).
VersionInfo ParseOsRelease(const QByteArray& osrelease);
