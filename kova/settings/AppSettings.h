#pragma once
// The main settings of KOVA.ini: the process-wide record that the bar, its
// menu and the options dialog share, and its load and save.

#include <QString>
#include <array>
#include <cstdint>

#include "platform/Platform.h"

// The edge the bar docks to, as "Main"/"Position" stores it. Any other stored
// number is kept and names no edge.
enum class DockEdge : int32_t { Top = 0, Bottom = 1, Left = 2, Right = 3 };

// True for the four edges; false for a stored number that names none.
bool IsDockEdge(DockEdge edge);
// Left and right bars stand upright.
bool IsVertical(DockEdge edge);

struct AppSettingsRecord {
    DockEdge Position = DockEdge::Right;
    bool TopMost = true;
    // The monitor by its name ("DP-2") where the window system has no
    // primary one (Wayland); empty: the first.
    QString Output;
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
// KOVA.ini in the program folder.
extern QString IniPath;

// Reads the main settings from IniPath into AppSettings (the saved work area
// aside); a missing key gives its default. The meter order's default depends
// on the platform and, for the later kinds, on what the machine has, so the
// version must be known.
void LoadMainSettings(const QString& programFolder);
// Writes every main setting to IniPath, in the order KOVA has always written them.
void SaveMainSettings();
