#include "kova/core/mKova.h"

#include <unistd.h>

#include <QCoreApplication>

#include "common/ProgramFolder.h"
#include "common/UiSeam.h"
#include "common/mFunction.h"
#include "common/mIniFile.h"
#include "common/mSkinFile.h"

QString ManualPath;
QString HistoryPath;

namespace {

const QString SecWorkArea = QStringLiteral("WorkArea");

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

// One line on standard error: what the user should hear of without a box to answer.
void Note(const QString& text) {
    const QByteArray line = (QStringLiteral("KOVA: ") + text + QLatin1Char('\n')).toLocal8Bit();
    (void)!::write(STDERR_FILENO, line.constData(), size_t(line.size()));
}

// A stored edge or size that names none would leave the bar undocked, or off
// the screen with its menu out of reach: the default takes its place, said
// once, here. KOVA.ini gets the edge at the next save of the settings; the
// skin file is left as it is (KOVA never writes skins).
void KeepGeometryUsable(const QString& skinPath) {
    if (!IsDockEdge(AppSettings.Position)) {
        Note(QStringLiteral("%1: [Main] Position=%2 names no edge of the screen; the bar docks at the right edge")
                 .arg(IniPath, ReadIniString(QStringLiteral("Main"), QStringLiteral("Position"), QString(), IniPath)));
        AppSettings.Position = DockEdge::Right;
    }
    if (SkinSettings.Size != SkinSize::Large && SkinSettings.Size != SkinSize::Small) {
        Note(QStringLiteral("%1: [Main] Size=%2 is neither 0 (large) nor 1 (small); the bar takes the large size")
                 .arg(skinPath, ReadIniString(QStringLiteral("Main"), QStringLiteral("Size"), QString(), skinPath)));
        SkinSettings.Size = SkinSize::Large;
    }
}

}  // namespace

bool MainStartup(const std::function<bool()>& stopRequested) {
    const auto stop = [&] { return stopRequested && stopRequested(); };
    if (stop()) return false;
    if (!CurrentPlatform().AcquireInstanceLock(QStringLiteral("kova"))) {
        Ui().MessageBox(QCoreApplication::translate("mKova", "すでに起動しています。"), MsgButtons::Ok, MsgIcon::None,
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
    if (stop()) return false;
    // The default meter order depends on the platform.
    DetectWindowsVersion();
    LoadMainSettings(folder);
    if (stop()) {
        SaveMainSettings();
        return false;
    }

    const QString skinPath = SkinFilePath(AppSettings.SkinFolder, AppSettings.SkinName);
    SkinSettings = LoadSkinFile(skinPath);
    KeepGeometryUsable(skinPath);
    if (stop()) {
        SaveMainSettings();
        return false;
    }
    return true;
}

PixelRect SavedWorkArea() {
    const PixelRect& saved = AppSettings.SavedWorkArea;
    PixelRect area;
    area.Top = ReadIniLong(SecWorkArea, QStringLiteral("Top"), saved.Top, IniPath);
    area.Left = ReadIniLong(SecWorkArea, QStringLiteral("Left"), saved.Left, IniPath);
    area.Right = ReadIniLong(SecWorkArea, QStringLiteral("Right"), saved.Right, IniPath);
    area.Bottom = ReadIniLong(SecWorkArea, QStringLiteral("Bottom"), saved.Bottom, IniPath);
    return area;
}

PixelRect GetWorkArea() { return CurrentPlatform().GetWorkArea(); }

namespace {
const char kNoSharedImages[] = "QT_XCB_NO_MITSHM";
}

DisplayConnectionChoice::DisplayConnectionChoice() {
    if (qEnvironmentVariableIsSet(kNoSharedImages)) return;
    chosen_ = qputenv(kNoSharedImages, "1");
}

DisplayConnectionChoice::~DisplayConnectionChoice() {
    if (chosen_) qunsetenv(kNoSharedImages);
}
