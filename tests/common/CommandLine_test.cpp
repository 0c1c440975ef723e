/*
 * Table tests for SplitCommandLine. Each row turns a UTF-8 string into an argument list, and
 * SCOPED_TRACE names the failing input. The first table covers spacing, quotes and backslashes;
 * the second shows shell syntax coming out as ordinary words.
 */
#include "common/CommandLine.h"

#include <gtest/gtest.h>

#include "tests/platform/QtPrinters.h"

namespace {

// Single quotes keep everything literally, while double quotes honour backslash only before quote,
// backslash and dollar. Adjacent pieces join into one word, an unclosed quote runs to the end, and
// backslash-newline splits words.
TEST(SplitCommandLine, WordsAndQuotes) {
    struct Case {
        const char* text;
        QStringList args;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"-x", {"-x"}},
        {"  -a   -b\t-c\n", {"-a", "-b", "-c"}},
        {"\"C:/Program Files/App\" -v", {"C:/Program Files/App", "-v"}},
        {"'single $HOME \"x\"'", {"single $HOME \"x\""}},
        {"\"double \\\"quoted\\\" \\\\ \\$HOME \\n\"", {"double \"quoted\" \\ $HOME \\n"}},
        {"a\"b c\"'d e'f", {"ab cd ef"}},
        {"\"\" ''", {"", ""}},
        {"back\\ slash \\\"x\\\"", {"back slash", "\"x\""}},
        {"open \"to the end", {"open", "to the end"}},
        {"open 'to the end", {"open", "to the end"}},
        {"trailing\\", {"trailing\\"}},
        {"line \\\ncontinued", {"line", "continued"}},
        {"日本語 「引数」", {"日本語", "「引数」"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitCommandLine(QString::fromUtf8(c.text)), c.args);
    }
}

TEST(SplitCommandLine, ShellSyntaxIsPlainText) {
    struct Case {
        const char* text;
        QStringList args;
    } cases[] = {
        {"; rm -rf ~", {";", "rm", "-rf", "~"}},
        {"a;b|c&&d", {"a;b|c&&d"}},
        {"$(touch /tmp/x) `id`", {"$(touch", "/tmp/x)", "`id`"}},
        {"\"$(id)\" $HOME *.txt", {"$(id)", "$HOME", "*.txt"}},
        {"> out < in 2>&1", {">", "out", "<", "in", "2>&1"}},
        {"x # comment", {"x", "#", "comment"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitCommandLine(QString::fromUtf8(c.text)), c.args);
    }
}

}  // namespace
