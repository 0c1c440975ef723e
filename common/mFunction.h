#pragma once
#include <QString>
#include <cstdint>

// The Windows platform codes of the version query. Linux answers NT.
enum class PlatformFamily : int32_t { Win32s = 0, Windows9x = 1, NT = 2, CE = 3 };

// Platform code of the running system and its name ("Windows 2000" and
// "Windows XP" allow translucency); set by DetectWindowsVersion.
extern PlatformFamily PlatformId;
// The resource meter needs the resource library of the 95/98/Me family.
bool HasResourceMeter(PlatformFamily family);
extern QString WindowsVersionName;

// Names the version that CurrentPlatform().GetVersion() reports, by the old
// Windows table; a record that names nothing leaves the name empty.
//
// Linux reports platform 2 (NT family) so the NT behaviour applies, but its
// kernel numbers must not read as Windows names: kernel 5.x would otherwise be
// "Windows 2000"/"Windows XP", 4.x "Windows NT 4.0". The Linux platform
// therefore never reports a major version below 6, which names nothing, and
// translucency on Linux is decided by the platform's CanMakeTranslucent() (a
// compositor runs).
void DetectWindowsVersion();
// Added to a kernel major, gives a major version clear of every named one:
// what tests use to play a Linux machine on the fake platform.
constexpr uint32_t LinuxKernelMajorOffset = 100;

QString GetSystemDir();
// Nothing to do on Linux: logind and polkit decide who may shut down.
void EnableShutdownPrivilege();
// Upper-case hexadecimal, zero-padded to at least six digits (255 -> "0000FF", -1 -> "FFFFFFFF").
QString ToHexColorText(int32_t value);
// Nearest whole number, halves to the even neighbour: how measured shares are rounded.
double RoundHalfEven(double x);
// True where whole-window translucency is offered: the old "2000 or XP" gate,
// or a platform that can make a whole window translucent.
bool TranslucencyAvailable();
