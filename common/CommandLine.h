#pragma once
// Splitting an option text into program arguments the way a POSIX shell splits
// words, but with nothing else a shell does: no variables, globs, '~',
// redirections or command separators. "; rm -rf ~" is four plain arguments.

#include <QString>
#include <QStringList>

// Blanks, tabs and line breaks separate arguments. '...' keeps everything
// literally; "..." keeps everything but lets a backslash escape \ " $ ` and a
// line break; outside quotes a backslash makes the next character plain. A
// quote left open runs to the end of the text. "" is an empty argument.
QStringList SplitCommandLine(const QString& text);
