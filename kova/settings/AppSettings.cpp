#include "kova/settings/AppSettings.h"

#include "common/ProgramFolder.h"
#include "common/mFunction.h"
#include "common/mIniFile.h"
#include "common/mSkinFile.h"
#include "kova/meters/MeterKinds.h"

AppSettingsRecord AppSettings;
QString IniPath;

namespace {

const QString SecMain = QStringLiteral("Main");
const QString SecSkin = QStringLiteral("Skin");
const QString SecMeter = QStringLiteral("Meter");
const QString SecMenu = QStringLiteral("Menu");

// The "Menu" keys in the order they are read and written.
const QString DesktopMenuKeys[5] = {QStringLiteral("Cascade"), QStringLiteral("Horizon"), QStringLiteral("Vertical"),
                                    QStringLiteral("Minimized"), QStringLiteral("Undo")};
const QString CloseMenuKeys[3] = {QStringLiteral("LogOff"), QStringLiteral("Reboot"), QStringLiteral("PowerOff")};

}  // namespace

bool IsDockEdge(DockEdge edge) {
    switch (edge) {
        case DockEdge::Top:
        case DockEdge::Bottom:
        case DockEdge::Left:
        case DockEdge::Right:
            return true;
    }
    return false;
}

bool IsVertical(DockEdge edge) { return edge == DockEdge::Left || edge == DockEdge::Right; }

void LoadMainSettings(const QString& programFolder) {
    AppSettings.Position = static_cast<DockEdge>(
        ReadIniLong(SecMain, QStringLiteral("Position"), static_cast<int32_t>(DockEdge::Right), IniPath));
    AppSettings.TopMost = ReadIniBool(SecMain, QStringLiteral("TopMost"), true, IniPath);
    AppSettings.Output = ReadIniString(SecMain, QStringLiteral("Output"), QString(), IniPath);

    // A folder that is not there (a path from Windows, a program folder moved
    // since) gives way to the program folder's own; the next save writes it.
    AppSettings.SkinFolder = ResolveSkinFolder(
        ReadIniString(SecSkin, QStringLiteral("Folder"), PathJoin(programFolder, QStringLiteral("Skin")), IniPath),
        programFolder);
    AppSettings.SkinName = ReadIniString(SecSkin, QStringLiteral("FileName"), QStringLiteral("Default"), IniPath);

    // An existing order is kept as written. Only a folder without one asks
    // the machine which of the later kinds it has something for.
    AppSettings.MeterOrder = ReadIniString(SecMeter, QStringLiteral("Order"), QString(), IniPath);
    if (AppSettings.MeterOrder.isEmpty()) AppSettings.MeterOrder = DefaultMeterOrder(PlatformId);

    AppSettings.ShowDesktopMenu = ReadIniBool(SecMenu, QStringLiteral("Desktop"), true, IniPath);
    for (int i = 0; i < 5; ++i)
        AppSettings.DesktopMenuItems[i] = ReadIniBool(SecMenu, DesktopMenuKeys[i], true, IniPath);
    AppSettings.ShowCloseMenu = ReadIniBool(SecMenu, QStringLiteral("Close"), true, IniPath);
    for (int i = 0; i < 3; ++i) AppSettings.CloseMenuItems[i] = ReadIniBool(SecMenu, CloseMenuKeys[i], true, IniPath);
}

void SaveMainSettings() {
    IniBatch ini(IniPath);  // one replacement of the file for all its keys
    ini.WriteLong(SecMain, QStringLiteral("Position"), static_cast<int32_t>(AppSettings.Position));
    ini.WriteBool(SecMain, QStringLiteral("TopMost"), AppSettings.TopMost);
    // Written once set: a file that never named an output stays as it was.
    if (!AppSettings.Output.isEmpty()) ini.WriteString(SecMain, QStringLiteral("Output"), AppSettings.Output);
    ini.WriteString(SecSkin, QStringLiteral("Folder"), AppSettings.SkinFolder);
    ini.WriteString(SecSkin, QStringLiteral("FileName"), AppSettings.SkinName);
    ini.WriteString(SecMeter, QStringLiteral("Order"), AppSettings.MeterOrder);
    ini.WriteBool(SecMenu, QStringLiteral("Desktop"), AppSettings.ShowDesktopMenu);
    for (int i = 0; i < 5; ++i) ini.WriteBool(SecMenu, DesktopMenuKeys[i], AppSettings.DesktopMenuItems[i]);
    ini.WriteBool(SecMenu, QStringLiteral("Close"), AppSettings.ShowCloseMenu);
    for (int i = 0; i < 3; ++i) ini.WriteBool(SecMenu, CloseMenuKeys[i], AppSettings.CloseMenuItems[i]);
    ini.Commit();
}
