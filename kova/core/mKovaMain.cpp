// The program's entry, apart from the start-up steps so that tests of those
// steps need not link the whole bar.
#include <QApplication>

#include "common/JapaneseFont.h"
#include "common/UiSeam.h"
#include "common/mIniFile.h"
#include "kova/core/BarControl.h"
#include "kova/core/mKova.h"
#include "platform/x11/DisplayCheck.h"

int Main(int argc, char** argv) {
    if (!PrepareX11Display(QStringLiteral("KOVA"), argc, argv)) return 1;
    QApplication app(argc, argv);
    SetAppTitle(QStringLiteral("KOVA"));
    InstallJapaneseFontSubstitution();

    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    SetCurrentPlatform(platform.get());
    SetIniWriteFailureReporting(true);

    int code = 0;
    if (MainStartup()) {
        InstallExitSignalHandlers();
        LoadBar();
        code = app.exec();
        // However the loop ended, the settings are written and the strip is given back.
        UnloadBar();
    }
    SetCurrentPlatform(nullptr);
    return code;
}
