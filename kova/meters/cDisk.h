#pragma once
#include <vector>

#include "kova/meters/DeviceGauges.h"
#include "kova/meters/MeterBase.h"
#include "platform/Platform.h"

// Disk activity ("Disk.ini", one section per whole disk, by the kernel's
// name): the share of the time between two readings in which the disk had a
// request under way (iostat's %util), with reads and writes a second for the
// tooltip. A disk that goes away shows no figure until it is back.
class cDisk : public MeterBase {
    Q_OBJECT
public:
    // Chooses the disks (DeviceGauges.h), reads Disk.ini and takes a first
    // reading, so that the first tick shows the activity since then.
    explicit cDisk(QObject* parent = nullptr);
    ~cDisk() override;  // writes Disk.ini

    // The busy share in percent, from a fresh reading.
    int32_t Used(int32_t i) override;

    QString DiskName(int32_t i) const;
    // The unit of the bytes a second: 0 to 3 ([Status] "Byte").
    int32_t StatusByte() const { return displayUnit_; }
    void SetStatusByte(int32_t value);  // 0 to 3; anything else is ignored

    // Those of disks a gauge is given by default: the ones that stay in the
    // machine, where it has any (optical drives, card readers and sticks are
    // the user's choice); else every one.
    static QStringList DefaultChoice(const std::vector<DiskActivity>& disks);
    // Every whole disk here now, as the last reading found them.
    const std::vector<DiskActivity>& Disks() const { return sample_.Disks; }
    // Gives a gauge to a disk that has none, with the settings of its section
    // where the file has one, else the defaults; its index.
    int32_t AddGauge(const QString& name);

    // What the last reading gave for a disk: the settings dialog's live
    // figures. Disks without a gauge are followed once asked for.
    struct Figure {
        bool Present = false;
        double Busy = 0.0;  // percent, 0 to 100
        double ReadsPerSecond = 0.0;
        double WritesPerSecond = 0.0;
        double ReadRate = 0.0;  // bytes per second
        double WriteRate = 0.0;
    };
    Figure FigureOf(const QString& name);
    // One reading for every gauge and every disk asked for.
    void Refresh();
    bool Readable() const { return sample_.Ok; }

protected:
    void Sample() override;
    int32_t SampledUsed(int32_t i) override;
    QString Figures(int32_t i) const override;
    bool HasFigure(int32_t i) const override;
    bool FollowsDevices() const override { return true; }

private:
    struct Tracked {
        QString Name;
        uint64_t Taken = 0;
        bool Present = false;
        // The counters of the reading before.
        uint64_t Reads = 0;
        uint64_t SectorsRead = 0;
        uint64_t Writes = 0;
        uint64_t SectorsWritten = 0;
        uint32_t BusyMilliseconds = 0;
        int64_t Time = 0;
        Figure Rates;
    };
    Tracked& Track(const QString& name);
    void Take(Tracked& t);
    const Tracked* GaugeOf(int32_t i) const;
    Tracked* GaugeOf(int32_t i);
    // Gives a gauge to each disk that came and that the meter would show,
    // and says gaugesChanged.
    void FollowArrivals();

    std::vector<Tracked> tracked_;
    std::vector<size_t> gaugeTrack_;
    DiskActivitySample sample_;
    uint64_t serial_ = 0;
    DeviceArrivals arrivals_;
    bool refreshing_ = false;
    GoneDevices gone_;
    // What standard error calls a disk: "disk sda".
    static QString Device(const QString& name);
};
