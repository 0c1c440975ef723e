/*
 * Reads a secret from a file only after checking, on the descriptor it opened, that the file is
 * regular, belongs to the effective user and grants no group or other permission. Problem makes
 * that check from attributes alone, so Read only feeds it what fstat returned. Every refusal names
 * the full path and a reason, never the content.
 */
#include "kova/hosts/SecretFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace SecretFile {

QString Problem(bool regularFile, uint32_t mode, uint32_t owner, uint32_t user) {
    if (!regularFile) return QCoreApplication::translate("SecretFile", "通常のファイルではありません");
    if (owner != user) return QCoreApplication::translate("SecretFile", "あなたの持ち物ではありません");
    // 077 is every group and other bit: 0640 or 0604 is refused, while 0600 and 0400 pass.
    if (mode & 077)
        return QCoreApplication::translate("SecretFile", "所有者以外も読み書きできます（chmod 600 にしてください）");
    return QString();
}

Secret Read(const QString& path, const QString& folder) {
    Secret s;
    // A relative path is taken inside folder, and that full path is what every reason names.
    const QString full = QDir::isAbsolutePath(path) ? path : QDir(folder).filePath(path);
    const auto named = [&full](const QString& why) {
        return QCoreApplication::translate("SecretFile", "認証ファイル %1: %2").arg(full, why);
    };
    // Not blocking on a pipe, and the check is made on what was opened.
    const int fd = ::open(QFile::encodeName(full).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        s.Problem = named(QString::fromLocal8Bit(std::strerror(errno)));
        return s;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        s.Problem = named(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return s;
    }
    if (const QString why = Problem(S_ISREG(st.st_mode), st.st_mode, st.st_uid, ::geteuid()); !why.isEmpty()) {
        s.Problem = named(why);
        ::close(fd);
        return s;
    }
    // One byte past the cap is asked for, so a file of exactly kMaxBytes reads whole while a
    // longer one fills the buffer and is refused as too long.
    QByteArray bytes(kMaxBytes + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        // An interrupted read is retried; end of file, or any other error, ends the loop with what
        // was read so far.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    if (got > kMaxBytes) {
        s.Problem = named(QCoreApplication::translate("SecretFile", "長すぎます"));
        return s;
    }
    const QByteArray value = bytes.trimmed();
    bytes.fill('\0');
    if (value.isEmpty()) {
        s.Problem = named(QCoreApplication::translate("SecretFile", "空です"));
        return s;
    }
    // Trimming removes blanks and line ends only at the two ends, so a control byte left inside,
    // such as a second line's newline, refuses the file; bytes from 0x80 up pass, so UTF-8 text is
    // kept.
    for (char c : value) {
        if (uchar(c) < 0x20 || c == 0x7F) {
            s.Problem = named(QCoreApplication::translate("SecretFile", "一行ではないか、制御文字があります"));
            return s;
        }
    }
    s.Value = value;
    return s;
}

}  // namespace SecretFile
