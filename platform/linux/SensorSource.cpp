#include "platform/linux/SensorSource.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QSet>
#include <algorithm>

#include "platform/linux/TextScan.h"

using namespace textscan;

namespace {

constexpr int32_t kHottestThreshold = 200000;  // m°C

bool UsableAsPath(QByteArrayView name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

// The names of the files of a folder (a descriptor that stays open).
QList<QByteArray> FileNames(int folder, const char* name) {
    QList<QByteArray> names;
    const int fd = openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return names;
    }
    while (const dirent* e = readdir(dir)) names << QByteArray(e->d_name);
    closedir(dir);
    return names;
}

// How surely a sensor is the processor package: 0 surely, higher less, -1 not.
int PackageRank(const TemperatureSensor& s) {
    if (s.Chip == QLatin1String("coretemp") && s.Label.startsWith(QLatin1String("Package id "))) return 0;
    if (s.Chip == QLatin1String("k10temp") || s.Chip == QLatin1String("zenpower")) {
        if (s.Label == QLatin1String("Tdie")) return 0;  // Tctl may carry an offset
        if (s.Label == QLatin1String("Tctl")) return 1;
    }
    if (s.Chip == QLatin1String("x86_pkg_temp") || s.Chip == QLatin1String("cpu_thermal") ||
        s.Chip == QLatin1String("cpu-thermal") || s.Chip == QLatin1String("soc_thermal"))
        return 2;
    return -1;
}

// Zone types and hwmon names compare with '-' as '_': the kernel's bridge
// from zones to hwmon names the chip after the zone with '-' replaced.
QString HwmonStyle(QString name) { return name.replace(QLatin1Char('-'), QLatin1Char('_')); }

}  // namespace

int TempInputIndex(QByteArrayView fileName) {
    if (!fileName.startsWith("temp") || !fileName.endsWith("_input")) return 0;
    const auto n = WholeNumber(fileName.sliced(4, fileName.size() - 4 - 6));
    return n && *n > 0 && *n < 10000 ? int(*n) : 0;
}

std::optional<int32_t> PlausibleThreshold(std::optional<int64_t> milliCelsius) {
    if (!milliCelsius || *milliCelsius <= 0 || *milliCelsius > kHottestThreshold) return std::nullopt;
    return int32_t(*milliCelsius);
}

void MarkPreferredSensor(std::vector<TemperatureSensor>& sensors) {
    TemperatureSensor* best = nullptr;
    int bestRank = -1;
    for (TemperatureSensor& s : sensors) {
        s.Preferred = false;
        const int rank = PackageRank(s);
        if (rank >= 0 && (!best || bestRank < 0 || rank < bestRank)) {
            best = &s;
            bestRank = rank;
        }
    }
    if (!best)
        for (TemperatureSensor& s : sensors)
            if (s.Ok && (!best || s.MilliCelsius > best->MilliCelsius)) best = &s;
    if (best) best->Preferred = true;
}

struct SensorSource::Input {
    QByteArray Path;         // from the class folder: "hwmon2/temp1_input"
    TemperatureSensor Info;  // everything but the reading
    KeptFile File;
    bool Unopenable = false;
};

struct SensorSource::Chip {
    bool Zone = false;
    QByteArray Entry;  // "hwmon2", "thermal_zone0"
    uint64_t Inode = 0;
    QString Name;       // chip name or zone type
    QString Device;     // the device it sits on, or the zone
    bool Shown = true;  // a zone a hwmon chip shows already is not
    std::vector<std::unique_ptr<Input>> Inputs;
};

SensorSource::SensorSource(const QString& root)
    : hwmon_(QFile::encodeName(root == QLatin1String("/") ? QString() : root) + "/sys/class/hwmon"),
      thermal_(QFile::encodeName(root == QLatin1String("/") ? QString() : root) + "/sys/class/thermal") {}

SensorSource::~SensorSource() = default;

void SensorSource::DescribeChip(Chip& chip) {
    const int folder = openat(hwmon_.Descriptor(), chip.Entry.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    // Drivers of old kernels keep the attributes in the device's folder.
    QByteArray prefix;
    QByteArray name = ReadSmallFile(folder, "name");
    if (name.isEmpty()) {
        prefix = "device/";
        name = ReadSmallFile(folder, "device/name");
    }
    chip.Name = QString::fromUtf8(name);
    chip.Device = QString::fromUtf8(LinkTargetName(folder, "device"));
    std::vector<int> indexes;
    for (const QByteArray& file : FileNames(folder, prefix.isEmpty() ? "." : "device"))
        if (const int n = TempInputIndex(file)) indexes.push_back(n);
    std::sort(indexes.begin(), indexes.end());
    QStringList labels;
    for (const int n : indexes) {
        const QByteArray stem = prefix + "temp" + QByteArray::number(n);
        labels << QString::fromUtf8(ReadSmallFile(folder, stem + "_label")).trimmed();
        auto input = std::make_unique<Input>();
        input->Path = chip.Entry + '/' + stem + "_input";
        input->Info.Chip = chip.Name;
        input->Info.CriticalMilliCelsius = PlausibleThreshold(ParseSysNumber(ReadSmallFile(folder, stem + "_crit")));
        input->Info.MaxMilliCelsius = PlausibleThreshold(ParseSysNumber(ReadSmallFile(folder, stem + "_max")));
        chip.Inputs.push_back(std::move(input));
    }
    // A label names a sensor only where it is the chip's only one of that text.
    for (size_t i = 0; i < chip.Inputs.size(); ++i) {
        const QString& label = labels[qsizetype(i)];
        chip.Inputs[i]->Info.Label =
            !label.isEmpty() && labels.count(label) == 1 ? label : QStringLiteral("temp%1").arg(indexes[i]);
    }
    close(folder);
}

void SensorSource::DescribeZone(Chip& zone) {
    const int folder = openat(thermal_.Descriptor(), zone.Entry.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    zone.Zone = true;
    zone.Name = QString::fromUtf8(ReadSmallFile(folder, "type"));
    zone.Device = QString::fromUtf8(zone.Entry);
    auto input = std::make_unique<Input>();
    input->Path = zone.Entry + "/temp";
    input->Info.Chip = zone.Name;
    input->Info.Label = QStringLiteral("temp");
    // The lowest critical trip point, where the zone has one.
    for (const QByteArray& file : FileNames(folder, ".")) {
        if (!file.startsWith("trip_point_") || !file.endsWith("_type")) continue;
        if (ReadSmallFile(folder, file.constData()) != "critical") continue;
        const QByteArray temp = file.first(file.size() - 4) + "temp";
        const auto critical = PlausibleThreshold(ParseSysNumber(ReadSmallFile(folder, temp.constData())));
        if (critical && (!input->Info.CriticalMilliCelsius || *critical < *input->Info.CriticalMilliCelsius))
            input->Info.CriticalMilliCelsius = critical;
    }
    zone.Inputs.push_back(std::move(input));
    close(folder);
}

void SensorSource::Index() {
    std::sort(chips_.begin(), chips_.end(), [](const auto& a, const auto& b) {
        if (a->Zone != b->Zone) return !a->Zone;
        if (a->Name != b->Name) return a->Name < b->Name;
        if (a->Device != b->Device) return a->Device < b->Device;
        return a->Entry < b->Entry;
    });
    QSet<QString> hwmonNames;
    for (const auto& c : chips_)
        if (!c->Zone) hwmonNames.insert(HwmonStyle(c->Name));
    QHash<QString, int> sharing;  // how many shown chips bear a name
    for (const auto& c : chips_) {
        c->Shown = !c->Name.isEmpty() && !(c->Zone && hwmonNames.contains(HwmonStyle(c->Name)));
        if (c->Shown) ++sharing[c->Name];
    }
    byId_.clear();
    for (const auto& c : chips_) {
        if (!c->Shown) continue;
        const QString at = c->Device.isEmpty() ? QString() : QLatin1Char('@') + c->Device;
        for (const auto& input : c->Inputs) {
            TemperatureSensor& info = input->Info;
            info.Id = c->Name + at + QLatin1Char('/') + info.Label;
            // Chips without a device of their own may share a name: their
            // folder's name tells them apart, for as long as it holds.
            if (byId_.contains(info.Id)) info.Id += QLatin1Char('#') + QString::fromUtf8(c->Entry);
            QString name = c->Name;
            if (sharing.value(c->Name) > 1 && !c->Device.isEmpty()) name += QLatin1Char(' ') + c->Device;
            if (!c->Zone) name += QLatin1Char(' ') + info.Label;
            info.Name = name;
            byId_.insert(info.Id, {c.get(), input.get()});
        }
    }
}

bool SensorSource::Rescan(bool lookForFolders) {
    bool hwmonChanged = false, thermalChanged = false;
    if (lookForFolders || !scanned_) {
        hwmon_.List(&hwmonChanged);
        thermal_.List(&thermalChanged);
    } else {
        hwmon_.ListIfOpen(&hwmonChanged);
        thermal_.ListIfOpen(&thermalChanged);
    }
    if (scanned_ && !hwmonChanged && !thermalChanged) return false;
    scanned_ = true;
    // Keep the chips still there (same name, same inode), describe the new
    // ones; those that went away close their files.
    std::vector<std::unique_ptr<Chip>> next;
    const auto take = [&](const KeptFolder::Entry& e, bool zone) {
        for (auto& c : chips_)
            if (c && c->Zone == zone && c->Entry == e.Name && c->Inode == e.Inode) {
                next.push_back(std::move(c));
                return;
            }
        if (!UsableAsPath(e.Name)) return;
        auto c = std::make_unique<Chip>();
        c->Entry = e.Name;
        c->Inode = e.Inode;
        if (zone)
            DescribeZone(*c);
        else
            DescribeChip(*c);
        next.push_back(std::move(c));
    };
    for (const KeptFolder::Entry& e : hwmon_.Entries()) take(e, false);
    for (const KeptFolder::Entry& e : thermal_.Entries())
        if (e.Name.startsWith("thermal_zone")) take(e, true);
    chips_.swap(next);
    next.clear();
    Index();
    return true;
}

bool SensorSource::ReadInput(const Chip& chip, Input& input, int32_t& milliCelsius, bool keep) {
    const int folder = chip.Zone ? thermal_.Descriptor() : hwmon_.Descriptor();
    if (keep && !input.File.IsOpen()) {
        // A file that cannot be opened is not tried again until its chip is made anew.
        if (input.Unopenable || !input.File.Open(folder, input.Path.constData())) {
            input.Unopenable = true;
            return false;
        }
    }
    char buffer[64];
    QByteArray once;
    QByteArrayView text;
    if (input.File.IsOpen()) {
        text = input.File.Read(buffer, sizeof buffer);
    } else {
        once = ReadSmallFile(folder, input.Path.constData());
        text = once;
    }
    const auto value = ParseSysNumber(text);
    if (!value) return false;
    milliCelsius = int32_t(std::clamp<int64_t>(*value, INT32_MIN, INT32_MAX));
    return true;
}

std::vector<TemperatureSensor> SensorSource::Sensors() {
    Rescan(true);
    std::vector<TemperatureSensor> all;
    for (const auto& c : chips_) {
        if (!c->Shown) continue;
        for (const auto& input : c->Inputs) {
            TemperatureSensor s = input->Info;
            s.Ok = ReadInput(*c, *input, s.MilliCelsius, false);
            if (!s.Ok) s.MilliCelsius = 0;
            all.push_back(std::move(s));
        }
    }
    MarkPreferredSensor(all);
    return all;
}

TemperatureSensor SensorSource::Read(const QString& id) {
    if (!scanned_) Rescan(true);
    auto it = byId_.constFind(id);
    // A sensor not seen yet may have come since: look at the folders again
    // (a listing, no open unless something is new).
    if (it == byId_.constEnd() && Rescan(false)) it = byId_.constFind(id);
    if (it == byId_.constEnd()) {
        TemperatureSensor none;
        none.Id = id;
        return none;
    }
    TemperatureSensor s = it->second->Info;
    s.Ok = ReadInput(*it->first, *it->second, s.MilliCelsius, true);
    if (s.Ok) return s;
    s.MilliCelsius = 0;
    // Unreadable: if its chip has gone, forget it (its files close); if it
    // came back anew, read that one.
    if (Rescan(false)) {
        it = byId_.constFind(id);
        if (it == byId_.constEnd()) return s;
        s = it->second->Info;
        s.Ok = ReadInput(*it->first, *it->second, s.MilliCelsius, true);
        if (!s.Ok) s.MilliCelsius = 0;
    }
    return s;
}
