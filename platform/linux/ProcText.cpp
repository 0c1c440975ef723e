#include "platform/linux/ProcText.h"

#include <algorithm>

#include "platform/linux/TextScan.h"

using namespace textscan;

namespace {

uint64_t KiB(uint64_t count) { return count > UINT64_MAX / 1024 ? UINT64_MAX : count * 1024; }

// Calls f(key, value) for every "Key: value" line.
template <class F>
void ForEachKeyedLine(QByteArrayView text, F&& f) {
    ForEachLine(text, [&](QByteArrayView line) {
        qsizetype colon = 0;
        while (colon < line.size() && line[colon] != ':') ++colon;
        if (colon < line.size()) f(Trimmed(line.first(colon)), line.sliced(colon + 1));
    });
}

// A decimal or 0x-prefixed hexadecimal number of /proc/cpuinfo.
std::optional<int> CpuInfoNumber(QByteArrayView text) {
    const QByteArrayView value = Trimmed(text);
    if (value.isEmpty()) return std::nullopt;
    bool ok = false;
    const int n =
        value.startsWith("0x") ? value.sliced(2).toByteArray().toInt(&ok, 16) : value.toByteArray().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

std::optional<uint64_t> MemInfoBytes(const QByteArray& meminfo, const char* key) {
    const QByteArrayView wanted(key);
    std::optional<uint64_t> found;
    ForEachKeyedLine(meminfo, [&](QByteArrayView k, QByteArrayView value) {
        if (found || k != wanted) return;
        if (const auto count = LeadingNumber(value)) found = KiB(*count);
    });
    return found;
}

MemoryStatus ParseMemoryStatus(const QByteArray& meminfo, uint64_t mappedBytes, uint64_t addressSpaceLimit) {
    std::optional<uint64_t> total, available, free, buffers, cached, swapTotal, swapFree;
    const auto take = [](std::optional<uint64_t>& slot, QByteArrayView value) {
        if (slot) return;  // the first line of a key counts
        if (const auto count = LeadingNumber(value)) slot = KiB(*count);
    };
    ForEachKeyedLine(meminfo, [&](QByteArrayView key, QByteArrayView value) {
        if (key == "MemTotal")
            take(total, value);
        else if (key == "MemAvailable")
            take(available, value);
        else if (key == "MemFree")
            take(free, value);
        else if (key == "Buffers")
            take(buffers, value);
        else if (key == "Cached")
            take(cached, value);
        else if (key == "SwapTotal")
            take(swapTotal, value);
        else if (key == "SwapFree")
            take(swapFree, value);
    });

    MemoryStatus m;
    if (!total) return m;
    m.Ok = true;
    m.TotalPhys = *total;
    // Kernels before 3.14 have no MemAvailable: free plus the caches it can drop.
    m.AvailPhys =
        std::min(available ? *available : free.value_or(0) + buffers.value_or(0) + cached.value_or(0), m.TotalPhys);
    m.TotalPageFile = swapTotal.value_or(0);
    m.AvailPageFile = std::min(swapFree.value_or(0), m.TotalPageFile);
    m.TotalVirtual = addressSpaceLimit;
    m.AvailVirtual = mappedBytes < addressSpaceLimit ? addressSpaceLimit - mappedBytes : 0;
    return m;
}

uint64_t StatmSizeBytes(const QByteArray& statm, uint64_t pageSize) {
    const uint64_t pages = LeadingNumber(statm).value_or(0);
    return pageSize && pages > UINT64_MAX / pageSize ? UINT64_MAX : pages * pageSize;
}

CpuTimes ParseProcStat(const QByteArray& stat, int64_t ticksPerSecond) {
    CpuTimes t;
    if (ticksPerSecond <= 0) return t;
    bool haveTotal = false;
    ForEachLine(stat, [&](QByteArrayView line) {
        if (!line.startsWith("cpu")) return;
        if (line.size() > 3 && line[3] >= '0' && line[3] <= '9') {
            ++t.ProcessorCount;
            return;
        }
        if (haveTotal || line.size() < 4 || !IsBlank(line[3])) return;
        // cpu user nice system idle iowait irq softirq steal guest guest_nice
        qsizetype pos = 3;
        QByteArrayView fields[5];
        for (QByteArrayView& f : fields) f = NextField(line, pos);
        const auto idle = LeadingNumber(fields[3]);
        if (!idle) return;
        const uint64_t ticks = *idle + LeadingNumber(fields[4]).value_or(0);
        const uint64_t hz = uint64_t(ticksPerSecond);
        // Split the conversion so long uptimes do not overflow.
        const uint64_t units = (ticks / hz) * 10000000u + (ticks % hz) * 10000000u / hz;
        t.IdleTime = int64_t(std::min<uint64_t>(units, INT64_MAX));
        haveTotal = true;
    });
    t.Ok = haveTotal;
    return t;
}

CpuInfoFields ParseCpuInfo(const QByteArray& cpuinfo) {
    CpuInfoFields info;
    std::optional<int> armArchitecture, armVariant, armRevision;
    ForEachKeyedLine(cpuinfo, [&](QByteArrayView key, QByteArrayView value) {
        if (key == "processor") {
            ++info.Processors;
        } else if (info.Processors > 1) {
            return;  // the first processor speaks for all
        } else if (key == "cpu family" && !info.Family) {
            info.Family = CpuInfoNumber(value);
        } else if (key == "model" && !info.Model) {
            info.Model = CpuInfoNumber(value);
        } else if (key == "stepping" && !info.Stepping) {
            info.Stepping = CpuInfoNumber(value);
        } else if (key == "CPU architecture" && !armArchitecture) {
            // "8" on ARMv8; older kernels write "7" or "AArch64"
            armArchitecture = CpuInfoNumber(value);
            if (!armArchitecture && Trimmed(value) == "AArch64") armArchitecture = 8;
        } else if (key == "CPU variant" && !armVariant) {
            armVariant = CpuInfoNumber(value);
        } else if (key == "CPU revision" && !armRevision) {
            armRevision = CpuInfoNumber(value);
        }
    });
    if (!info.Family && armArchitecture) {
        info.Family = armArchitecture;
        info.Model = armVariant;
        info.Stepping = armRevision;
    }
    return info;
}

VersionInfo ParseOsRelease(const QByteArray& osrelease) {
    uint32_t parts[3] = {0, 0, 0};
    QByteArrayView rest = Trimmed(QByteArrayView(osrelease));
    for (int i = 0; i < 3; ++i) {
        qsizetype n = 0;
        uint64_t value = 0;
        while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') {
            value = std::min<uint64_t>(value * 10 + uint64_t(rest[n] - '0'), 0xFFFFFFFFu);
            ++n;
        }
        if (n == 0) break;
        parts[i] = uint32_t(value);
        if (n == rest.size() || rest[n] != '.') break;
        rest = rest.sliced(n + 1);
    }
    VersionInfo v;
    v.PlatformId = 2;
    v.MajorVersion = std::max<uint32_t>(parts[0], 6);
    v.MinorVersion = parts[1];
    v.BuildNumber = (std::min<uint32_t>(parts[0], 255) << 16) | (std::min<uint32_t>(parts[1], 255) << 8) |
                    std::min<uint32_t>(parts[2], 255);
    return v;
}
