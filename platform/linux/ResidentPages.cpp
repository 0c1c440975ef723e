#include "platform/linux/ResidentPages.h"

#include <sys/mman.h>

#include <QByteArray>
#include <QFile>

namespace {

struct Mapping {
    PageRange Range;
    bool Releasable = false;
    uint64_t RssKb = 0;
};

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// "start-end perms offset dev inode path" starts a mapping; "Key: value kB"
// lines describe the one before.
bool ParseHeader(QByteArrayView line, Mapping& m) {
    const qsizetype dash = line.indexOf('-');
    const qsizetype space = line.indexOf(' ');
    if (dash <= 0 || space <= dash || !IsHex(line[0])) return false;
    bool okStart = false, okEnd = false;
    m.Range.Start = static_cast<uintptr_t>(line.first(dash).toULongLong(&okStart, 16));
    m.Range.End = static_cast<uintptr_t>(line.sliced(dash + 1, space - dash - 1).toULongLong(&okEnd, 16));
    if (!okStart || !okEnd || m.Range.End <= m.Range.Start) return false;
    const QByteArrayView perms = line.sliced(space + 1).first(std::min<qsizetype>(4, line.size() - space - 1));
    // The path is the sixth field; it may hold spaces of its own.
    QByteArrayView rest = line.sliced(space + 1);
    for (int field = 0; field < 4; ++field) {
        rest = rest.trimmed();
        const qsizetype gap = rest.indexOf(' ');
        rest = gap < 0 ? QByteArrayView() : rest.sliced(gap);
    }
    const QByteArrayView path = rest.trimmed();
    m.Releasable = perms.size() == 4 && perms[1] != 'w' && path.startsWith('/') && !path.startsWith("/dev/") &&
                   !path.startsWith("/memfd:") && !path.endsWith(" (deleted)");
    m.RssKb = 0;
    return true;
}

uint64_t FieldKb(QByteArrayView line, QByteArrayView key) {
    if (!line.startsWith(key)) return 0;
    QByteArrayView value = line.sliced(key.size()).trimmed();
    if (value.endsWith(" kB")) value.chop(3);
    return value.trimmed().toULongLong();
}

template <typename Each>
void ForEachMapping(QByteArrayView smaps, Each each) {
    Mapping current;
    bool open = false;
    while (!smaps.isEmpty()) {
        const qsizetype end = smaps.indexOf('\n');
        const QByteArrayView line = end < 0 ? smaps : smaps.first(end);
        smaps = end < 0 ? QByteArrayView() : smaps.sliced(end + 1);
        Mapping next;
        if (ParseHeader(line, next)) {
            if (open) each(current);
            current = next;
            open = true;
        } else if (open) {
            if (line.startsWith("Rss:")) current.RssKb = FieldKb(line, "Rss:");
            // Any private copy (a page the loader relocated, say) would be lost.
            if ((line.startsWith("Anonymous:") && FieldKb(line, "Anonymous:") > 0) ||
                (line.startsWith("Private_Dirty:") && FieldKb(line, "Private_Dirty:") > 0) ||
                (line.startsWith("Locked:") && FieldKb(line, "Locked:") > 0))
                current.Releasable = false;
        }
    }
    if (open) each(current);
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
        if (!m.Releasable || m.RssKb == 0) return;
        if (madvise(reinterpret_cast<void*>(m.Range.Start), m.Range.End - m.Range.Start, MADV_DONTNEED) == 0)
            released += m.RssKb * 1024;
    });
    return released;
}
