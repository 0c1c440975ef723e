/*
 * Splits text into arguments in one pass, one character at a time: word holds the argument being
 * built, and inWord tells an argument that has begun but is still empty from no argument at all.
 */
#include "common/CommandLine.h"

namespace {
bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
}  // namespace

QStringList SplitCommandLine(const QString& text) {
    QStringList args;
    QString word;
    bool inWord = false;  // a word has begun, even if it is still empty ("")
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (IsBlank(c)) {
            // For example, a "" b gives three arguments with an empty one in the middle, because
            // the quote set inWord.
            if (inWord) args << word;
            word.clear();
            inWord = false;
            continue;
        }
        // Outside quotes, a backslash and line break vanish, joining the word across the two
        // lines.
        if (c == u'\\' && i + 1 < n && text[i + 1] == u'\n') {
            ++i;  // line continuation
            continue;
        }
        inWord = true;
        if (c == u'\'') {
            // The loop stops on the closing quote, and the outer ++i steps past it; an open quote
            // runs i up to n.
            for (++i; i < n && text[i] != u'\''; ++i) word += text[i];
        } else if (c == u'"') {
            for (++i; i < n && text[i] != u'"'; ++i) {
                // A backslash before any other character is kept: "a\b" gives a\b.
                if (text[i] == u'\\' && i + 1 < n &&
                    (text[i + 1] == u'\\' || text[i + 1] == u'"' || text[i + 1] == u'$' || text[i + 1] == u'`')) {
                    word += text[++i];
                } else if (text[i] == u'\\' && i + 1 < n && text[i + 1] == u'\n') {
                    ++i;  // line continuation
                } else {
                    word += text[i];
                }
            }
        } else if (c == u'\\' && i + 1 < n) {
            word += text[++i];
        } else {
            word += c;
        }
    }
    // The last word has no blank after it and is added here.
    if (inWord) args << word;
    return args;
}
