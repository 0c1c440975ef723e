#include "kova/meters/DeviceGauges.h"

#include <unistd.h>

#include <algorithm>

#include "common/UiSeam.h"
#include "common/mFileOperation.h"
#include "common/mIniFile.h"

namespace {
bool IsControl(QChar c) { return c.category() == QChar::Other_Control; }
}  // namespace

namespace DeviceGauges {

bool UsableSection(const QString& name) {
    if (name.isEmpty() || name != name.trimmed()) return false;
    if (name.compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Status"), Qt::CaseInsensitive) == 0)
        return false;
    return std::none_of(name.begin(), name.end(), IsControl);
}

QStringList DeviceSections(const QString& file) {
    QStringList names;
    if (FileExists(file)) ReadIniSectionNames(names, file);
    names.removeIf([](const QString& n) { return !UsableSection(n); });
    return names;
}

qsizetype IndexOf(const QStringList& names, const QString& name) {
    for (qsizetype k = 0; k < names.size(); ++k)
        if (names[k].compare(name, Qt::CaseInsensitive) == 0) return k;
    return -1;
}

}  // namespace DeviceGauges

void GoneDevices::Gone(const QString& device, const QString& why) {
    if (gone_.contains(device)) return;
    gone_.insert(device);
    // A device's name comes from the kernel's files: nothing in it may break the line.
    QString name = device;
    std::replace_if(name.begin(), name.end(), IsControl, QLatin1Char('?'));
    const QByteArray line =
        (AppTitle() + QStringLiteral(": ") + name + QStringLiteral(": ") + why + QLatin1Char('\n')).toLocal8Bit();
    (void)!::write(STDERR_FILENO, line.constData(), size_t(line.size()));
}
