#include "common/mFileOperation.h"

#include <dirent.h>

#include <QFile>
#include <QFileInfo>

#include "platform/Platform.h"

namespace {

// The buffer the old quoting call worked in: a path that fills it leaves no
// terminator, and the answer is empty.
constexpr qsizetype QuoteBufferLength = 261;

QString UpToFirstNul(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

qsizetype NameStart(const QString& path) { return path.lastIndexOf(QLatin1Char('/')) + 1; }

QList<char32_t> Folded(const QString& text) {
    QList<char32_t> out;
    const QList<uint> ucs = text.toUcs4();
    out.reserve(ucs.size());
    for (uint c : ucs) out.append(QChar::toCaseFolded(c));
    return out;
}

// '*' matches any run of characters, '?' exactly one; letters match without regard to case.
bool WildcardMatch(const QList<char32_t>& pattern, const QList<char32_t>& name) {
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    return p == pattern.size();
}

}  // namespace

bool FileExists(const QString& path) {
    if (path.isEmpty()) return false;
    return QFileInfo::exists(path);
}

QString QuotePath(const QString& path) {
    if (path.size() >= QuoteBufferLength) return QString();
    const QString text = UpToFirstNul(path);
    if (!text.contains(QLatin1Char(' '))) return text;
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString RemoveExtension(const QString& path) {
    const QString text = UpToFirstNul(path);
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name is not an extension.
    if (dot < NameStart(text)) return text;
    return text.left(dot);
}

int32_t ShellOpen(const QString& path, std::function<void()> failedLater) {
    return CurrentPlatform().ShellOpen(path, std::move(failedLater));
}

int32_t FindFiles(const QString& folder, const QString& pattern, QStringList& names) {
    // The search runs on folder + "/" + pattern; a pattern may carry folders of its own.
    const QString full = folder + QLatin1Char('/') + pattern;
    const qsizetype start = NameStart(full);
    const QString searchFolder = full.left(start);
    QString namePattern = full.mid(start);
    if (namePattern == QStringLiteral("*.*")) namePattern = QStringLiteral("*");  // as the old search had it
    if (namePattern.isEmpty()) return 0;
    const QList<char32_t> foldedPattern = Folded(namePattern);

    DIR* dir = ::opendir(QFile::encodeName(searchFolder).constData());
    if (!dir) return 0;
    int32_t count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QStringLiteral(".") || name == QStringLiteral("..")) continue;
        if (!WildcardMatch(foldedPattern, Folded(name))) continue;
        names.append(name);
        ++count;
    }
    ::closedir(dir);
    return count;
}

QStringList ListSkinNames(const QString& folder) {
    QStringList found;
    FindFiles(folder, QStringLiteral("*.kvs"), found);
    QStringList skins;
    skins.reserve(found.size());
    for (const QString& name : found) skins.append(RemoveExtension(name));
    return skins;
}
