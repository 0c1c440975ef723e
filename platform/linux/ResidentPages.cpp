/*
 * Reads /proc/self/smaps as mappings, each a header line followed by "Key: value" lines. A mapping
 * is marked releasable when it is not writable, comes from a named file and holds no anonymous,
 * private dirty or locked kilobytes. ForEachMapping keeps the mapping being read and hands it on
 * when the next header or the end of the text comes, so the detail lines apply to the header above
 * them. ReleaseStartupPages drops the resident pages of releasable mappings with madvise.
 */
#include "platform/linux/ResidentPages.h"

#include <sys/mman.h>

#include <QByteArray>
#include <QFile>
#include <optional>

#include "platform/linux/TextScan.h"

namespace {

struct Mapping {
    PageRange Range;
    bool Releasable = false;
    uint64_t RssKb = 0;
};

std::optional<uintptr_t> Hex(QByteArrayView text) {
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 16);
    return ok ? std::optional<uintptr_t>(static_cast<uintptr_t>(value)) : std::nullopt;
}

// "start-end perms offset dev inode path" starts a mapping; "Key: value kB"
// lines describe the one before.
std::optional<Mapping> ParseHeader(QByteArrayView line) {
    // Headers start with a lowercase hex digit, while the keys looked for start with a capital, so
    // those lines never parse as headers.
    if (line.isEmpty() || !((line[0] >= '0' && line[0] <= '9') || (line[0] >= 'a' && line[0] <= 'f')))
        return std::nullopt;
    qsizetype pos = 0;
    const QByteArrayView range = textscan::NextField(line, pos);
    const QByteArrayView perms = textscan::NextField(line, pos);
    for (int field = 0; field < 3; ++field) textscan::NextField(line, pos);  // offset, device, inode
    // The path is the rest of the line: it may hold blanks of its own.
    const QByteArrayView path = textscan::Trimmed(line.sliced(pos));
    const qsizetype dash = range.indexOf('-');
    const std::optional<uintptr_t> start = dash > 0 ? Hex(range.first(dash)) : std::nullopt;
    const std::optional<uintptr_t> end = dash > 0 ? Hex(range.sliced(dash + 1)) : std::nullopt;
    // Perms must be four flags such as "r-xp", and the range must not be empty; index 1 is the
    // write flag.
    if (!start || !end || *end <= *start || perms.size() != 4) return std::nullopt;
    Mapping m;
    m.Range = PageRange{*start, *end};
    m.Releasable = perms[1] != 'w' && path.startsWith('/') && !path.startsWith("/dev/") &&
                   !path.startsWith("/memfd:") && !path.endsWith(" (deleted)");
    return m;
}

// The kilobytes of a "Key: value kB" line.
uint64_t FieldKb(QByteArrayView line) {
    const qsizetype colon = line.indexOf(':');
    // A line with no colon or no number reads as 0 kB.
    return colon < 0 ? 0 : textscan::LeadingNumber(line.sliced(colon + 1)).value_or(0);
}

template <typename Each>
void ForEachMapping(QByteArrayView smaps, Each each) {
    std::optional<Mapping> current;
    textscan::ForEachLine(smaps, [&](QByteArrayView line) {
        if (std::optional<Mapping> next = ParseHeader(line)) {
            if (current) each(*current);
            current = next;
        } else if (current) {
            if (line.startsWith("Rss:")) current->RssKb = FieldKb(line);
            // Any private copy (a page the loader relocated, say) would be lost.
            if ((line.startsWith("Anonymous:") || line.startsWith("Private_Dirty:") || line.startsWith("Locked:")) &&
                FieldKb(line) > 0)
                current->Releasable = false;
        }
    });
    // The last mapping has no header after it, so it is handed on here.
    if (current) each(*current);
}

}  // namespace

std::vector<PageRange> ReleasableMappings(QByteArrayView smaps) {
    std::vector<PageRange> ranges;
    ForEachMapping(smaps, [&ranges](const Mapping& m) {
        if (m.Releasable) ranges.push_back(m.Range);
    });
    return ranges;
}

uint64_t ReleaseStartupPages() {
    QFile file(QStringLiteral("/proc/self/smaps"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray smaps = file.readAll();
    uint64_t released = 0;
    ForEachMapping(smaps, [&released](const Mapping& m) {
        // Adds the Rss of each mapping that madvise accepted: 1200 kB resident gives 1228800
        // bytes.
        if (!m.Releasable || m.RssKb == 0) return;
        if (madvise(reinterpret_cast<void*>(m.Range.Start), m.Range.End - m.Range.Start, MADV_DONTNEED) == 0)
            released += m.RssKb * 1024;
    });
    return released;
}
