/*
 * Scans argv from index 1 and stops at "--" or a null entry. The first --help or --version prints
 * and gives an exit status; any other argument is skipped.
 */
#include "common/StartOptions.h"

#include <string_view>

std::optional<int> HandleStartOptions(int argc, const char* const* argv, const ProgramAbout& about, std::ostream& out) {
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") break;
        if (arg == "--help") {
            out << about.Usage;
        } else if (arg == "--version") {
            out << about.VersionLine << '\n' << kRightsNotice << '\n';
        } else {
            continue;
        }
        out.flush();
        // The stream's state after the flush decides the status: a failed write gives 1.
        return out ? 0 : 1;
    }
    return std::nullopt;
}
