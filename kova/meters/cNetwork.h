#pragma once
#include <optional>
#include <vector>

#include "kova/meters/DeviceGauges.h"
#include "kova/meters/MeterBase.h"
#include "platform/Platform.h"

// Throughput of network interfaces ("Network.ini", one section per interface
// name). The pie is the rate as a share of the link's speed, or of the
// gauge's Maximum where the link does not tell its speed (wireless, virtual
// adapters); the middle shows the rate ("1.2M"). An interface that goes away
// or whose link is down shows no figure until it is back.
class cNetwork : public MeterBase {
    Q_OBJECT
public:
    enum Direction : int32_t { Both = 0, Receive = 1, Send = 2 };
    static constexpr int32_t kDefaultMaximum = 100;  // Mbit/s

    // Chooses the interfaces (DeviceGauges.h), reads Network.ini and takes a
    // first reading, so that the first tick shows the rate since then.
    explicit cNetwork(QObject* parent = nullptr);
    ~cNetwork() override;  // writes Network.ini

    // The share in percent, from a fresh reading.
    int32_t Used(int32_t i) override;

    QString InterfaceName(int32_t i) const;
    // Which way the gauge counts: both ways added, or one ([section] "Direction").
    int32_t GaugeDirection(int32_t i) const;
    void SetGaugeDirection(int32_t i, int32_t value);  // 0 to 2; anything else is ignored
    // The full scale in Mbit/s where the link does not tell its speed ("Maximum").
    int32_t Maximum(int32_t i) const;
    void SetMaximum(int32_t i, int32_t value);  // above 0; anything else is ignored
    // The unit of the exact figures: 0 to 3, in bytes or in bits ([Status] "Byte", "Bits").
    int32_t StatusByte() const { return displayUnit_; }
    void SetStatusByte(int32_t value);  // 0 to 3; anything else is ignored
    bool Bits() const { return bits_; }
    void SetBits(bool value) { bits_ = value; }

    // Whether an interface is one a gauge may be given by default: not
    // loopback, not a member of a bond or bridge (its traffic is counted
    // again on the master), and no virtual device but a bond.
    static bool Eligible(const NetworkInterface& i);
    // Those of interfaces a gauge is given by default: the eligible ones that
    // are up, or where none is, every eligible one (a machine started before
    // its network is connected still has a gauge).
    static QStringList DefaultChoice(const std::vector<NetworkInterface>& interfaces);
    // Every interface here now but loopback, as the platform describes it.
    static std::vector<NetworkInterface> Interfaces();
    // Gives a gauge to an interface that has none, with the settings of its
    // section where the file has one, else the defaults; its index.
    int32_t AddGauge(const QString& name);

    // What the last reading gave for an interface: the settings dialog's
    // live figures. Interfaces without a gauge are followed once asked for.
    struct Figure {
        bool Present = false;  // in the reading
        bool Up = true;        // its link is up, or could not be told
        int32_t SpeedMbps = -1;
        double ReceiveRate = 0.0;  // bytes per second
        double SendRate = 0.0;
    };
    Figure FigureOf(const QString& name);
    // One reading for every gauge and every interface asked for.
    void Refresh();
    // Whether the last reading could be had at all.
    bool Readable() const { return sample_.Ok; }

protected:
    // One reading of every interface per tick; each gauge takes its figures from it.
    void Sample() override;
    int32_t SampledUsed(int32_t i) override;
    QString Figures(int32_t i) const override;
    QString GaugeText(int32_t i) const override;
    bool HasFigure(int32_t i) const override;
    bool FollowsDevices() const override { return true; }
    void SaveKindSettings(IniBatch& ini) override;

private:
    // What is kept of an interface from one reading to the next.
    struct Tracked {
        QString Name;
        uint64_t Taken = 0;  // the serial of the reading it last took
        bool Present = false;
        uint64_t Received = 0;
        uint64_t Sent = 0;
        int64_t Time = 0;
        double ReceiveRate = 0.0;
        double SendRate = 0.0;
        std::optional<NetworkLink> Link;
        int64_t LinkTime = 0;
    };
    Tracked& Track(const QString& name);
    // Brings t up to the last reading.
    void Take(Tracked& t);
    Tracked* GaugeOf(int32_t i);
    const Tracked* GaugeOf(int32_t i) const;
    double Throughput(const Tracked& t, int32_t i) const;
    // The full scale in bits per second: the link's speed, or the maximum.
    double Capacity(const Tracked& t, int32_t i) const;
    bool Shows(const Tracked& t) const;
    // Gives a gauge to each interface that came and that the meter would
    // show (at once where the file names it, else once its link is up), and
    // says gaugesChanged.
    void FollowArrivals();

    std::vector<int32_t> direction_;
    std::vector<int32_t> maximum_;
    bool bits_ = false;
    std::vector<Tracked> tracked_;
    std::vector<size_t> gaugeTrack_;  // gauge i's entry of tracked_
    NetworkSample sample_;
    uint64_t serial_ = 0;
    DeviceArrivals arrivals_;
    QStringList waiting_;  // interfaces that came, shown once their link is up
    bool refreshing_ = false;
    GoneDevices gone_;
    // What standard error calls an interface: "interface wlan0".
    static QString Device(const QString& name);
};
