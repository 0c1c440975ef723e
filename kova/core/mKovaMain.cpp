// The program's entry, apart from the start-up steps so that tests of those
// steps need not link the whole bar.
#include <QApplication>

#include "common/JapaneseFont.h"
#include "common/UiSeam.h"
#include "common/mIniFile.h"
#include "kova/core/BarControl.h"
#include "kova/core/mKova.h"

int Main() {
    // QApplication keeps references to these for its whole life.
    static int argc = 1;
    static char name[] = "kova";
    static char* argv[] = {name, nullptr};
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
