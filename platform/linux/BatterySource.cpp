/*
 * Turns a power supply's uevent text into a BatteryStatus and tracks which entries of
 * sys/class/power_supply are machine batteries. Batteries() lists the folder and reuses each Known
 * whose entry name and inode are unchanged. It calls Describe only for new entries; Describe reads
 * type, scope, maker and model once and opens the uevent file that is kept for later reads. Each
 * call then rereads every battery's uevent into one stack buffer and hands it to ParsePowerSupply,
 * which reads the figures and works out rate, percent and times from them.
 */
#include "platform/linux/BatterySource.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cmath>

#include "platform/linux/TextScan.h"

using namespace textscan;

namespace {

// The match is exact, case and spacing included; any other text, the empty view among them, gives
// Unknown.
BatteryState StateFrom(QByteArrayView status) {
    if (status == "Charging") return BatteryState::Charging;
    if (status == "Discharging") return BatteryState::Discharging;
    if (status == "Full") return BatteryState::Full;
    if (status == "Not charging") return BatteryState::NotCharging;
    return BatteryState::Unknown;
}

// Absolute value for figures the kernel may report signed. INT64_MIN has no positive counterpart
// in int64_t, so it maps to INT64_MAX instead of overflowing.
int64_t Magnitude(int64_t v) { return v < 0 ? (v == INT64_MIN ? INT64_MAX : -v) : v; }

// a × b ÷ c for the figures of a battery (µWh, µW, µV, hours in seconds),
// without overflowing on the way; 0 when c is 0.
int64_t Scaled(int64_t a, int64_t b, int64_t c) {
    if (c == 0) return 0;
    // The product is taken in double, so two large int64 factors cannot overflow. A result at or
    // past INT64_MAX saturates, and the cast truncates toward zero.
    const double v = double(a) * double(b) / double(c);
    return v >= double(INT64_MAX) ? INT64_MAX : int64_t(v);
}

}  // namespace

// Only the first line whose text before '=' is exactly key counts. For key "POWER_SUPPLY_SCOPE",
// the line "POWER_SUPPLY_SCOPE=Device" gives "Device", while "POWER_SUPPLY_SCOPE_X=1" is passed
// over because the character at key's length is not '='. The size test keeps line[key.size()] in
// range.
QByteArrayView UeventValue(QByteArrayView uevent, QByteArrayView key) {
    QByteArrayView found;
    bool have = false;
    ForEachLine(uevent, [&](QByteArrayView line) {
        if (have || line.size() <= key.size() || line[key.size()] != '=' || !line.startsWith(key)) return;
        found = line.sliced(key.size() + 1);
        have = true;
    });
    return found;
}

void ParsePowerSupply(QByteArrayView uevent, BatteryStatus& status) {
    // A supply that leaves out PRESENT counts as present, and so does one whose PRESENT value does
    // not parse.
    bool present = true;
    QByteArrayView state;
    std::optional<int64_t> capacity, energyNow, energyFull, powerNow, chargeNow, chargeFull, currentNow, voltageNow,
        toEmpty, toFull;
    const struct {
        QByteArrayView key;
        std::optional<int64_t>* slot;
    } numbers[] = {
        {"CAPACITY", &capacity},       {"ENERGY_NOW", &energyNow},   {"ENERGY_FULL", &energyFull},
        {"POWER_NOW", &powerNow},      {"CHARGE_NOW", &chargeNow},   {"CHARGE_FULL", &chargeFull},
        {"CURRENT_NOW", &currentNow},  {"VOLTAGE_NOW", &voltageNow}, {"TIME_TO_EMPTY_NOW", &toEmpty},
        {"TIME_TO_FULL_NOW", &toFull},
    };
    ForEachLine(uevent, [&](QByteArrayView line) {
        if (!line.startsWith("POWER_SUPPLY_")) return;
        // 13 is the length of "POWER_SUPPLY_", so key is what follows that prefix, e.g.
        // "ENERGY_NOW".
        line = line.sliced(13);
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) return;
        const QByteArrayView key = line.first(eq);
        const QByteArrayView value = line.sliced(eq + 1);
        if (key == "PRESENT") {
            present = ParseSysNumber(value).value_or(1) != 0;
        } else if (key == "STATUS") {
            state = Trimmed(value);
        } else {
            // The first parsed value of a key wins. A value that fails to parse leaves the slot
            // empty, so a later line with the same key can still fill it.
            for (const auto& n : numbers)
                if (key == n.key && !*n.slot) *n.slot = ParseSysNumber(value);
        }
    });

    // Every derived field is reset before any early return, so a status reused across calls
    // carries nothing stale.
    status.Ok = false;
    status.State = StateFrom(state);
    status.Percent = 0;
    status.CountsCharge = false;
    status.Remaining = status.FullCapacity = status.Rate = 0;
    status.SecondsToEmpty.reset();
    status.SecondsToFull.reset();
    if (!present) return;

    // Energy where the battery tells it, else charge; the rate in the same
    // kind, worked out through the voltage where only the other is told.
    if (energyNow && energyFull && *energyFull > 0) {
        status.Remaining = std::max<int64_t>(*energyNow, 0);
        status.FullCapacity = *energyFull;
        // The kernel's power figure wins. Otherwise current × voltage ÷ 1,000,000 gives µW, e.g.
        // 1,500,000 µA at 12,000,000 µV gives 18,000,000 µW.
        if (powerNow)
            status.Rate = Magnitude(*powerNow);
        else if (currentNow && voltageNow)
            status.Rate = Scaled(Magnitude(*currentNow), Magnitude(*voltageNow), 1000000);
    } else if (chargeNow && chargeFull && *chargeFull > 0) {
        status.CountsCharge = true;
        status.Remaining = std::max<int64_t>(*chargeNow, 0);
        status.FullCapacity = *chargeFull;
        // The reverse of the energy case: power × 1,000,000 ÷ voltage gives µA, e.g. 18,000,000 µW
        // at 12,000,000 µV gives 1,500,000 µA.
        if (currentNow)
            status.Rate = Magnitude(*currentNow);
        else if (powerNow && voltageNow && *voltageNow != 0)
            status.Rate = Scaled(Magnitude(*powerNow), 1000000, Magnitude(*voltageNow));
    }
    // The kernel's CAPACITY wins, clamped to 0..100. Otherwise the share is rounded, e.g.
    // 45,000,000 of 50,000,000 gives 90. With neither, the function returns with Ok false and only
    // State filled in.
    if (capacity) {
        status.Percent = int32_t(std::clamp<int64_t>(*capacity, 0, 100));
    } else if (status.FullCapacity > 0) {
        // A new battery may hold a little more than it says it can.
        const double share = std::nearbyint(double(status.Remaining) * 100 / double(status.FullCapacity));
        status.Percent = int32_t(std::clamp(share, 0.0, 100.0));
    } else {
        return;
    }
    status.Ok = true;

    // A time is worked out only for the state it applies to, and the kernel's own figure is used
    // when positive. Otherwise it is amount ÷ rate in hours × 3600: 45,000,000 µWh at 18,000,000
    // µW gives 9,000 s to empty, and (50,000,000 − 45,000,000) at the same rate gives 1,000 s to
    // full.
    if (status.State == BatteryState::Discharging) {
        if (toEmpty && *toEmpty > 0)
            status.SecondsToEmpty = *toEmpty;
        else if (status.Rate > 0 && status.FullCapacity > 0)
            status.SecondsToEmpty = Scaled(status.Remaining, 3600, status.Rate);
    } else if (status.State == BatteryState::Charging) {
        if (toFull && *toFull > 0)
            status.SecondsToFull = *toFull;
        else if (status.Rate > 0 && status.FullCapacity > status.Remaining)
            status.SecondsToFull = Scaled(status.FullCapacity - status.Remaining, 3600, status.Rate);
    }
}

// One entry of the power_supply folder as last described. Entries that are not batteries stay in
// known_ too, so they are not described again at every call.
struct BatterySource::Known {
    QByteArray Entry;  // its name in the folder
    // Together with Entry, this tells a folder replaced under the same name apart from the one
    // already described.
    uint64_t Inode = 0;
    bool Battery = false;  // a battery of the machine (not a mains adapter, nor a mouse's battery)
    QString Name;
    QString Model;
    KeptFile Uevent;
};

// A root of "/" becomes an empty prefix, so the folder is "/sys/class/power_supply" rather than
// "//sys/...". Any other root is put in front.
BatterySource::BatterySource(const QString& root)
    : folder_(QFile::encodeName(root == QLatin1String("/") ? QString() : root) + "/sys/class/power_supply") {}

BatterySource::~BatterySource() = default;

// The entry is opened relative to the listed folder's descriptor. When that fails, k keeps Battery
// false and is skipped by later calls until the entry changes.
void BatterySource::Describe(Known& k) {
    const int folder = openat(folder_.Descriptor(), k.Entry.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    const QByteArray uevent = ReadSmallFile(folder, "uevent");
    // A wireless mouse's or keyboard's battery has the scope Device.
    k.Battery = ReadSmallFile(folder, "type") == "Battery" && UeventValue(uevent, "POWER_SUPPLY_SCOPE") != "Device";
    if (k.Battery) {
        k.Name = QString::fromUtf8(k.Entry);
        const QByteArrayView maker = Trimmed(UeventValue(uevent, "POWER_SUPPLY_MANUFACTURER"));
        const QByteArrayView model = Trimmed(UeventValue(uevent, "POWER_SUPPLY_MODEL_NAME"));
        // Maker and model are joined with a space and trimmed, so no stray space is left when only
        // one of them is given.
        k.Model = (QString::fromUtf8(maker) + QLatin1Char(' ') + QString::fromUtf8(model)).trimmed();
        // This is opened while folder is still open, since it is named relative to that
        // descriptor. Only batteries get a kept uevent file.
        k.Uevent.Open(folder, "uevent");
    }
    close(folder);
}

std::vector<BatteryStatus> BatterySource::Batteries() {
    std::vector<BatteryStatus> all;
    bool changed = false;
    // The folder is looked for once; a machine without it has no power supply class.
    const bool listed = looked_ ? folder_.ListIfOpen(&changed) : folder_.List(&changed);
    looked_ = true;
    // When the folder cannot be listed, every Known is dropped and no battery is returned.
    if (!listed) {
        known_.clear();
        return all;
    }
    if (changed) {
        // Keep what is still there (the same name and inode), describe what is
        // new; what went away is closed.
        std::vector<std::unique_ptr<Known>> next;
        for (const KeptFolder::Entry& e : folder_.Entries()) {
            // Entries can be null only because an earlier match moved them into next; the test
            // skips them.
            auto same = std::find_if(known_.begin(), known_.end(), [&](const std::unique_ptr<Known>& k) {
                return k && k->Entry == e.Name && k->Inode == e.Inode;
            });
            if (same != known_.end()) {
                next.push_back(std::move(*same));
                continue;
            }
            auto k = std::make_unique<Known>();
            k->Entry = e.Name;
            k->Inode = e.Inode;
            Describe(*k);
            next.push_back(std::move(k));
        }
        // Sorting by entry name gives the returned list a stable order. Entries left behind in
        // known_ are destroyed with next after the swap.
        std::sort(next.begin(), next.end(), [](const auto& a, const auto& b) { return a->Entry < b->Entry; });
        known_.swap(next);
    }
    // One buffer serves each battery in turn, because each uevent is parsed before the next read
    // overwrites it.
    char buffer[4096];
    for (const std::unique_ptr<Known>& k : known_) {
        if (!k->Battery) continue;
        BatteryStatus status;
        status.Name = k->Name;
        status.Model = k->Model;
        // Unreadable (a battery taken out of its bay may answer errors) is not Ok.
        ParsePowerSupply(k->Uevent.Read(buffer, sizeof buffer), status);
        all.push_back(std::move(status));
    }
    return all;
}
