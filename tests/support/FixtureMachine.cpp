/*
 * Finds the fixture machine trees beside this source file and gives tests a writable copy of one
 * in a temporary directory. The constructor copies the tree recursively, keeping symbolic links as
 * links, and records success in valid_, so callers should check IsValid first. The helpers that
 * write, read, link and remove resolve their paths inside the copy and report no failures; Read
 * returns an empty array on a failed open.
 */
#include "tests/support/FixtureMachine.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

QString FixtureMachinePath(const QString& name) {
    // The build names this file by its full path: the fixtures lie beside it.
    static const QString machines =
        QDir::cleanPath(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../fixtures/machines"));
    return machines + QLatin1Char('/') + name;
}

FixtureMachineCopy::FixtureMachineCopy(const QString& name) {
    // If the temporary directory could not be made, nothing is copied and valid_ stays false.
    if (!dir_.isValid()) return;
    std::error_code error;
    std::filesystem::copy(
        QFile::encodeName(FixtureMachinePath(name)).toStdString(), QFile::encodeName(dir_.path()).toStdString(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks, error);
    valid_ = !error;
}

void FixtureMachineCopy::Write(const QString& relative, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(File(relative)).path());
    QFile f(File(relative));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

QByteArray FixtureMachineCopy::Read(const QString& relative) const {
    QFile f(File(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void FixtureMachineCopy::Link(const QString& target, const QString& relative) const {
    QDir().mkpath(QFileInfo(File(relative)).path());
    (void)symlink(QFile::encodeName(target).constData(), QFile::encodeName(File(relative)).constData());
}

void FixtureMachineCopy::Remove(const QString& relative) const {
    std::error_code error;
    std::filesystem::remove_all(QFile::encodeName(File(relative)).toStdString(), error);
}

int FixtureMachineCopy::DescriptorsOpenUnder(const QString& relative) const {
    // The trailing slash keeps a sibling folder whose name merely starts with the same text from
    // being counted.
    const std::string under = QFile::encodeName(QDir(File(relative)).canonicalPath()).toStdString() + "/";
    int n = 0;
    std::error_code error;
    // Each entry under /proc/self/fd is a link naming the file that descriptor has open.
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        if (!error && target.rfind(under, 0) == 0) ++n;
    }
    return n;
}
