#pragma once
// Batteries: the folders of /sys/class/power_supply of type Battery, each read
// through its uevent file, which holds every figure of the battery at once.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

#include "platform/Platform.h"
#include "platform/linux/SysFiles.h"

// The figures of a power supply's uevent text (POWER_SUPPLY_STATUS=...,
// POWER_SUPPLY_CAPACITY=...) into status: state, charge, energy or charge
// now and full, the rate and the times to empty and to full. Ok is false for a
// battery that is not present or tells neither its capacity nor what is left
// of what; Name and Model are left as they are.
void ParsePowerSupply(QByteArrayView uevent, BatteryStatus& status);
// The value of one KEY=value line of a uevent text; empty when there is none.
QByteArrayView UeventValue(QByteArrayView uevent, QByteArrayView key);

class BatterySource {
public:
    explicit BatterySource(const QString& root);
    ~BatterySource();
    BatterySource(const BatterySource&) = delete;
    BatterySource& operator=(const BatterySource&) = delete;

    std::vector<BatteryStatus> Batteries();

private:
    struct Known;
    void Describe(Known& k);

    KeptFolder folder_;
    bool looked_ = false;  // the folder was looked for once
    std::vector<std::unique_ptr<Known>> known_;
};
