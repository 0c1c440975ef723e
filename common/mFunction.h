#pragma once
#include <QString>
#include <cstdint>

// Windows platform code of the running system (2: NT family) and its name
// ("Windows 2000" and "Windows XP" allow translucency); set by DetectWindowsVersion.
extern int32_t PlatformId;
extern QString WindowsVersionName;

void DetectWindowsVersion();
QString GetSystemDir();
void EnableShutdownPrivilege();
QString ToHexColorText(int32_t value);
// True where whole-window translucency is offered (the old "2000 or XP" gate).
bool TranslucencyAvailable();
