#pragma once
// What the meters with a gauge per device of the machine share (network
// interfaces, disks): which devices have gauges, and the line on standard
// error when one is not there.

#include <QSet>
#include <QString>
#include <QStringList>

struct DeviceChoice {
    // The devices with a gauge, each a section of the file: first those the
    // file has a section for and that are here now, in the file's order, then
    // those here now that the file does not name yet and that are shown by
    // default, in the order given.
    QStringList Sections;
    // Devices whose section says they are shown but that are not here: they
    // get no gauge, and their sections stay in the file as they are.
    QStringList Absent;
    // Every device the file has a section for, here or not.
    QStringList Listed;
};

// present: every device here now that could have a gauge; byDefault: those
// of them a gauge is given when the file does not name them. A name that
// cannot be a section of its own ("Main", "Status", or the name of another
// section spelled in other capitals, which profile files do not tell apart)
// gets no gauge.
DeviceChoice ChooseDevices(const QString& file, const QStringList& present, const QStringList& byDefault);

// The devices of a meter's source from one reading to the next, to tell
// when one comes that the meter made afresh would give a gauge.
class DeviceArrivals {
public:
    // What the meter was made with: the devices here then, and its choice.
    void Start(const QStringList& present, const DeviceChoice& choice);
    // False the first time a device is met after the start, then true.
    bool Known(const QString& name);
    // The file has the device shown, and it was not there at the start.
    bool Named(const QString& name) const { return absent_.contains(name); }
    // Whether a device that came gets a gauge once the meter is made afresh:
    // the file has it shown, or names it not and byDefault says it gets one.
    bool Wanted(const QString& name, bool byDefault) const;

private:
    bool started_ = false;
    QSet<QString> seen_;
    QStringList absent_;
    QStringList listed_;
};

// Whether name can be a device's section beside those of sections.
bool UsableDeviceSection(const QString& name, const QStringList& sections);

// One line on standard error: the program's name, a colon and text.
void ReportDeviceLine(const QString& text);
