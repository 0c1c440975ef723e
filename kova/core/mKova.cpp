#include "kova/core/mKova.h"

#include "common/ProgramFolder.h"
#include "common/UiSeam.h"
#include "common/mFunction.h"
#include "common/mIniFile.h"
#include "common/mSkinFile.h"

AppSettingsRecord AppSettings;
QString IniPath;
QString ManualPath;
QString HistoryPath;

namespace {

const QString SecMain = QStringLiteral("Main");
const QString SecSkin = QStringLiteral("Skin");
const QString SecMeter = QStringLiteral("Meter");
const QString SecMenu = QStringLiteral("Menu");
const QString SecWorkArea = QStringLiteral("WorkArea");

// The "Menu" keys in the order they are read and written.
const QString DesktopMenuKeys[5] = {QStringLiteral("Cascade"), QStringLiteral("Horizon"), QStringLiteral("Vertical"),
                                    QStringLiteral("Minimized"), QStringLiteral("Undo")};
const QString CloseMenuKeys[3] = {QStringLiteral("LogOff"), QStringLiteral("Reboot"), QStringLiteral("PowerOff")};

// The first run records the desktop as it was before the bar ever took a strip
// of it; every later start gives back exactly that rectangle. A Bottom of 0
// means nothing usable was recorded.
void CaptureWorkAreaOnce() {
    if (ReadIniLong(SecWorkArea, QStringLiteral("bottom"), 0, IniPath) != 0) return;
    const PixelRect area = GetWorkArea();
    AppSettings.SavedWorkArea = area;
    IniBatch ini(IniPath);
    ini.WriteLong(SecWorkArea, QStringLiteral("Top"), area.Top);
    ini.WriteLong(SecWorkArea, QStringLiteral("Bottom"), area.Bottom);
    ini.WriteLong(SecWorkArea, QStringLiteral("Left"), area.Left);
    ini.WriteLong(SecWorkArea, QStringLiteral("Right"), area.Right);
    ini.Commit();
}

}  // namespace

QString DefaultMeterOrder(int32_t platformId) {
    switch (platformId) {
        case 0:
        case 1:
            return QStringLiteral("リソース メモリー CPU ドライブ");
        case 2:
            return QStringLiteral("メモリー CPU ドライブ");
        default:
            return QString();
    }
}

bool MainStartup() {
    if (!CurrentPlatform().AcquireInstanceLock(QStringLiteral("kova"))) {
        Ui().MessageBox(QStringLiteral("すでに起動しています。"), MsgButtons::Ok, MsgIcon::None,
                        QStringLiteral("KOVA"));
        return false;
    }

    const QString folder = ProgramFolder();
    RemoveStaleIniTemporaries(folder);
    ManualPath = PathJoin(folder, QStringLiteral("ReadMe.txt"));
    HistoryPath = PathJoin(folder, QStringLiteral("update.txt"));
    IniPath = PathJoin(folder, QStringLiteral("KOVA.ini"));

    AppSettings = AppSettingsRecord{};
    CaptureWorkAreaOnce();

    AppSettings.Position = ReadIniLong(SecMain, QStringLiteral("Position"), 3, IniPath);
    AppSettings.TopMost = ReadIniBool(SecMain, QStringLiteral("TopMost"), true, IniPath);

    AppSettings.SkinFolder =
        ReadIniString(SecSkin, QStringLiteral("Folder"), PathJoin(folder, QStringLiteral("Skin")), IniPath);
    AppSettings.SkinName = ReadIniString(SecSkin, QStringLiteral("FileName"), QStringLiteral("Default"), IniPath);

    DetectWindowsVersion();

    AppSettings.MeterOrder = ReadIniString(SecMeter, QStringLiteral("Order"), DefaultMeterOrder(PlatformId), IniPath);

    AppSettings.ShowDesktopMenu = ReadIniBool(SecMenu, QStringLiteral("Desktop"), true, IniPath);
    for (int i = 0; i < 5; ++i)
        AppSettings.DesktopMenuItems[i] = ReadIniBool(SecMenu, DesktopMenuKeys[i], true, IniPath);
    AppSettings.ShowCloseMenu = ReadIniBool(SecMenu, QStringLiteral("Close"), true, IniPath);
    for (int i = 0; i < 3; ++i) AppSettings.CloseMenuItems[i] = ReadIniBool(SecMenu, CloseMenuKeys[i], true, IniPath);

    SkinSettings = LoadSkinFile(SkinFilePath(AppSettings.SkinFolder, AppSettings.SkinName));
    return true;
}

void SaveMainSettings() {
    IniBatch ini(IniPath);  // one replacement of the file for all its keys
    ini.WriteLong(SecMain, QStringLiteral("Position"), AppSettings.Position);
    ini.WriteBool(SecMain, QStringLiteral("TopMost"), AppSettings.TopMost);
    ini.WriteString(SecSkin, QStringLiteral("Folder"), AppSettings.SkinFolder);
    ini.WriteString(SecSkin, QStringLiteral("FileName"), AppSettings.SkinName);
    ini.WriteString(SecMeter, QStringLiteral("Order"), AppSettings.MeterOrder);
    ini.WriteBool(SecMenu, QStringLiteral("Desktop"), AppSettings.ShowDesktopMenu);
    for (int i = 0; i < 5; ++i) ini.WriteBool(SecMenu, DesktopMenuKeys[i], AppSettings.DesktopMenuItems[i]);
    ini.WriteBool(SecMenu, QStringLiteral("Close"), AppSettings.ShowCloseMenu);
    for (int i = 0; i < 3; ++i) ini.WriteBool(SecMenu, CloseMenuKeys[i], AppSettings.CloseMenuItems[i]);
    ini.Commit();
}

void RestoreWorkArea() {
    const PixelRect& saved = AppSettings.SavedWorkArea;
    PixelRect area;
    area.Top = ReadIniLong(SecWorkArea, QStringLiteral("Top"), saved.Top, IniPath);
    area.Left = ReadIniLong(SecWorkArea, QStringLiteral("Left"), saved.Left, IniPath);
    area.Right = ReadIniLong(SecWorkArea, QStringLiteral("Right"), saved.Right, IniPath);
    area.Bottom = ReadIniLong(SecWorkArea, QStringLiteral("Bottom"), saved.Bottom, IniPath);
    SetWorkArea(area);
}

PixelRect GetWorkArea() { return CurrentPlatform().GetWorkArea(); }

void SetWorkArea(const PixelRect& rect) { CurrentPlatform().SetWorkArea(rect); }
