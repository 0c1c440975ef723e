#pragma once
// What the meters with a gauge per device found (a sensor, a battery) share:
// the sections of their file that name devices, and the devices gone.

#include <QSet>
#include <QString>
#include <QStringList>

namespace DeviceGauges {
// Whether a device's name can be a section and be found by it again: the
// profile file trims blanks, ends a line at a line end, and keeps [Main] and
// [Status] for the meter.
bool UsableSection(const QString& name);
// The sections of file that name devices, in the file's order.
QStringList DeviceSections(const QString& file);
// Where name is among names, without regard to case as sections are found; -1 when not.
qsizetype IndexOf(const QStringList& names, const QString& name);
}  // namespace DeviceGauges

// The devices of a meter's gauges that went away or could not be read. Each
// loss is said on standard error in one line, not once per tick, and said
// again only after the device was back in between.
class GoneDevices {
public:
    // device: what the user would look for ("battery BAT0"); why: "not there".
    // Writes "KOVA: battery BAT0: not there" the first time.
    void Gone(const QString& device, const QString& why);
    void Back(const QString& device) { gone_.remove(device); }
    // Whether any device is gone: a tick that finds every one readable
    // need not name them.
    bool Any() const { return !gone_.isEmpty(); }
    bool IsGone(const QString& device) const { return gone_.contains(device); }

private:
    QSet<QString> gone_;
};
