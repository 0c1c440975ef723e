#include "common/ProgramFolder.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString Clean(const QString& path) { return QDir::cleanPath(path); }

bool Writable(const QString& folder) {
    return !folder.isEmpty() && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

// An installed program (/usr/bin/kova with /usr/share/kova) must not fill
// /usr/bin with settings even when run by someone who may write there.
QString SharedDataFolder(const QString& executableFolder) {
    return Clean(executableFolder + QStringLiteral("/../share/kova"));
}

bool IsInstalledLayout(const QString& executableFolder) {
    return QFileInfo(SharedDataFolder(executableFolder)).isDir();
}

void CopyIfMissing(const QString& from, const QString& to) {
    if (QFileInfo::exists(to) || !QFile::copy(from, to)) return;
    // Shipped files may be read-only; the user's copies are theirs to edit.
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
}

// The shipped file or folder called name: beside the executable, else in the shared data folder.
QString ShippedPath(const QString& executableFolder, const QString& name) {
    for (const QString& base : {executableFolder, SharedDataFolder(executableFolder)}) {
        const QString candidate = base + QLatin1Char('/') + name;
        if (QFileInfo::exists(candidate)) return candidate;
    }
    return QString();
}

// Every start brings in whatever shipped skin or document the folder lacks (a
// folder made by hand, a new skin from an upgrade), never touching a file that
// is there: a stat per shipped file.
void Seed(const QString& folder, const QString& executableFolder) {
    const QString skins = ShippedPath(executableFolder, QStringLiteral("Skin"));
    if (!skins.isEmpty()) {
        const QString target = folder + QStringLiteral("/Skin");
        const QStringList names =
            QDir(skins).entryList({QStringLiteral("*.kvs")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        if (!names.isEmpty()) QDir().mkpath(target);
        for (const QString& name : names)
            CopyIfMissing(skins + QLatin1Char('/') + name, target + QLatin1Char('/') + name);
    }
    for (const QString& doc : {QStringLiteral("ReadMe.txt"), QStringLiteral("update.txt")}) {
        const QString source = ShippedPath(executableFolder, doc);
        if (!source.isEmpty()) CopyIfMissing(source, folder + QLatin1Char('/') + doc);
    }
}

QString Created(const QString& folder) {
    if (!QFileInfo(folder).isDir()) QDir().mkpath(folder);
    return folder;
}

ProgramFolderEnvironment CurrentEnvironment() {
    return {qEnvironmentVariable("KOVA_HOME"), ExecutableFolder(), qEnvironmentVariable("XDG_CONFIG_HOME"),
            qEnvironmentVariable("HOME")};
}

}  // namespace

QString ResolveProgramFolder(const ProgramFolderEnvironment& env) {
    if (!env.KovaHome.isEmpty()) return Created(Clean(env.KovaHome));
    if (Writable(env.ExecutableFolder) && !IsInstalledLayout(env.ExecutableFolder)) return Clean(env.ExecutableFolder);
    // A relative $XDG_CONFIG_HOME is invalid and ignored.
    QString config = env.ConfigHome;
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = (env.Home.isEmpty() ? QDir::homePath() : env.Home) + QStringLiteral("/.config");
    return Created(Clean(config + QStringLiteral("/kova")));
}

QString PrepareProgramFolder(const ProgramFolderEnvironment& env) {
    const QString folder = ResolveProgramFolder(env);
    // A portable copy's own folder holds the shipped files already.
    if (folder != Clean(env.ExecutableFolder) && QFileInfo(folder).isDir()) Seed(folder, env.ExecutableFolder);
    return folder;
}

QString ProgramFolder() { return ResolveProgramFolder(CurrentEnvironment()); }

QString PrepareProgramFolder() { return PrepareProgramFolder(CurrentEnvironment()); }

QString ExecutableFolder() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

QString PathJoin(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('/'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}
