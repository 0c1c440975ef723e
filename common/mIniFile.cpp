#include "common/mIniFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QLocale>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

#include "common/IniEngine.h"
#include "common/UiSeam.h"

using IniEngine::Document;

namespace {

bool gReportFailures = true;

// How long a write waits for another writer of the same file before it gives up.
constexpr auto kLockTimeout = std::chrono::seconds(10);

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Reads the whole file from its start. Asking for one byte more than its size
// finds the end without a further call in the usual case.
bool ReadAll(int fd, off_t sizeHint, QByteArray& out) {
    qsizetype have = 0;
    qsizetype want = qsizetype(sizeHint) + 1;
    out.resize(want);
    for (;;) {
        ssize_t n = ::pread(fd, out.data() + have, size_t(want - have), off_t(have));
        if (n < 0) {
            if (errno == EINTR) continue;
            out.clear();
            return false;
        }
        if (n == 0) break;
        have += n;
        if (have < want) break;  // a short read of a regular file is its end
        want += 65536;           // it grew since we looked: read on
        out.resize(want);
    }
    out.resize(have);
    return true;
}

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The bytes of a regular file; nothing for a missing file, a folder, a pipe or
// a device (never block on them).
QByteArray ReadProfile(const QString& file) {
    QByteArray bytes;
    Fd fd(::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) return bytes;
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return bytes;
    if (!ReadAll(fd.Get(), st.st_size, bytes)) bytes.clear();
    return bytes;
}

// The file a write replaces: the target of a symbolic link rather than the link.
QByteArray WriteTarget(const QString& file) {
    QByteArray path = QFile::encodeName(file);
    struct stat st;
    if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.constData(), resolved)) return QByteArray(resolved);
    }
    return path;
}

// Opens the file (creating an empty one when missing) and takes its advisory
// lock. The lock lives on the inode, and a finished write replaces the inode,
// so after waiting we check that the path still names the inode we locked.
bool OpenLocked(const QByteArray& path, Fd& fd, struct stat& st, bool& created) {
    const auto deadline = std::chrono::steady_clock::now() + kLockTimeout;
    for (;;) {
        created = false;
        int f = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (f < 0 && errno == ENOENT) {
            f = ::open(path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            if (f < 0 && errno == EEXIST) continue;
            created = f >= 0;
        }
        if (f < 0) return false;
        fd.Reset(f);
        if (::fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) return false;

        auto pause = std::chrono::microseconds(200);
        while (::flock(f, LOCK_EX | LOCK_NB) != 0) {
            // A file system without advisory locks still gets the atomic replacement.
            if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) break;
            if (errno != EWOULDBLOCK && errno != EINTR) return false;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(5000));
        }
        struct stat now;
        if (::stat(path.constData(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
            ::fstat(f, &st);  // size as of the lock
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
    }
}

// Writes key=value into the file: read, edit and replace under the file's lock.
// The new content goes to a temporary file in the same folder that then
// replaces the old one, so a reader sees the old file or the new one, never half.
bool WriteProfile(const QString& section, const QString& key, const QString& value, const QString& file) {
    if (!IniEngine::IsWritableName(section, true) || !IniEngine::IsWritableName(key, false) ||
        !IniEngine::IsWritableValue(value))
        return false;
    const QByteArray path = WriteTarget(file);
    Fd fd;
    struct stat st;
    bool created = false;
    if (!OpenLocked(path, fd, st, created)) return false;

    bool ok = false;
    QByteArray tmpPath;
    do {
        QByteArray old;
        if (!ReadAll(fd.Get(), st.st_size, old)) break;
        const QByteArray updated = Document(old).WithValue(section, key, value);
        if (updated == old) {  // same value already there: nothing to replace
            ok = true;
            break;
        }
        // A hidden name beside the file, which no "*.kvs" or "*.ini" search finds.
        const qsizetype slash = path.lastIndexOf('/');
        tmpPath = path.left(slash + 1) + '.' + path.mid(slash + 1) + ".XXXXXX";
        Fd tmp(::mkostemp(tmpPath.data(), O_CLOEXEC));
        if (tmp.Get() < 0) {
            tmpPath.clear();
            break;
        }
        ::fchmod(tmp.Get(), st.st_mode & 07777);
        if (!WriteAll(tmp.Get(), updated)) break;
        tmp.Reset();
        if (::rename(tmpPath.constData(), path.constData()) != 0) break;
        tmpPath.clear();
        ok = true;
    } while (false);

    if (!tmpPath.isEmpty()) ::unlink(tmpPath.constData());
    if (!ok && created) {
        // Leave no empty file behind from a write that did not happen.
        struct stat now;
        if (::stat(path.constData(), &now) == 0 && now.st_ino == st.st_ino && now.st_size == 0)
            ::unlink(path.constData());
    }
    return ok;  // the lock goes with fd
}

void ReportFailure(const QString& section, const QString& key, const QString& value, const QString& file,
                   const QString& closing) {
    if (!gReportFailures) return;
    ShowMessage(QStringLiteral("INIファイル：") + file + QStringLiteral("の") + QStringLiteral("セクション名[") +
                section + QStringLiteral("] ") + QStringLiteral("キー名[") + key + QStringLiteral("] ") +
                QStringLiteral("値[") + value + QStringLiteral("] ") + closing);
}

// The value as the fixed read buffer delivered it: up to its first NUL and at
// most 1023 bytes; empty when the file, section or key is missing.
QString ReadValue(const QString& section, const QString& key, const QString& file) {
    const Document doc(ReadProfile(file));
    std::optional<QString> v = doc.Find(section, key);
    if (!v) return QString();
    qsizetype nul = v->indexOf(QChar(u'\0'));
    if (nul >= 0) v->truncate(nul);
    return IniEngine::CutToBytes(*v, doc.FileEncoding(), IniEngine::kMaxValueBytes);
}

}  // namespace

QString ReadIniString(const QString& section, const QString& key, const QString& def, const QString& file) {
    QString v = ReadValue(section, key, file);
    return v.isEmpty() ? def : v;
}

int32_t ReadIniLong(const QString& section, const QString& key, int32_t def, const QString& file) {
    QString v = ReadValue(section, key, file);
    return v.isEmpty() ? def : IniEngine::ParseLeadingInt(v);
}

bool ReadIniBool(const QString& section, const QString& key, bool def, const QString& file) {
    QString v = ReadValue(section, key, file);
    if (v.isEmpty()) return def;
    if (v.compare(u"True", Qt::CaseInsensitive) == 0) return true;
    if (v.compare(u"False", Qt::CaseInsensitive) == 0) return false;
    bool isNumber = false;
    double d = QLocale::c().toDouble(v.trimmed(), &isNumber);
    // Text that is neither a Boolean nor a number keeps the caller's default.
    return isNumber ? d != 0.0 : def;
}

void WriteIniString(const QString& section, const QString& key, const QString& value, const QString& file) {
    if (!WriteProfile(section, key, value, file))
        ReportFailure(section, key, value, file, QStringLiteral("の文字列書き込みに失敗しました"));
}

void WriteIniLong(const QString& section, const QString& key, int32_t value, const QString& file) {
    const QString text = QString::number(value);
    if (!WriteProfile(section, key, text, file))
        ReportFailure(section, key, text, file, QStringLiteral("の長整数値書き込みに失敗しました"));
}

void WriteIniBool(const QString& section, const QString& key, bool value, const QString& file) {
    const QString text = value ? QStringLiteral("True") : QStringLiteral("False");
    if (!WriteProfile(section, key, text, file))
        ReportFailure(section, key, text, file, QStringLiteral("のブール値書き込みに失敗しました"));
}

int32_t ReadIniSectionNames(QStringList& names, const QString& file) {
    names.clear();
    for (const QString& name : Document(ReadProfile(file)).SectionNames())
        if (!name.isEmpty()) names.append(name);  // "[]" names nothing a caller could ask for
    return int32_t(names.size());
}

void SetIniWriteFailureReporting(bool report) { gReportFailures = report; }
