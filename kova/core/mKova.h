#pragma once
#include <QString>
#include <array>
#include <cstdint>

#include "platform/Platform.h"

using DockEdge = int32_t;  // 0 top, 1 bottom, 2 left, 3 right

struct AppSettingsRecord {
    DockEdge Position = 3;
    bool TopMost = true;
    QString SkinFolder;
    QString SkinName;
    QString MeterOrder;
    bool ShowDesktopMenu = true;
    std::array<bool, 5> DesktopMenuItems{true, true, true, true, true};
    bool ShowCloseMenu = true;
    std::array<bool, 3> CloseMenuItems{true, true, true};
    PixelRect SavedWorkArea;
};

extern AppSettingsRecord AppSettings;
extern QString IniPath;
extern QString ManualPath;
extern QString HistoryPath;

// Start-up: steps 1 to 9 (single instance, paths, work-area capture, settings,
// version, skin). Returns false when another instance runs (message shown).
bool MainStartup();
// The whole program: start-up, then the bar, then the event loop. Returns the
// exit code. The arguments are the toolkit's (-display); KOVA has none of its own.
int Main(int argc, char** argv);

void SaveMainSettings();
void RestoreWorkArea();
PixelRect GetWorkArea();
void SetWorkArea(const PixelRect& rect);
// The meter order a fresh KOVA.ini gets on this platform.
QString DefaultMeterOrder(int32_t platformId);
