/*
 * Decides which device sections of a meter's profile file get gauges, and notices devices that
 * show up after the meter was made. ChooseDevices reads the file's section names once. It keeps
 * present devices in file order, records enabled sections whose device is missing, and then
 * appends default devices the file does not name. DeviceArrivals is primed with Start from the
 * same present list and choice; until then Known treats every name as already known.
 * ReportDeviceLine writes one line straight to standard error.
 */
#include "kova/meters/MeterDevices.h"

#include <unistd.h>

#include "common/UiSeam.h"
#include "common/mFileOperation.h"
#include "common/mIniFile.h"

namespace {
// Compared without case, so "main" and "STATUS" are refused as well.
bool IsReserved(const QString& name) {
    return name.compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Status"), Qt::CaseInsensitive) == 0;
}
}  // namespace

bool UsableDeviceSection(const QString& name, const QStringList& sections) {
    if (name.isEmpty() || IsReserved(name)) return false;
    // A name matching an earlier section in all but capitals is refused: with sections {"eth0"},
    // "ETH0" gives false.
    for (const QString& s : sections)
        if (s.compare(name, Qt::CaseInsensitive) == 0) return false;
    return true;
}

DeviceChoice ChooseDevices(const QString& file, const QStringList& present, const QStringList& byDefault) {
    DeviceChoice choice;
    QStringList named;
    // With no file, named stays empty and every gauge comes from byDefault.
    if (FileExists(file)) ReadIniSectionNames(named, file);
    QStringList listed;  // every device section of the file, each once
    for (const QString& name : named) {
        // A section repeated in the file, even in other capitals, is taken only the first time.
        if (!UsableDeviceSection(name, listed)) continue;
        listed << name;
        // A section whose device is missing is recorded only when its Enabled key is true or
        // absent.
        if (present.contains(name))
            choice.Sections << name;
        else if (ReadIniBool(name, QStringLiteral("Enabled"), true, file))
            choice.Absent << name;
    }
    // Listed is copied before the defaults are added, so it holds only the file's sections; the
    // loop below still adds to the local list, so a name given twice in byDefault gets one gauge.
    choice.Listed = listed;
    for (const QString& name : byDefault)
        if (present.contains(name) && UsableDeviceSection(name, listed)) {
            listed << name;
            choice.Sections << name;
        }
    return choice;
}

void DeviceArrivals::Start(const QStringList& present, const DeviceChoice& choice) {
    started_ = true;
    // Devices present at the start are marked seen, so they never count as arrivals.
    seen_ = QSet<QString>(present.begin(), present.end());
    absent_ = choice.Absent;
    listed_ = choice.Listed;
}

bool DeviceArrivals::Known(const QString& name) {
    // Before Start, every name is reported as known.
    if (!started_ || seen_.contains(name)) return true;
    seen_.insert(name);
    return false;
}

bool DeviceArrivals::Wanted(const QString& name, bool byDefault) const {
    return Named(name) || (byDefault && UsableDeviceSection(name, listed_));
}

void ReportDeviceLine(const QString& text) {
    // The write's result is ignored; the negation only keeps a warn-unused-result attribute quiet.
    const QByteArray line = (AppTitle() + QStringLiteral(": ") + text + QLatin1Char('\n')).toLocal8Bit();
    (void)!::write(STDERR_FILENO, line.constData(), size_t(line.size()));
}
