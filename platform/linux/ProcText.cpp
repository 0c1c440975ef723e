/*
 * Turns the text of /proc/meminfo, /proc/stat, /proc/cpuinfo and osrelease into the platform's
 * records. The meminfo and cpuinfo parsers go through ForEachKeyedLine, whose callback can end the
 * scan early; /proc/stat is walked line by line so it can stop after the processor lines. Sums
 * saturate instead of wrapping, and times come out in 100 ns units.
 */
#include "platform/linux/ProcText.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/linux/TextScan.h"

using namespace textscan;

namespace {

// Clamps to UINT64_MAX rather than wrapping when the kB count times 1024 would not fit.
uint64_t KiB(uint64_t count) { return count > UINT64_MAX / 1024 ? UINT64_MAX : count * 1024; }

uint64_t SaturatingSum(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// Calls f(key, value) for every "Key: value" line while f returns true.
template <class F>
void ForEachKeyedLine(QByteArrayView text, F&& f) {
    // Lines without a colon are skipped; the key is trimmed and the value is left raw for the
    // callback. A last line with no newline still counts, and p stepping past end ends the loop.
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!lineEnd) lineEnd = end;
        const char* colon = static_cast<const char*>(std::memchr(p, ':', size_t(lineEnd - p)));
        if (colon && !f(Trimmed(QByteArrayView(p, colon - p)), QByteArrayView(colon + 1, lineEnd - colon - 1))) return;
        p = lineEnd + 1;
    }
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

std::optional<uint64_t> MemInfoBytes(QByteArrayView meminfo, const char* key) {
    const QByteArrayView wanted(key);
    std::optional<uint64_t> found;
    ForEachKeyedLine(meminfo, [&](QByteArrayView k, QByteArrayView value) {
        if (k != wanted) return true;
        if (const auto count = LeadingNumber(value)) found = KiB(*count);
        // A matching line with no number keeps the scan going, so a later line with the same key
        // can still answer; the first line that has a number ends it.
        return !found;
    });
    return found;
}

MemoryStatus ParseMemoryStatus(QByteArrayView meminfo) {
    std::optional<uint64_t> total, available, free, buffers, cached, swapTotal, swapFree, committed;
    const struct {
        std::string_view key;
        std::optional<uint64_t>* slot;
    } wanted[] = {{"MemTotal", &total},    {"MemFree", &free},          {"MemAvailable", &available},
                  {"Buffers", &buffers},   {"Cached", &cached},         {"SwapTotal", &swapTotal},
                  {"SwapFree", &swapFree}, {"Committed_AS", &committed}};
    ForEachKeyedLine(meminfo, [&](QByteArrayView key, QByteArrayView value) {
        for (const auto& w : wanted) {
            // Lengths and bytes must both match, so a key that only begins like a wanted one is
            // not taken.
            if (size_t(key.size()) != w.key.size() || std::memcmp(key.data(), w.key.data(), w.key.size()) != 0)
                continue;
            // The first line of a key counts.
            if (!*w.slot)
                if (const auto count = LeadingNumber(value)) *w.slot = KiB(*count);
            break;
        }
        // Committed_AS comes after the others; the rest of the file is not needed.
        return !(total && available && swapTotal && swapFree && committed);
    });

    MemoryStatus m;
    if (!total) return m;
    m.Ok = true;
    m.TotalPhys = *total;
    // Kernels before 3.14 have no MemAvailable: free plus the caches it can drop.
    m.AvailPhys =
        std::min(available ? *available
                           : SaturatingSum(free.value_or(0), SaturatingSum(buffers.value_or(0), cached.value_or(0))),
                 m.TotalPhys);
    m.TotalPageFile = swapTotal.value_or(0);
    m.AvailPageFile = std::min(swapFree.value_or(0), m.TotalPageFile);
    // The commit limit as it stands without overcommit; what has been promised
    // may exceed it, which reads as nothing left.
    m.TotalVirtual = SaturatingSum(m.TotalPhys, m.TotalPageFile);
    // Without Committed_AS the charge is used memory plus used swap; the mins above keep both
    // differences from going below zero. With 8 GiB total, 3 GiB available and 2 GiB of swap of
    // which 1.5 GiB is free, 5.5 GiB is charged against a limit of 10 GiB, which leaves 4.5 GiB.
    const uint64_t charged = committed ? *committed : (m.TotalPhys - m.AvailPhys) + (m.TotalPageFile - m.AvailPageFile);
    m.AvailVirtual = charged < m.TotalVirtual ? m.TotalVirtual - charged : 0;
    return m;
}

CpuTimes ParseProcStat(QByteArrayView stat, int64_t ticksPerSecond, std::vector<ProcessorTime>* processors) {
    CpuTimes t;
    if (processors) processors->clear();
    if (ticksPerSecond <= 0) return t;
    const uint64_t hz = uint64_t(ticksPerSecond);
    // Split the conversion so long uptimes do not overflow.
    const auto units = [hz](uint64_t ticks) {
        // Whole seconds and the remainder are scaled separately: at 100 ticks per second, 12345
        // ticks give 123 * 10^7 + 45 * 10^7 / 100 = 1234500000, which is 123.45 s. The result caps
        // at INT64_MAX.
        return int64_t(std::min<uint64_t>((ticks / hz) * 10000000u + (ticks % hz) * 10000000u / hz, INT64_MAX));
    };
    bool haveTotal = false;
    const char* p = stat.data();
    const char* const end = p + stat.size();
    while (p < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!lineEnd) lineEnd = end;
        const QByteArrayView line(p, lineEnd - p);
        p = lineEnd + 1;
        // The processor lines come first; the interrupt counts after them can run
        // to hundreds of kilobytes.
        if (!line.startsWith("cpu")) {
            if (haveTotal || t.ProcessorCount > 0) break;
            continue;
        }
        // A digit after "cpu" marks a per-processor line; it is counted even when its fields are
        // unusable or processors is null.
        if (line.size() > 3 && line[3] >= '0' && line[3] <= '9') {
            ++t.ProcessorCount;
            if (!processors) continue;
            // cpuN user nice system idle iowait irq softirq steal guest guest_nice;
            // guest time is counted in user and nice already.
            qsizetype pos = 3;
            const auto number = WholeNumber(NextField(line, pos));
            uint64_t fields[8] = {};
            bool usable = number && *number <= UINT32_MAX;
            for (int i = 0; i < 8 && usable; ++i) {
                const QByteArrayView field = NextField(line, pos);
                if (field.isEmpty() && i >= 4) break;  // old kernels stop after idle
                const auto n = WholeNumber(field);
                usable = n.has_value();
                fields[i] = n.value_or(0);
            }
            // A line with a bad field is counted but left out of processors, so that list can be
            // shorter than ProcessorCount.
            if (!usable) continue;
            uint64_t total = 0;
            // The total covers the eight fields from user through steal, so guest time is not
            // counted twice; the idle time passed on is idle plus iowait.
            for (const uint64_t f : fields) total = SaturatingSum(total, f);
            processors->push_back(
                ProcessorTime{uint32_t(*number), units(SaturatingSum(fields[3], fields[4])), units(total)});
            continue;
        }
        if (haveTotal || line.size() < 4 || !IsBlank(line[3])) continue;
        // cpu user nice system idle iowait irq softirq steal guest guest_nice
        qsizetype pos = 3;
        QByteArrayView fields[5];
        for (QByteArrayView& f : fields) f = NextField(line, pos);
        const auto idle = LeadingNumber(fields[3]);
        if (!idle) continue;
        t.IdleTime = units(SaturatingSum(*idle, LeadingNumber(fields[4]).value_or(0)));
        haveTotal = true;
    }
    t.Ok = haveTotal;
    // Per-processor times are dropped when there is no usable aggregate line, so processors holds
    // entries only when Ok is true.
    if (!t.Ok && processors) processors->clear();
    return t;
}

CpuInfoFields ParseCpuInfo(QByteArrayView cpuinfo) {
    CpuInfoFields info;
    std::optional<int> armArchitecture, armVariant, armRevision;
    ForEachKeyedLine(cpuinfo, [&](QByteArrayView key, QByteArrayView value) {
        // Every processor line is counted. Other keys are read only while Processors is 0 or 1,
        // which is before the second processor's block, and for each key only the first value that
        // parses is kept.
        if (key == "processor") {
            ++info.Processors;
        } else if (info.Processors > 1) {
            return true;  // the first processor speaks for all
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
        return true;
    });
    // The ARM fields stand in only when no cpu family was read: architecture 8, variant 0x1 and
    // revision 4 give family 8, model 1 and stepping 4.
    if (!info.Family && armArchitecture) {
        info.Family = armArchitecture;
        info.Model = armVariant;
        info.Stepping = armRevision;
    }
    return info;
}

VersionInfo ParseOsRelease(QByteArrayView osrelease) {
    uint32_t parts[3] = {0, 0, 0};
    QByteArrayView rest = Trimmed(osrelease);
    // Reads up to three dot-separated numbers and stops at the first other character:
    // "6.1.0-18-amd64" gives 6, 1, 0 and "5.15" gives 5, 15, 0. Each number caps at 0xFFFFFFFF.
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
    // Each part caps at 255 so it stays in its own byte: 6.1.0 packs to 6 << 16 | 1 << 8 = 393472,
    // and 5.15.0 packs to 331520 while MajorVersion reads 6.
    v.BuildNumber = (std::min<uint32_t>(parts[0], 255) << 16) | (std::min<uint32_t>(parts[1], 255) << 8) |
                    std::min<uint32_t>(parts[2], 255);
    return v;
}
