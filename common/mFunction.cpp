/*
 * Asks the current platform for its version record, keeps its platform code and a name from a
 * fixed Windows table in two globals, and answers feature questions from them: the resource meter
 * by family, translucency by name or by the platform. DetectWindowsVersion must run before
 * TranslucencyAvailable reads the name. The rest are small helpers for rounding, colour text and
 * the system folder.
 */
#include "common/mFunction.h"

#include <cmath>

#include "platform/Platform.h"

// Until DetectWindowsVersion runs, these hold Win32s and an empty name.
PlatformFamily PlatformId = PlatformFamily::Win32s;
QString WindowsVersionName;

namespace {

QString VersionName(const VersionInfo& v) {
    switch (static_cast<PlatformFamily>(v.PlatformId)) {
        case PlatformFamily::Win32s:
        case PlatformFamily::Windows9x:
            // Minor below 10 is 95 and exactly 10 is 98; only the exact first build gets the plain
            // name, so minor 0 with build 1111 gives "Windows 95 SP1".
            if (v.MinorVersion < 10)
                return v.BuildNumber == 950 ? QStringLiteral("Windows 95") : QStringLiteral("Windows 95 SP1");
            if (v.MinorVersion == 10)
                return v.BuildNumber == 1998 ? QStringLiteral("Windows 98") : QStringLiteral("Windows 98 SP1");
            return QStringLiteral("Windows ME");
        case PlatformFamily::NT:
            if (v.MajorVersion == 3) return QStringLiteral("Windows NT 3.51");
            if (v.MajorVersion == 4) return QStringLiteral("Windows NT 4.0");
            if (v.MajorVersion == 5)
                return v.MinorVersion == 0 ? QStringLiteral("Windows 2000") : QStringLiteral("Windows XP");
            // Later NT versions and Linux have no name: nothing old-Windows-specific applies to them.
            return QString();
        case PlatformFamily::CE:
            if (v.MajorVersion == 1) return QStringLiteral("Windows CE 1.0");
            if (v.MajorVersion == 2)
                return v.MinorVersion == 0 ? QStringLiteral("Windows CE 2.0") : QStringLiteral("Windows CE 2.1");
            return QStringLiteral("Windows CE 3.0");
        default:
            return QStringLiteral("？？？？？？？");
    }
}

}  // namespace

void DetectWindowsVersion() {
    const VersionInfo v = CurrentPlatform().GetVersion();
    PlatformId = static_cast<PlatformFamily>(v.PlatformId);
    WindowsVersionName = VersionName(v);
}

bool HasResourceMeter(PlatformFamily family) {
    return family == PlatformFamily::Win32s || family == PlatformFamily::Windows9x;
}

double RoundHalfEven(double x) {
    // Exact halves go to the even neighbour: 2.5 gives 2*round(1.25) = 2, 3.5 gives 2*round(1.75)
    // = 4, and -2.5 gives -2.
    if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
    return std::round(x);
}

QString GetSystemDir() { return CurrentPlatform().GetSystemDirectory(); }

void EnableShutdownPrivilege() {}

QString ToHexColorText(int32_t value) {
    // The unsigned cast makes a negative value print as eight hex digits instead of a minus sign.
    return QString::number(static_cast<uint32_t>(value), 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

bool TranslucencyAvailable() {
    if (WindowsVersionName == QStringLiteral("Windows 2000") || WindowsVersionName == QStringLiteral("Windows XP"))
        return true;
    // With no platform yet, translucency is off.
    Platform* platform = CurrentPlatformOrNull();
    return platform && platform->CanMakeTranslucent();
}
