#pragma once
// What the meters with a gauge per device found (a sensor, a battery, a
// network interface, a disk) share: the sections of their file that name
// devices, which devices get gauges, the devices that come and those gone.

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

// The devices with gauges of a meter that shows some of those here.
struct Choice {
    // Each a section of the file: first those the file has a section for and
    // that are here now, in the file's order, then those here now that the
    // file does not name and that are shown by default, in the order given.
    QStringList Sections;
    // Devices whose section says they are shown but that are not here: they
    // get no gauge, and their sections stay in the file as they are.
    QStringList Absent;
    // Every device the file has a section for, here or not.
    QStringList Listed;
};
// present: every device here now that could have a gauge; byDefault: those
// of them given a gauge when the file does not name them. A name that cannot
// be a section of its own (UsableSection, or one the file already has in
// other capitals) gets none.
Choice Choose(const QString& file, const QStringList& present, const QStringList& byDefault);
}  // namespace DeviceGauges

// The devices of a meter's source from one reading to the next, to tell
// when one comes that the meter would give a gauge.
class DeviceArrivals {
public:
    // What the meter was made with: the devices here then, and its choice.
    void Start(const QStringList& present, const DeviceGauges::Choice& choice);
    // False the first time a device is met after the start, then true.
    bool Known(const QString& name);
    // The file has the device shown, and it was not there at the start.
    bool Named(const QString& name) const { return absent_.contains(name); }
    // Whether a device that came gets a gauge: the file has it shown, or
    // names it not and byDefault says it gets one.
    bool Wanted(const QString& name, bool byDefault) const;

private:
    bool started_ = false;
    QSet<QString> seen_;
    QStringList absent_;
    QStringList listed_;
};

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

// One line on standard error: the program's name, a colon and text.
void ReportDeviceLine(const QString& text);
