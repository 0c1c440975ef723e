#pragma once
// Disk activity: /proc/diskstats, one read for every disk; which of its
// devices are whole disks is asked of /sys/block once per device.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

#include "platform/Platform.h"
#include "platform/linux/ProcFile.h"

// One line of /proc/diskstats: device numbers, the name as it stands in the
// text and the first eleven counters (reads, reads merged, sectors read, ms
// reading, writes, writes merged, sectors written, ms writing, in flight,
// ms busy, weighted ms).
struct DiskStatsLine {
    uint32_t Major = 0;
    uint32_t Minor = 0;
    QByteArrayView Name;
    uint64_t Fields[11] = {};
};

// The lines of /proc/diskstats, in order, into lines (reused). Lines with
// fewer than eleven counters (partitions of kernels before 2.6.25) are skipped.
void ParseDiskStats(QByteArrayView text, std::vector<DiskStatsLine>& lines);

// Whether a block device of this name is never a disk of its own: loop
// devices, RAM disks and compressed RAM (zram).
bool IsMemoryOrLoopDevice(QByteArrayView name);

class DiskActivitySource {
public:
    explicit DiskActivitySource(const QString& root);
    ~DiskActivitySource();
    DiskActivitySource(const DiskActivitySource&) = delete;
    DiskActivitySource& operator=(const DiskActivitySource&) = delete;

    DiskActivitySample Sample();

private:
    struct Known;
    void Describe(Known& k);

    QByteArray root_;
    ProcFile diskStats_;
    std::vector<char> buffer_;
    std::vector<DiskStatsLine> lines_;
    std::vector<std::unique_ptr<Known>> known_;  // every device of the last reading, in its order
    std::vector<std::unique_ptr<Known>> next_;
};
