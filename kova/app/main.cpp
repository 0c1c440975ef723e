// KOVA's entry: its own options, the X11 display, the program folder, the
// application, the real platform, start-up, the bar and the event loop.
#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <QApplication>
#include <QTimer>
#include <iostream>
#include <memory>
#include <thread>

#include "common/ProgramFolder.h"
#include "common/StartOptions.h"
#include "common/UserInterface.h"
#include "common/mIniFile.h"
#include "kova/core/BarControl.h"
#include "kova/core/mKova.h"
#include "platform/linux/ResidentPages.h"
#include "platform/x11/DisplayCheck.h"

namespace {

constexpr int kStartSettled = 1500;  // ms

const ProgramAbout kAbout{"KOVA " KOVA_VERSION,
                          "Usage: kova [--help] [--version]\n"
                          "\n"
                          "KOVA is a sidebar PC meter for X11 desktops: a bar docked on one edge of the\n"
                          "screen with small pie gauges for memory, swap, processor and drive usage.\n"
                          "Right-click the bar for its menu: settings, skin editor, manual, quit.\n"
                          "\n"
                          "Settings, skins and the manual live in the program folder: $KOVA_HOME when\n"
                          "set, else the folder of this program when it is writable, else ~/.config/kova.\n"
                          "\n"
                          "Options:\n"
                          "  --help     show this help and exit\n"
                          "  --version  show the version and exit\n"
                          "\n"
                          "See kova(1).\n"};

// The arguments are the toolkit's (-display and the like): KOVA has none of its own beyond the above.
int Main(int argc, char** argv) {
    // A termination signal from here on ends KOVA cleanly: between two start-up
    // steps, or through the event loop once it runs.
    InstallExitSignalHandlers();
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
    InstallExitSignalHandlers();
    PrepareUserInterface(QStringLiteral("KOVA"));

    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    SetCurrentPlatform(platform.get());
    SetIniWriteFailureReporting(true);

    int code = 0;
    if (MainStartup(&StopStarting)) {
        LoadBar();
        // Once the bar runs, the pages of code and data only the start used
        // are given back: a moment on, the first paint and tick have faulted in
        // what a tick needs.
        if (Bar()) QTimer::singleShot(kStartSettled, [] { ReleaseStartupPages(); });
        if (Bar()) code = app.exec();
        // However the loop ended, the settings are written and the strip is given back.
        UnloadBar();
    }
    SetCurrentPlatform(nullptr);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> code = HandleStartOptions(argc, argv, kAbout, std::cout)) return *code;
    // With no display to run on, nothing is written: not even the program folder.
    if (!PrepareX11Display(QStringLiteral("KOVA"), argc, argv)) return 1;
    PrepareProgramFolder();
    return Main(argc, argv);
}
