/*
 * Points KOVA_HOME at a fresh temporary folder for the object's life. The destructor restores the
 * earlier value, or unsets the variable if it was not set before.
 */
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempFolder::TempFolder() : hadHome_(qEnvironmentVariableIsSet("KOVA_HOME")) {
    previousHome_ = qgetenv("KOVA_HOME");
    qputenv("KOVA_HOME", dir_.path().toLocal8Bit());
}

TempFolder::~TempFolder() {
    if (hadHome_)
        qputenv("KOVA_HOME", previousHome_);
    else
        qunsetenv("KOVA_HOME");
}

QString TempFolder::File(const QString& name) const { return dir_.filePath(name); }

void TempFolder::Write(const QString& name, const QByteArray& bytes) const {
    // Creates any missing parent folders first, so a name such as "skins/a.ini" works in a fresh
    // folder; a failed open writes nothing and reports nothing.
    QDir().mkpath(QFileInfo(File(name)).path());
    QFile f(File(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

QByteArray TempFolder::Read(const QString& name) const {
    QFile f(File(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
