/*
 * Decides which devices of a per-device meter get gauges, from its profile file's usable sections
 * and the devices present, then follows devices that arrive or vanish between readings. Choose's
 * Absent and Listed feed DeviceArrivals::Start. GoneDevices reports each loss once through
 * ReportDeviceLine, until Back clears it.
 */
#include "kova/meters/DeviceGauges.h"

#include <unistd.h>

#include <algorithm>

#include "common/UiSeam.h"
#include "common/mFileOperation.h"
#include "common/mIniFile.h"

namespace {
// Other_Control covers the C0 characters, DEL and the C1 characters.
bool IsControl(QChar c) { return c.category() == QChar::Other_Control; }
}  // namespace

namespace DeviceGauges {

bool UsableSection(const QString& name) {
    // A name with blanks at either end would come back trimmed from the file and no longer match
    // its device.
    if (name.isEmpty() || name != name.trimmed()) return false;
    if (name.compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Status"), Qt::CaseInsensitive) == 0)
        return false;
    return std::none_of(name.begin(), name.end(), IsControl);
}

QStringList DeviceSections(const QString& file) {
    QStringList names;
    // A missing file yields no sections rather than an error.
    if (FileExists(file)) ReadIniSectionNames(names, file);
    names.removeIf([](const QString& n) { return !UsableSection(n); });
    return names;
}

qsizetype IndexOf(const QStringList& names, const QString& name) {
    for (qsizetype k = 0; k < names.size(); ++k)
        if (names[k].compare(name, Qt::CaseInsensitive) == 0) return k;
    return -1;
}

Choice Choose(const QString& file, const QStringList& present, const QStringList& byDefault) {
    Choice choice;
    for (const QString& name : DeviceSections(file)) {
        if (IndexOf(choice.Listed, name) >= 0) continue;  // the first of two spellings wins
        choice.Listed << name;
        // A listed device that is present gets a gauge; one that is missing goes to Absent unless
        // its Enabled key is false, which leaves it only in Listed.
        if (present.contains(name))
            choice.Sections << name;
        else if (ReadIniBool(name, QStringLiteral("Enabled"), true, file))
            choice.Absent << name;
    }
    // taken starts as Listed, so a default device the file names in any capitals is not added a
    // second time: with a section [ETH0], a present eth0 gets no second gauge.
    QStringList taken = choice.Listed;
    for (const QString& name : byDefault)
        if (present.contains(name) && UsableSection(name) && IndexOf(taken, name) < 0) {
            taken << name;
            choice.Sections << name;
        }
    return choice;
}

}  // namespace DeviceGauges

void DeviceArrivals::Start(const QStringList& present, const DeviceGauges::Choice& choice) {
    started_ = true;
    // Every device present at start counts as seen, so Known returns false only for later
    // arrivals; before Start it is true for every device.
    seen_ = QSet<QString>(present.begin(), present.end());
    absent_ = choice.Absent;
    listed_ = choice.Listed;
}

bool DeviceArrivals::Known(const QString& name) {
    if (!started_ || seen_.contains(name)) return true;
    seen_.insert(name);
    return false;
}

bool DeviceArrivals::Wanted(const QString& name, bool byDefault) const {
    // A default device qualifies only if the file has no section for it in any capitals; a named
    // one must have been shown yet missing at start.
    return Named(name) || (byDefault && DeviceGauges::UsableSection(name) && DeviceGauges::IndexOf(listed_, name) < 0);
}

void GoneDevices::Gone(const QString& device, const QString& why) {
    if (gone_.contains(device)) return;
    gone_.insert(device);
    ReportDeviceLine(device + QStringLiteral(": ") + why);
}

void ReportDeviceLine(const QString& text) {
    // A device's name comes from the kernel's files: nothing in it may break the line.
    QString line = text;
    // Each control character becomes '?', so a newline in a name cannot split the report.
    std::replace_if(line.begin(), line.end(), IsControl, QLatin1Char('?'));
    const QByteArray bytes = (AppTitle() + QStringLiteral(": ") + line + QLatin1Char('\n')).toLocal8Bit();
    (void)!::write(STDERR_FILENO, bytes.constData(), size_t(bytes.size()));
}
