#pragma once
// The network interfaces: counters from /proc/net/dev, one read for all of
// them; link state, speed and kind from /sys/class/net/IF.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

#include "platform/Platform.h"
#include "platform/linux/ProcFile.h"
#include "platform/linux/SysFiles.h"

// One interface line of /proc/net/dev: the name as it stands in the text and
// the 16 counters (receive: bytes packets errs drop fifo frame compressed
// multicast; send: bytes packets errs drop fifo colls carrier compressed).
struct NetDevLine {
    QByteArrayView Name;
    uint64_t Fields[16] = {};
};

// The interface lines of /proc/net/dev, in order, into lines (reused: no
// allocation once it is large enough). The name ends at the last colon of its
// line, so a name with a colon in it is kept whole; the heading lines and lines
// with fewer than 16 numbers are skipped.
void ParseNetDev(QByteArrayView text, std::vector<NetDevLine>& lines);

// The interface's "up": operstate up, or unknown (a device that does not tell).
bool OperstateIsUp(QByteArrayView operstate);
// The link speed of /sys/class/net/IF/speed in Mbit/s; -1 when unknown.
int32_t ParseLinkSpeed(QByteArrayView speed);

class NetworkSource {
public:
    explicit NetworkSource(const QString& root);  // the folder that holds proc and sys
    ~NetworkSource();
    NetworkSource(const NetworkSource&) = delete;
    NetworkSource& operator=(const NetworkSource&) = delete;

    NetworkSample Sample();
    std::vector<NetworkInterface> Interfaces();
    NetworkLink Link(const QString& name);

private:
    struct Known;
    // Reads /proc/net/dev and brings known_ in line with it: interfaces gone
    // are forgotten (their files closed), new ones added undescribed.
    bool Refresh();
    Known* Find(QStringView name);
    void Describe(Known& k);
    NetworkLink ReadLink(Known& k, bool keep);

    QByteArray root_;  // encoded for the system
    ProcFile netDev_;
    std::vector<char> buffer_;
    std::vector<NetDevLine> lines_;
    std::vector<std::unique_ptr<Known>> known_;  // in the kernel's order
    std::vector<std::unique_ptr<Known>> next_;   // known_ as the next reading orders it
    int64_t time_ = 0;
};
