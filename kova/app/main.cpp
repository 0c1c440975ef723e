#include <iostream>

#include "common/ProgramFolder.h"
#include "common/StartOptions.h"
#include "kova/core/mKova.h"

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

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> code = HandleStartOptions(argc, argv, kAbout, std::cout)) return *code;
    PrepareProgramFolder();
    return Main();
}
