#pragma once
#include <optional>
#include <ostream>
#include <string>

// The rights line of every program: --version and both version boxes show it,
// and LICENSE and the Debian copyright file hold the same words.
inline constexpr char kRightsNotice[] = "Copyright (c) 2026 The KOVA developers. MIT License.";

// What a program says about itself on a terminal.
struct ProgramAbout {
    std::string VersionLine;  // "KOVA 0.60.10"
    std::string Usage;        // the --help text, line breaks included
};

// Looks at the command line before any window or display is touched. --help
// and --version (the version line, then the rights line) print to out and give the status to exit with at once (0, or
// 1 when out cannot be written); every other argument is ignored and the
// program goes on (nullopt). The first of the two wins; "--" ends the options.
std::optional<int> HandleStartOptions(int argc, const char* const* argv, const ProgramAbout& about, std::ostream& out);
