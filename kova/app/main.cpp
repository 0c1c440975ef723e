// KOVA's entry: the application, the real platform, start-up, the bar and the event loop.
#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <QApplication>
#include <memory>
#include <thread>

#include "common/JapaneseFont.h"
#include "common/UiSeam.h"
#include "common/mIniFile.h"
#include "kova/core/BarControl.h"
#include "kova/core/mKova.h"

namespace {

int Main() {
    // QApplication keeps references to these for its whole life.
    static int argc = 1;
    static char name[] = "kova";
    static char* argv[] = {name, nullptr};
    // The other threads are Qt's helpers and the font reading below: one
    // allocation arena for all keeps the heap in one piece.
    mallopt(M_ARENA_MAX, 1);
    // Reading the font configuration is a good part of the start: it runs
    // while Qt connects to the display, and Qt's first text finds it loaded.
    std::thread fontConfiguration([] { FcInit(); });
    auto connectionChoice = std::make_unique<DisplayConnectionChoice>();
    QApplication app(argc, argv);
    connectionChoice.reset();
    fontConfiguration.join();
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

}  // namespace

int main() { return Main(); }
