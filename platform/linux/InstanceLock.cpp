#include "platform/linux/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>

namespace {

// ":0", ":0.0" and "unix:0" are one display; the screen number does not count.
QString DisplayName() {
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) return QStringLiteral("nodisplay");
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    const qsizetype dot = display.indexOf(QLatin1Char('.'), colon + 1);
    if (dot > colon) display.truncate(dot);
    if (display.startsWith(QLatin1String("unix:"))) display.remove(0, 4);
    for (QChar& c : display)
        if (!c.isLetterOrNumber() && c != u':' && c != u'.' && c != u'-' && c != u'_') c = u'_';
    return display;
}

// A folder only this user can write: the runtime folder, or one of our own in /tmp.
QString RuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime;
    const QString folder = QStringLiteral("/tmp/kova-%1").arg(getuid());
    const QByteArray path = QFile::encodeName(folder);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    // Someone else's folder or a planted link must not decide where we write.
    if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 0077) != 0)
        return {};
    return folder;
}

}  // namespace

QString InstanceLockPath(const QString& programName) {
    const QString folder = RuntimeFolder();
    if (folder.isEmpty()) return {};
    QString name = programName;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return folder + QLatin1Char('/') + name + QLatin1Char('-') + DisplayName() + QStringLiteral(".lock");
}

InstanceLocks::~InstanceLocks() {
    for (int fd : std::as_const(held_)) close(fd);
}

bool InstanceLocks::Acquire(const QString& programName) {
    if (held_.contains(programName)) return true;
    const QString path = InstanceLockPath(programName);
    if (path.isEmpty()) return true;
    // Close-on-exec: programs we start must not carry our lock past our exit.
    const int fd = open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        close(fd);
        return !busy;
    }
    held_.insert(programName, fd);
    return true;
}
