// Vestamo's entry: its own options, the X11 display, the program folder, the
// application, the real platform, then the window until it closes.
#include <QApplication>
#include <iostream>
#include <memory>
#include <vector>

#include "common/ProgramFolder.h"
#include "common/StartOptions.h"
#include "common/UserInterface.h"
#include "common/mIniFile.h"
#include "common/mSkinFile.h"
#include "platform/Platform.h"
#include "platform/x11/DisplayCheck.h"
#include "vestamo/fVestamo.h"

namespace {

ProgramAbout About() {
    return {"Vestamo " + SkinVersionText().toStdString(),
            "Usage: vestamo [--help] [--version]\n"
            "\n"
            "Vestamo is the skin editor of KOVA, the sidebar PC meter: it lists the skins\n"
            "of the program folder, edits one (size, mode, translucency, title band, frame\n"
            "and colours), saves it and can start KOVA with it.\n"
            "\n"
            "It uses KOVA's program folder: $KOVA_HOME when set, else the folder of this\n"
            "program when it is writable, else ~/.config/kova.\n"
            "\n"
            "Options:\n"
            "  --help     show this help and exit\n"
            "  --version  show the version and exit\n"
            "\n"
            "See vestamo(1).\n"};
}

int VestamoMain(int argc, char** argv) {
    QApplication app(argc, argv);
    PrepareUserInterface(QStringLiteral("Vestamo"));
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    SetCurrentPlatform(platform.get());
    // Vestamo's profile writes report nothing when they fail.
    SetIniWriteFailureReporting(false);
    int result = 0;
    {
        fVestamo form;
        form.show();
        result = app.exec();
    }
    SetCurrentPlatform(nullptr);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> code = HandleStartOptions(argc, argv, About(), std::cout)) return *code;
    // With no display to run on, nothing is written: not even the program folder.
    std::vector<char*> toolkitArguments;
    if (!PrepareDisplay(QStringLiteral("Vestamo"), argc, argv, toolkitArguments)) return 1;
    PrepareProgramFolder();
    int toolkitArgc = static_cast<int>(toolkitArguments.size()) - 1;
    return VestamoMain(toolkitArgc, toolkitArguments.data());
}
