#include "platform/linux/NetworkSource.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cstring>

#include "platform/linux/TextScan.h"

using namespace textscan;

namespace {

// ARPHRD_LOOPBACK of /sys/class/net/IF/type.
constexpr QByteArrayView kLoopbackType = "772";

// A name that stays inside /sys/class/net as a path.
bool UsableAsPath(QByteArrayView name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

}  // namespace

void ParseNetDev(QByteArrayView text, std::vector<NetDevLine>& lines) {
    lines.clear();
    ForEachLine(text, [&](QByteArrayView line) {
        if (line.endsWith('\r')) line.chop(1);
        const qsizetype colon = line.lastIndexOf(':');
        if (colon < 0) return;
        NetDevLine parsed;
        parsed.Name = Trimmed(line.first(colon));
        if (parsed.Name.isEmpty()) return;
        const QByteArrayView counts = line.sliced(colon + 1);
        qsizetype pos = 0;
        for (uint64_t& field : parsed.Fields) {
            const auto n = NextWholeNumber(counts, pos);
            if (!n) return;
            field = *n;
        }
        lines.push_back(parsed);
    });
}

bool OperstateIsUp(QByteArrayView operstate) {
    const QByteArrayView state = Trimmed(operstate);
    return state == "up" || state == "unknown";
}

int32_t ParseLinkSpeed(QByteArrayView speed) {
    const auto n = WholeNumber(Trimmed(speed));  // "-1" has a sign: unknown
    if (!n || *n == 0 || *n > uint64_t(INT32_MAX)) return -1;
    return int32_t(*n);
}

struct NetworkSource::Known {
    QByteArray RawName;  // as /proc/net/dev has it
    QString Name;
    bool Described = false;
    bool HasFolder = false;  // its folder in /sys/class/net was found
    bool Loopback = false;
    bool Virtual = false;
    QString Type;
    QString Master;
    QByteArray Folder;  // its folder in /sys/class/net, encoded
    KeptFile Operstate;
    KeptFile Speed;
    char State[16] = {};  // the operstate last read, to tell when to read the speed again
    qsizetype StateSize = -1;
    int32_t SpeedMbps = -1;
};

NetworkSource::NetworkSource(const QString& root)
    : root_(QFile::encodeName(root == QLatin1String("/") ? QString() : root)), netDev_(root_ + "/proc/net/dev") {}

NetworkSource::~NetworkSource() = default;

bool NetworkSource::Refresh() {
    const QByteArrayView text = netDev_.Read(buffer_);
    if (text.isEmpty()) return false;
    time_ = MonotonicNanoseconds();
    ParseNetDev(text, lines_);
    // The kernel keeps its order, so each line is looked for first where the
    // one before it was found; what is left over has gone.
    std::vector<std::unique_ptr<Known>>& next = next_;
    next.clear();
    size_t hint = 0;
    for (const NetDevLine& line : lines_) {
        std::unique_ptr<Known>* found = nullptr;
        for (size_t n = 0; n < known_.size() && !found; ++n) {
            std::unique_ptr<Known>& k = known_[(hint + n) % known_.size()];
            if (k && k->RawName == line.Name) {
                found = &k;
                hint = (hint + n + 1) % known_.size();
            }
        }
        if (found) {
            next.push_back(std::move(*found));
        } else {
            auto k = std::make_unique<Known>();
            k->RawName = line.Name.toByteArray();
            k->Name = QString::fromUtf8(k->RawName);
            next.push_back(std::move(k));
        }
    }
    known_.swap(next);
    next.clear();  // closes the files of the interfaces that went away
    return true;
}

NetworkSource::Known* NetworkSource::Find(QStringView name) {
    for (const std::unique_ptr<Known>& k : known_)
        if (k->Name == name) return k.get();
    return nullptr;
}

void NetworkSource::Describe(Known& k) {
    k.Described = true;
    if (!UsableAsPath(k.RawName)) return;
    k.Folder = root_ + "/sys/class/net/" + k.RawName;
    const int folder = open(k.Folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    k.HasFolder = true;
    k.Loopback = ReadSmallFile(folder, "type") == kLoopbackType;
    // Hardware shows as the interface's "device" link; a bond, bridge, tunnel
    // or loopback has none.
    k.Virtual = !Exists(folder, "device");
    const QByteArray uevent = ReadSmallFile(folder, "uevent");
    ForEachLine(uevent, [&](QByteArrayView line) {
        if (line.startsWith("DEVTYPE=")) k.Type = QString::fromUtf8(line.sliced(8));
    });
    k.Master = QString::fromUtf8(LinkTargetName(folder, "master"));
    close(folder);
}

NetworkLink NetworkSource::ReadLink(Known& k, bool keep) {
    if (!k.Described) Describe(k);
    if (!k.HasFolder) return {};
    char buffer[64];
    QByteArray once;
    QByteArrayView state;
    if (keep && !k.Operstate.IsOpen()) {
        k.Operstate.Open(AT_FDCWD, QByteArray(k.Folder + "/operstate").constData());
        k.Speed.Open(AT_FDCWD, QByteArray(k.Folder + "/speed").constData());
    }
    if (k.Operstate.IsOpen()) {
        state = k.Operstate.Read(buffer, sizeof buffer);
    } else {
        once = ReadSmallFile(AT_FDCWD, QByteArray(k.Folder + "/operstate").constData());
        state = once;
    }
    state = Trimmed(state);
    if (state.isEmpty()) {
        // Gone, or made anew under the same name: its files are opened again
        // at the next call, while /proc/net/dev still lists it.
        Known fresh;
        fresh.RawName = k.RawName;
        fresh.Name = k.Name;
        k = std::move(fresh);
        return {};
    }
    NetworkLink link;
    link.Ok = true;
    link.Up = OperstateIsUp(state);
    // The speed is asked of the driver, which may have to ask the hardware:
    // read it again only when the link changed.
    const bool changed = k.StateSize != state.size() || std::memcmp(k.State, state.data(), size_t(state.size())) != 0;
    if (changed) {
        if (state.size() <= qsizetype(sizeof k.State)) {
            std::memcpy(k.State, state.data(), size_t(state.size()));
            k.StateSize = state.size();
        } else {
            k.StateSize = -1;
        }
        char speed[32];
        k.SpeedMbps = ParseLinkSpeed(
            k.Speed.IsOpen() ? k.Speed.Read(speed, sizeof speed)
                             : QByteArrayView(ReadSmallFile(AT_FDCWD, QByteArray(k.Folder + "/speed").constData())));
    }
    link.SpeedMbps = k.SpeedMbps;
    return link;
}

NetworkSample NetworkSource::Sample() {
    NetworkSample sample;
    if (!Refresh()) return sample;
    sample.Ok = true;
    sample.Time = time_;
    sample.Interfaces.resize(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i) {
        const uint64_t* f = lines_[i].Fields;
        NetworkCounters& c = sample.Interfaces[i];
        c.Name = known_[i]->Name;
        c.ReceivedBytes = f[0];
        c.ReceivedPackets = f[1];
        c.ReceiveErrors = f[2];
        c.ReceiveDrops = f[3];
        c.SentBytes = f[8];
        c.SentPackets = f[9];
        c.SendErrors = f[10];
        c.SendDrops = f[11];
    }
    return sample;
}

std::vector<NetworkInterface> NetworkSource::Interfaces() {
    std::vector<NetworkInterface> all;
    if (!Refresh()) return all;
    all.reserve(known_.size());
    for (const std::unique_ptr<Known>& k : known_) {
        NetworkInterface i;
        // Files of interfaces nobody watches are not kept open: a machine may
        // have hundreds of container interfaces.
        i.Link = ReadLink(*k, false);
        i.Name = k->Name;
        i.Loopback = k->Loopback;
        i.Virtual = k->Virtual;
        i.Type = k->Type;
        i.Master = k->Master;
        all.push_back(std::move(i));
    }
    return all;
}

NetworkLink NetworkSource::Link(const QString& name) {
    if (known_.empty()) Refresh();
    Known* k = Find(name);
    return k ? ReadLink(*k, true) : NetworkLink{};
}
