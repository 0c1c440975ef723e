/*
 * Checks HandleStartOptions. It scans the arguments after the program name for --help or
 * --version, writes the matching text to the given stream and returns 0. Otherwise it returns
 * nullopt so the program carries on. Only the exact spellings count, the earlier of the two wins,
 * and "--" stops the scan. If the stream cannot be written, the result is 1.
 */
#include "common/StartOptions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

const ProgramAbout kAbout{"Demo 1.2.3", "Usage: demo [--help] [--version]\n"};
// The version output is the ProgramAbout name line, then kRightsNotice, then a newline.
const std::string kVersion = std::string("Demo 1.2.3\n") + kRightsNotice + "\n";

struct Case {
    std::vector<const char*> args;  // after the program name
    std::optional<int> code;
    std::string printed;
};

TEST(StartOptions, TheCommandLineDecidesWhetherTheProgramGoesOn) {
    const std::vector<Case> cases = {
        {{}, std::nullopt, ""},
        {{"--version"}, 0, kVersion},
        {{"--help"}, 0, "Usage: demo [--help] [--version]\n"},
        // Anything else is ignored, as the programs always did.
        {{"-x", "file.txt", "--verbose", "-platform", "xcb"}, std::nullopt, ""},
        {{"-h"}, std::nullopt, ""},
        {{"--Version"}, std::nullopt, ""},
        {{"--version=1"}, std::nullopt, ""},
        {{""}, std::nullopt, ""},
        // Found wherever they stand; the first one wins.
        {{"-x", "--version"}, 0, kVersion},
        {{"--help", "--version"}, 0, "Usage: demo [--help] [--version]\n"},
        {{"--version", "--help"}, 0, kVersion},
        // "--" ends the options.
        {{"--", "--version"}, std::nullopt, ""},
        {{"-x", "--", "--help"}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // argv[0] holds the program name, which the handler skips.
        std::vector<const char*> argv{"demo"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string shown;
        // Each argument is quoted so that an empty one is visible in failure messages.
        for (const char* a : c.args) shown += std::string(" '") + a + "'";
        std::ostringstream out;
        EXPECT_EQ(HandleStartOptions(static_cast<int>(argv.size()), argv.data(), kAbout, out), c.code) << shown;
        EXPECT_EQ(out.str(), c.printed) << shown;
    }
}

TEST(StartOptions, OutputThatCannotBeWrittenEndsWithStatusOne) {
    const char* argv[] = {"demo", "--version"};
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    EXPECT_EQ(HandleStartOptions(2, argv, kAbout, out), 1);
}

}  // namespace
