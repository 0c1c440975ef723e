#include "platform/linux/ProcText.h"

#include <QByteArrayView>
#include <QList>

namespace {

// Leading decimal digits of text (after blanks); nullopt without any.
std::optional<uint64_t> LeadingNumber(QByteArrayView text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const uint64_t digit = uint64_t(text[i] - '0');
        if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;  // saturate rather than wrap
        value = value * 10 + digit;
    }
    return value;
}

// The value part of a "Key: value" line of /proc/meminfo or /proc/self/status.
std::optional<QByteArray> FieldValue(const QByteArray& text, const char* key) {
    const QByteArrayView wanted(key);
    for (const QByteArray& line : text.split('\n')) {
        if (line.size() > wanted.size() && line.startsWith(wanted) && line[wanted.size()] == ':')
            return line.sliced(wanted.size() + 1);
    }
    return std::nullopt;
}

uint64_t KiB(uint64_t count) { return count > UINT64_MAX / 1024 ? UINT64_MAX : count * 1024; }

// "key<blanks>: value" lines of /proc/cpuinfo.
std::optional<int> CpuInfoNumber(const QByteArray& text) {
    const QByteArray value = text.trimmed();
    bool ok = false;
    const int n = value.startsWith("0x") ? value.sliced(2).toInt(&ok, 16) : value.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

std::optional<uint64_t> MemInfoBytes(const QByteArray& meminfo, const char* key) {
    const auto value = FieldValue(meminfo, key);
    if (!value) return std::nullopt;
    const auto count = LeadingNumber(*value);
    if (!count) return std::nullopt;
    return KiB(*count);
}

MemoryStatus ParseMemoryStatus(const QByteArray& meminfo, const QByteArray& selfStatus, uint64_t addressSpaceLimit) {
    MemoryStatus m;
    const auto total = MemInfoBytes(meminfo, "MemTotal");
    if (!total) return m;
    m.Ok = true;
    m.TotalPhys = *total;
    if (const auto avail = MemInfoBytes(meminfo, "MemAvailable")) {
        m.AvailPhys = *avail;
    } else {
        // Kernels before 3.14 have no MemAvailable: free plus the caches it can drop.
        m.AvailPhys = MemInfoBytes(meminfo, "MemFree").value_or(0) + MemInfoBytes(meminfo, "Buffers").value_or(0) +
                      MemInfoBytes(meminfo, "Cached").value_or(0);
    }
    m.AvailPhys = std::min(m.AvailPhys, m.TotalPhys);
    m.TotalPageFile = MemInfoBytes(meminfo, "SwapTotal").value_or(0);
    m.AvailPageFile = std::min(MemInfoBytes(meminfo, "SwapFree").value_or(0), m.TotalPageFile);
    m.TotalVirtual = addressSpaceLimit;
    const uint64_t mapped = MemInfoBytes(selfStatus, "VmSize").value_or(0);
    m.AvailVirtual = mapped < addressSpaceLimit ? addressSpaceLimit - mapped : 0;
    return m;
}

CpuTimes ParseProcStat(const QByteArray& stat, int64_t ticksPerSecond) {
    CpuTimes t;
    if (ticksPerSecond <= 0) return t;
    bool haveTotal = false;
    for (const QByteArray& line : stat.split('\n')) {
        if (!line.startsWith("cpu")) continue;
        if (line.size() > 3 && line[3] >= '0' && line[3] <= '9') {
            ++t.ProcessorCount;
            continue;
        }
        if (haveTotal || line.size() < 4 || (line[3] != ' ' && line[3] != '\t')) continue;
        // cpu user nice system idle iowait irq softirq steal guest guest_nice
        QList<QByteArray> fields;
        for (const QByteArray& f : line.sliced(3).split(' '))
            if (!f.isEmpty()) fields << f;
        if (fields.size() < 4) continue;
        const auto idle = LeadingNumber(fields[3]);
        if (!idle) continue;
        const uint64_t ticks = *idle + (fields.size() > 4 ? LeadingNumber(fields[4]).value_or(0) : 0);
        const uint64_t hz = uint64_t(ticksPerSecond);
        // Split the conversion so long uptimes do not overflow.
        const uint64_t units = (ticks / hz) * 10000000u + (ticks % hz) * 10000000u / hz;
        t.IdleTime = int64_t(std::min<uint64_t>(units, INT64_MAX));
        haveTotal = true;
    }
    t.Ok = haveTotal;
    return t;
}

CpuInfoFields ParseCpuInfo(const QByteArray& cpuinfo) {
    CpuInfoFields info;
    std::optional<int> armArchitecture, armVariant, armRevision;
    for (const QByteArray& line : cpuinfo.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) continue;
        const QByteArray key = line.first(colon).trimmed();
        const QByteArray value = line.sliced(colon + 1);
        if (key == "processor") {
            ++info.Processors;
        } else if (info.Processors > 1) {
            continue;  // the first processor speaks for all
        } else if (key == "cpu family" && !info.Family) {
            info.Family = CpuInfoNumber(value);
        } else if (key == "model" && !info.Model) {
            info.Model = CpuInfoNumber(value);
        } else if (key == "stepping" && !info.Stepping) {
            info.Stepping = CpuInfoNumber(value);
        } else if (key == "CPU architecture" && !armArchitecture) {
            // "8" on ARMv8; older kernels write "7" or "AArch64"
            armArchitecture = CpuInfoNumber(value);
            if (!armArchitecture && value.trimmed() == "AArch64") armArchitecture = 8;
        } else if (key == "CPU variant" && !armVariant) {
            armVariant = CpuInfoNumber(value);
        } else if (key == "CPU revision" && !armRevision) {
            armRevision = CpuInfoNumber(value);
        }
    }
    if (!info.Family && armArchitecture) {
        info.Family = armArchitecture;
        info.Model = armVariant;
        info.Stepping = armRevision;
    }
    return info;
}

VersionInfo ParseOsRelease(const QByteArray& osrelease) {
    uint32_t parts[3] = {0, 0, 0};
    QByteArrayView rest = QByteArrayView(osrelease).trimmed();
    for (int i = 0; i < 3; ++i) {
        qsizetype n = 0;
        uint64_t value = 0;
        while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9' && value < 0xFFFFFFFFu)
            value = value * 10 + uint64_t(rest[n++] - '0');
        if (n == 0) break;
        parts[i] = uint32_t(std::min<uint64_t>(value, 0xFFFFFFFFu));
        while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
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
