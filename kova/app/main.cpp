// KOVA's entry: its own options, the X11 display, the program folder, the
// application, the real platform, start-up, the bar and the event loop.
#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <QApplication>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "common/ProgramFolder.h"
#include "common/StartOptions.h"
#include "common/UserInterface.h"
#include "common/mIniFile.h"
#include "kova/core/BarControl.h"
#include "kova/core/mKova.h"
#include "platform/x11/DisplayCheck.h"

namespace {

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
    // The other threads are Qt's helpers and the font reading below: one
    // allocation arena for all keeps the heap in one piece.
    mallopt(M_ARENA_MAX, 1);
    // Reading the font configuration is a good part of the start: it runs
    // while Qt connects to the display, and Qt's first text finds it loaded.
    std::thread fontConfiguration([] { FcInit(); });
    auto connectionChoice = std::make_unique<DisplayConnectionChoice>();
    auto busChoice = std::make_unique<SessionBusChoice>();
    QApplication app(argc, argv);
    connectionChoice.reset();
    fontConfiguration.join();
    // From here a termination signal also reaches the event loop.
    InstallExitSignalHandlers();
    PrepareUserInterface(QStringLiteral("KOVA"));

    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    SetCurrentPlatform(platform.get());
    SetIniWriteFailureReporting(true);

    int code = 0;
    if (MainStartup(&StopStarting)) {
        LoadBar();
        // The bar has shown, and Qt's accessibility bridge has looked for the
        // session bus: programs KOVA starts get the environment as it was.
        busChoice.reset();
        if (Bar()) code = app.exec();
        // However the loop ended, the settings are written and the strip is given back.
        UnloadBar();
    }
    SetCurrentPlatform(nullptr);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // First of all: a termination signal from now on ends KOVA as quitting
    // does, with status 0. Before the application exists it is remembered,
    // and the steps of the start look at it.
    InstallExitSignalHandlers();
    if (const std::optional<int> code = HandleStartOptions(argc, argv, kAbout, std::cout)) return *code;
    // With no display to run on, nothing is written: not even the program folder.
    std::vector<char*> toolkitArguments;
    if (!PrepareX11Display(QStringLiteral("KOVA"), argc, argv, toolkitArguments)) return 1;
    if (ExitRequested()) return 0;
    PrepareProgramFolder();
    if (ExitRequested()) return 0;
    int toolkitArgc = static_cast<int>(toolkitArguments.size()) - 1;
    return Main(toolkitArgc, toolkitArguments.data());
}
