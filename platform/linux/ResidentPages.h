#pragma once
// Giving back the pages of program code and read-only data that only the
// start touched. Loading Qt, its platform plugin, the fonts and the settings
// faults in many megabytes of library pages that a running bar never looks at
// again; they stay counted as the process's resident memory for as long as it
// runs. Dropping our mappings of them leaves the files' pages in the page
// cache: whatever is still needed comes back on its next use, as a minor fault.

#include <QByteArrayView>
#include <cstdint>
#include <vector>

struct PageRange {
    uintptr_t Start = 0;
    uintptr_t End = 0;
    bool operator==(const PageRange&) const = default;
};

// The mappings of /proc/PID/smaps text whose pages can be dropped without
// losing anything: mappings of regular files that are not writable and hold no
// private (copied) page. A writable mapping, one the loader wrote into before
// making it read-only (relocations), anonymous memory, devices and memfd
// mappings are never named.
std::vector<PageRange> ReleasableMappings(QByteArrayView smaps);

// Drops this process's resident pages of the releasable mappings; the bytes
// they held (resident before the call), 0 when /proc/self/smaps cannot be read.
uint64_t ReleaseStartupPages();
