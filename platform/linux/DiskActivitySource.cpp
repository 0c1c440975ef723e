/*
 * Reads /proc/diskstats once per sample and reports the counters of whole disks only. Each line's
 * device is matched against the Known entries of the previous sample by its numbers and name. A
 * device not seen before is described once from /sys/block, which tells whether it is a whole disk
 * and gives its model. After matching, known_ holds exactly one entry per parsed line in the same
 * order, which lets the second pass index lines_ and known_ by the same i.
 */
#include "platform/linux/DiskActivitySource.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include "platform/linux/SysFiles.h"
#include "platform/linux/TextScan.h"

using namespace textscan;

namespace {

// A name containing '/', or a name of "." or "..", would make root_/sys/block/<name> lead outside
// /sys/block. An embedded NUL would cut the path short.
bool UsableAsPath(QByteArrayView name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

// Whether the folder named in folder has any entry besides "." and "..".
bool HasEntries(int folder, const char* name) {
    const int fd = openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // On success the DIR owns fd and closedir releases it. On failure fd must still be closed
    // here.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    bool any = false;
    while (const dirent* e = readdir(dir)) {
        if (QByteArrayView(e->d_name) != "." && QByteArrayView(e->d_name) != "..") {
            any = true;
            break;
        }
    }
    closedir(dir);
    return any;
}

}  // namespace

void ParseDiskStats(QByteArrayView text, std::vector<DiskStatsLine>& lines) {
    lines.clear();
    ForEachLine(text, [&](QByteArrayView line) {
        if (line.endsWith('\r')) line.chop(1);
        qsizetype pos = 0;
        const auto major = NextWholeNumber(line, pos);
        const auto minor = NextWholeNumber(line, pos);
        DiskStatsLine parsed;
        parsed.Name = NextField(line, pos);
        // A line is dropped when either device number is missing or does not fit 32 bits, when it
        // has no name, or, below, when any of the eleven counters is missing. Counters past the
        // eleventh are ignored.
        if (!major || !minor || *major > UINT32_MAX || *minor > UINT32_MAX || parsed.Name.isEmpty()) return;
        parsed.Major = uint32_t(*major);
        parsed.Minor = uint32_t(*minor);
        for (uint64_t& field : parsed.Fields) {
            const auto n = NextWholeNumber(line, pos);
            if (!n) return;
            field = *n;
        }
        lines.push_back(parsed);
    });
}

bool IsMemoryOrLoopDevice(QByteArrayView name) {
    return name.startsWith("loop") || name.startsWith("ram") || name.startsWith("zram");
}

struct DiskActivitySource::Known {
    uint32_t Major = 0;
    uint32_t Minor = 0;
    QByteArray RawName;
    QString Name;
    bool Whole = false;
    QString Model;
    bool Removable = false;
};

DiskActivitySource::DiskActivitySource(const QString& root)
    : root_(QFile::encodeName(root == QLatin1String("/") ? QString() : root)), diskStats_(root_ + "/proc/diskstats") {}

DiskActivitySource::~DiskActivitySource() = default;

void DiskActivitySource::Describe(Known& k) {
    // A whole disk has a folder in /sys/block (partitions have none) and no
    // "partition" file; a device stacked on other disks (device-mapper,
    // software RAID) names them in "slaves", and its activity is theirs.
    if (!UsableAsPath(k.RawName) || IsMemoryOrLoopDevice(k.RawName)) return;
    const QByteArray path = root_ + "/sys/block/" + k.RawName;
    const int folder = open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    k.Whole = !Exists(folder, "partition") && !HasEntries(folder, "slaves");
    if (k.Whole) {
        QByteArray model = ReadSmallFile(folder, "device/model");
        if (model.isEmpty()) model = ReadSmallFile(folder, "device/name");  // SD and MMC cards
        k.Model = QString::fromUtf8(model).trimmed();
        // Only the exact text "1" counts as removable.
        k.Removable = ReadSmallFile(folder, "removable") == "1";
    }
    close(folder);
}

DiskActivitySample DiskActivitySource::Sample() {
    DiskActivitySample sample;
    const QByteArrayView text = diskStats_.Read(buffer_);
    // An empty read leaves Ok false and the disk list empty.
    if (text.isEmpty()) return sample;
    sample.Ok = true;
    sample.Time = MonotonicNanoseconds();
    ParseDiskStats(text, lines_);
    // The kernel keeps its order: each line is looked for first where the one
    // before it was found. A device is known by its numbers and name, so a
    // name given to another device is looked at afresh.
    next_.clear();
    size_t hint = 0;
    size_t whole = 0;
    for (const DiskStatsLine& line : lines_) {
        std::unique_ptr<Known>* found = nullptr;
        // The search starts at hint and wraps around, so while the kernel's order holds each line
        // is found on the first try. Entries already moved into next_ are null and skipped, so a
        // repeated line gets a Known of its own.
        for (size_t n = 0; n < known_.size() && !found; ++n) {
            std::unique_ptr<Known>& k = known_[(hint + n) % known_.size()];
            if (k && k->Major == line.Major && k->Minor == line.Minor && k->RawName == line.Name) {
                found = &k;
                hint = (hint + n + 1) % known_.size();
            }
        }
        if (found) {
            next_.push_back(std::move(*found));
        } else {
            auto k = std::make_unique<Known>();
            k->Major = line.Major;
            k->Minor = line.Minor;
            // The name is copied because the parsed line only views the text of this reading.
            k->RawName = line.Name.toByteArray();
            k->Name = QString::fromUtf8(k->RawName);
            Describe(*k);
            next_.push_back(std::move(k));
        }
        if (next_.back()->Whole) ++whole;
    }
    // After the swap, next_ holds the previous list: moved-from nulls plus devices that have gone
    // away, which clear() destroys.
    known_.swap(next_);
    next_.clear();
    // whole was counted in the first pass, so Disks is sized once and filled by index.
    sample.Disks.resize(whole);
    size_t d = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Known& k = *known_[i];
        if (!k.Whole) continue;
        const uint64_t* f = lines_[i].Fields;
        DiskActivity& disk = sample.Disks[d++];
        disk.Name = k.Name;
        disk.Model = k.Model;
        disk.Removable = k.Removable;
        // The indices follow the DiskStatsLine counter order: 0 reads, 2 sectors read, 4 writes, 6
        // sectors written, 8 in flight, 9 ms busy. The last two are cut to 32 bits.
        disk.ReadsCompleted = f[0];
        disk.SectorsRead = f[2];
        disk.WritesCompleted = f[4];
        disk.SectorsWritten = f[6];
        disk.InFlight = uint32_t(f[8]);
        disk.BusyMilliseconds = uint32_t(f[9]);
    }
    return sample;
}
