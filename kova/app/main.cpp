// KOVA's entry: its own options, the X11 display, the program folder, the
// application, the real platform, start-up, the bar and the event loop.
#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "common/ProgramFolder.h"
#include "common/StartOptions.h"
#include "common/UserInterface.h"
#include "common/mIniFile.h"
#include "kova/core/BarControl.h"
#include "kova/core/mKova.h"
#include "platform/wayland/LayerDock.h"
#include "platform/wayland/LayerShellProbe.h"
#include "platform/wayland/WaylandDisplay.h"
#include "platform/x11/DisplayCheck.h"

namespace {

const ProgramAbout kAbout{"KOVA " KOVA_VERSION,
                          "Usage: kova [--help] [--version]\n"
                          "\n"
                          "KOVA is a sidebar PC meter for X11 desktops and Wayland compositors with the\n"
                          "layer shell: a bar docked on one edge of the screen with small pie gauges for\n"
                          "memory, swap, processor and drive usage.\n"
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

// How long the compositor has to tell its outputs before KOVA gives up.
constexpr int kCompositorAnswerMs = 30000;

char kPlatformOption[] = "-platform";
char kWaylandPlatform[] = "wayland";
char kXcbPlatform[] = "xcb";

// On a Wayland compositor with the layer shell the bar docks there, on a
// surface of its own; the toolkit shows only the dialogs, on its Wayland
// platform where it has one, else through XWayland. False, with one line on
// standard error, where neither is to be had; toolkitArguments as
// PrepareX11Display makes them.
bool PrepareLayerShell(int argc, char** argv, std::vector<char*>& toolkitArguments) {
    toolkitArguments.assign(argv, argv + argc);
    if (ToolkitHasWaylandPlatform()) {
        toolkitArguments.push_back(kPlatformOption);
        toolkitArguments.push_back(kWaylandPlatform);
    } else if (!qgetenv("DISPLAY").isEmpty()) {
        toolkitArguments.push_back(kPlatformOption);
        toolkitArguments.push_back(kXcbPlatform);
    } else {
        std::cerr << "kova: KOVA needs Qt's Wayland platform (qt6-wayland) or XWayland for its dialogs, and has "
                     "neither\n";
        return false;
    }
    toolkitArguments.push_back(nullptr);
    return true;
}

// Whether the bar is to dock through the compositor's layer shell: in a
// Wayland session whose compositor offers it, unless the toolkit is named a
// platform without a desktop on purpose. What the compositor answered.
std::optional<LayerShellAnswer> AskedLayerShell(int argc, char** argv) {
    if (qgetenv("WAYLAND_DISPLAY").isEmpty()) return std::nullopt;
    const QByteArray platform = ChosenPlatform(argc, argv, qgetenv("QT_QPA_PLATFORM"));
    if (ChooseToolkitRoute(platform, "x", QByteArray()) == ToolkitRoute::AsNamed) return std::nullopt;
    return AskLayerShell();
}

// The bar's connection to the compositor, ready to dock: false, with one line
// on standard error, when the compositor went or did not answer in time.
bool ConnectCompositor(WaylandDisplay& display) {
    if (!display.Connect()) {
        std::cerr << "kova: " << display.Error().toLocal8Bit().constData() << "\n";
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    while (!display.Ready() && !display.Lost() && !ExitRequested() && waited.elapsed() < kCompositorAnswerMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (display.Ready() && !display.Lost()) return true;
    if (!display.Lost() && !ExitRequested())
        std::cerr << "kova: the Wayland compositor did not describe its outputs in time\n";
    return false;
}

// The arguments are the toolkit's (-display and the like): KOVA has none of its own beyond the above.
int Main(int argc, char** argv, bool layerShell) {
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

    // The compositor's connection lives as long as the program: every load
    // of the bar docks through it.
    std::unique_ptr<WaylandDisplay> wayland;
    if (layerShell) {
        wayland = std::make_unique<WaylandDisplay>();
        QObject::connect(wayland.get(), &WaylandDisplay::lost, &app, [](const QString& reason) {
            std::cerr << "kova: " << reason.toLocal8Bit().constData() << "\n";
            QCoreApplication::exit(1);
        });
        if (!ConnectCompositor(*wayland)) {
            SetCurrentPlatform(nullptr);
            return ExitRequested() ? 0 : 1;
        }
        SetSurfaceDockMaker([display = wayland.get()] { return std::make_unique<LayerDock>(*display); });
    }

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
    DeleteUnloadedBars();
    SetSurfaceDockMaker(nullptr);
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
    const std::optional<LayerShellAnswer> layerShellAnswer = AskedLayerShell(argc, argv);
    const bool layerShell = layerShellAnswer == LayerShellAnswer::Offered;
    if (layerShellAnswer == LayerShellAnswer::NotOffered && ChosenDisplay(argc, argv, qgetenv("DISPLAY")).isEmpty()) {
        // Neither way to dock: said as what is missing of each.
        std::cerr << "kova: the Wayland compositor offers no layer shell (zwlr_layer_shell_v1) to dock KOVA on, and "
                     "there is no XWayland (DISPLAY is not set)\n";
        return 1;
    }
    if (layerShell ? !PrepareLayerShell(argc, argv, toolkitArguments)
                   : !PrepareX11Display(QStringLiteral("KOVA"), argc, argv, toolkitArguments))
        return 1;
    if (ExitRequested()) return 0;
    PrepareProgramFolder();
    if (ExitRequested()) return 0;
    int toolkitArgc = static_cast<int>(toolkitArguments.size()) - 1;
    return Main(toolkitArgc, toolkitArguments.data(), layerShell);
}
