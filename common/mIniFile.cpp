#include "common/mIniFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "common/IniEngine.h"
#include "common/IniStamp.h"
#include "common/UiSeam.h"

using IniEngine::Document;
using IniStamp::Settled;
using IniStamp::Stamp;

namespace {

// How long a write waits for another writer of the same file before it gives up.
constexpr auto kLockTimeout = std::chrono::seconds(10);
// How long a read waits for a writer that rewrites the file in place.
constexpr auto kReadWait = std::chrono::seconds(2);
// How many files keep their parsed content; the programs use about seven.
constexpr size_t kCachedFiles = 16;
// A temporary file untouched this long may be a leftover.
constexpr int64_t kStaleTemporarySeconds = 60;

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

// Whether the file holds exactly these bytes, read a piece at a time.
bool HoldsBytes(int fd, const QByteArray& bytes) {
    char buffer[65536];
    qsizetype at = 0;
    for (;;) {
        ssize_t n = ::pread(fd, buffer, sizeof buffer, off_t(at));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return at == bytes.size();
        if (at + n > bytes.size() || std::memcmp(buffer, bytes.constData() + at, size_t(n)) != 0) return false;
        at += n;
    }
}

// Writes bytes from offset from on into the file, at that same offset.
bool WriteAll(int fd, const QByteArray& bytes, qsizetype from = 0) {
    while (from < bytes.size()) {
        ssize_t n = ::pwrite(fd, bytes.constData() + from, size_t(bytes.size() - from), off_t(from));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        from += n;
    }
    return true;
}

int64_t Now() {
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return IniStamp::Nanoseconds(now);
}

struct Cached {
    Stamp FileStamp;
    int64_t Window;  // how long a change may hide behind the stamp on its file system
    bool IsSettled;
    Document Content;
    uint64_t LastUse;
};

// Everything below is shared by every caller of the module.
struct State {
    std::mutex Lock;
    std::unordered_map<QString, Cached> Files;
    uint64_t UseClock = 0;
    QSet<QString> Failing;  // files whose failure was shown and that no write has mended since
    bool ReportFailures = true;
    QSet<QByteArray> Swept;  // files written to, whose leftover temporaries are gone
};

State& Shared() {
    static State state;
    return state;
}

int64_t WindowOf(int fd, const Stamp& stamp) {
    struct statfs fs;
    return IniStamp::SettleWindow(::fstatfs(fd, &fs) == 0 ? int64_t(fs.f_type) : 0, stamp);
}

void Keep(State& s, const QString& file, Document content, const Stamp& stamp, int64_t window, bool settled) {
    Cached& entry = s.Files.insert_or_assign(file, Cached{stamp, window, settled, std::move(content), 0}).first->second;
    entry.LastUse = ++s.UseClock;
    while (s.Files.size() > kCachedFiles) {
        auto oldest = s.Files.begin();
        for (auto it = s.Files.begin(); it != s.Files.end(); ++it)
            if (it->second.LastUse < oldest->second.LastUse) oldest = it;
        s.Files.erase(oldest);
    }
}

// Waits a little for a writer that rewrites the file in place (a folder that
// takes no new file), so that a read never sees half of its write. The usual
// writer replaces the file whole and holds the same lock only briefly; one
// that does not let go in time is read past.
void WaitForWriter(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + kReadWait;
    auto pause = std::chrono::microseconds(200);
    while (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
}

// The parsed content of a regular file; nullptr for a missing file, a folder,
// a pipe or a device (never block on them). Call with the state locked.
Document* ContentOf(State& s, const QString& file) {
    const QByteArray path = QFile::encodeName(file);
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        s.Files.erase(file);
        return nullptr;
    }
    auto it = s.Files.find(file);
    const IniStamp::Check check =
        it == s.Files.end() ? IniStamp::Check::Read
                            : IniStamp::Validate(it->second.FileStamp, it->second.IsSettled, IniStamp::Of(st));
    if (check == IniStamp::Check::Trust) {
        it->second.LastUse = ++s.UseClock;
        return &it->second.Content;
    }
    Fd fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        s.Files.erase(file);
        return nullptr;
    }
    WaitForWriter(fd.Get());
    ::fstat(fd.Get(), &st);  // as of the lock
    const Stamp stamp = IniStamp::Of(st);
    if (check == IniStamp::Check::CompareContent && it->second.FileStamp == stamp &&
        HoldsBytes(fd.Get(), it->second.Content.Bytes())) {
        it->second.IsSettled = Settled(stamp, it->second.Window, Now());
        it->second.LastUse = ++s.UseClock;
        return &it->second.Content;
    }
    QByteArray bytes;
    if (!ReadAll(fd.Get(), st.st_size, bytes)) {  // read as missing this time, and tried again next time
        s.Files.erase(file);
        return nullptr;
    }
    const int64_t window = WindowOf(fd.Get(), stamp);
    const bool settled = Settled(stamp, window, Now());
    if (it != s.Files.end() && it->second.Content.Bytes() == bytes) {
        // Touched, not changed: the parsed content still holds.
        it->second.FileStamp = stamp;
        it->second.Window = window;
        it->second.IsSettled = settled;
        it->second.LastUse = ++s.UseClock;
        return &it->second.Content;
    }
    Keep(s, file, Document(std::move(bytes)), stamp, window, settled);
    return &s.Files.find(file)->second.Content;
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

// Why a write failed: the step and the system's error number.
struct Failure {
    const char* Step = nullptr;
    int Error = 0;
    explicit operator bool() const { return Step != nullptr; }
};

// Opens the file (creating an empty one when missing) and takes its advisory
// lock. The lock lives on the inode, and a finished write replaces the inode,
// so after waiting we check that the path still names the inode we locked.
Failure OpenLocked(const QByteArray& path, Fd& fd, struct stat& st, bool& created) {
    const auto deadline = std::chrono::steady_clock::now() + kLockTimeout;
    for (;;) {
        created = false;
        int f = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (f < 0 && errno == ENOENT) {
            f = ::open(path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            if (f < 0 && errno == EEXIST) continue;
            created = f >= 0;
        }
        if (f < 0) return {"open", errno};
        fd.Reset(f);
        if (::fstat(f, &st) != 0) return {"open", errno};
        if (!S_ISREG(st.st_mode)) return {S_ISDIR(st.st_mode) ? "open: it is a folder" : "open: not a regular file", 0};

        auto pause = std::chrono::microseconds(200);
        while (::flock(f, LOCK_EX | LOCK_NB) != 0) {
            // A file system without advisory locks still gets the atomic replacement.
            if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) break;
            if (errno != EWOULDBLOCK && errno != EINTR) return {"lock", errno};
            if (std::chrono::steady_clock::now() >= deadline) return {"lock", EWOULDBLOCK};
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(5000));
        }
        struct stat now;
        if (::stat(path.constData(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
            ::fstat(f, &st);  // size as of the lock
            return {};
        }
        if (std::chrono::steady_clock::now() >= deadline) return {"lock", EWOULDBLOCK};
    }
}

// The content of the locked file, from the kept document when the file is
// as we last saw it.
std::optional<Document> LockedContent(const QString& file, int fd, const struct stat& st, Failure& failure) {
    State& s = Shared();
    std::optional<Document> kept;
    bool trusted = false;
    {
        std::lock_guard<std::mutex> lock(s.Lock);
        auto it = s.Files.find(file);
        if (it != s.Files.end()) {
            const IniStamp::Check check =
                IniStamp::Validate(it->second.FileStamp, it->second.IsSettled, IniStamp::Of(st));
            if (check != IniStamp::Check::Read) {
                trusted = check == IniStamp::Check::Trust;
                kept.emplace(std::move(it->second.Content));
            }
            s.Files.erase(it);  // back in once written, or gone if the write fails
        }
    }
    if (trusted) return kept;
    QByteArray bytes;
    if (!ReadAll(fd, st.st_size, bytes)) {
        failure = {"read", errno};
        return std::nullopt;
    }
    if (kept && kept->Bytes() == bytes) return kept;
    return Document(std::move(bytes));
}

QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// Syncs the folder that holds path, so that the rename survives a power cut.
int SyncFolder(const QByteArray& path) {
    Fd dir(::open(FolderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) return errno;
    // Some file systems cannot sync a folder; their rename is as durable as it gets.
    if (::fsync(dir.Get()) != 0 && errno != EINVAL && errno != EROFS) return errno;
    return 0;
}

// mkostemp's six characters at the end of a temporary file's name.
bool HasTemporarySuffix(const QByteArray& name) {
    constexpr qsizetype kSuffix = 7;  // '.' and six letters or digits
    if (name.size() < kSuffix || name[name.size() - kSuffix] != '.') return false;
    for (qsizetype i = name.size() - 6; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// A leftover of a killed write may go when it is a regular file of this user
// untouched for a minute: a writer at work keeps touching its file, and
// nothing else is ours to remove.
bool IsStaleTemporary(int dfd, const char* name, time_t now) {
    struct stat st;
    return ::fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
           now - st.st_mtime >= kStaleTemporarySeconds;
}

// Removes the leftovers of killed writes of the file at path, beside it where
// they were made, wherever a link led the write. Called with the file's lock
// held, which every writer of the file holds until its temporary is in place.
void RemoveStaleTemporariesOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray prefix = '.' + path.mid(slash + 1) + '.';
    DIR* dir = ::opendir(FolderOf(path).constData());
    if (!dir) return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.size() == prefix.size() + 6 && name.startsWith(prefix) && HasTemporarySuffix(name) &&
            IsStaleTemporary(::dirfd(dir), entry->d_name, now))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// The state of a file just written, for the kept document.
struct Written {
    Stamp FileStamp;
    int64_t Window = 0;
};

Written WrittenState(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return {};
    const Stamp stamp = IniStamp::Of(st);
    return {stamp, WindowOf(fd, stamp)};
}

// Puts bytes in place of the locked file (its stat in locked) by way of a
// temporary file in the same folder, synced to the disk before it replaces
// the old one, so that a reader sees the old file or the new one, never half,
// and a power cut leaves one of them too.
Failure ReplaceFile(const QByteArray& path, const struct stat& locked, const QByteArray& bytes, Written& written) {
    // A hidden name beside the file, which no "*.kvs" or "*.ini" search finds.
    const qsizetype slash = path.lastIndexOf('/');
    QByteArray tmpPath = path.left(slash + 1) + '.' + path.mid(slash + 1) + ".XXXXXX";
    Fd tmp(::mkostemp(tmpPath.data(), O_CLOEXEC));
    if (tmp.Get() < 0) return {"create a temporary file", errno};
    // The replacement keeps the owner and mode of the file it replaces, a
    // link's target included; only root may give a file away.
    struct stat tst;
    if (::fstat(tmp.Get(), &tst) == 0 && (tst.st_uid != locked.st_uid || tst.st_gid != locked.st_gid) &&
        ::fchown(tmp.Get(), locked.st_uid, locked.st_gid) != 0)
        (void)::fchown(tmp.Get(), uid_t(-1), locked.st_gid);
    ::fchmod(tmp.Get(), locked.st_mode & 07777);  // after the owner, which may clear set-id bits
    Failure failure;
    if (!WriteAll(tmp.Get(), bytes))
        failure = {"write", errno};
    else if (::fsync(tmp.Get()) != 0)
        failure = {"sync", errno};
    else if (::rename(tmpPath.constData(), path.constData()) != 0)
        failure = {"replace", errno};
    if (failure) {
        ::unlink(tmpPath.constData());
        return failure;
    }
    written = WrittenState(tmp.Get());  // after the rename, which moved its change time
    if (int err = SyncFolder(path)) return {"sync the folder", err};
    return {};
}

// Whether the folder, not the file, stopped a write: it takes no new file
// from us, or will not let one replace the old.
bool FolderRefused(const Failure& failure) {
    return (std::strcmp(failure.Step, "create a temporary file") == 0 || std::strcmp(failure.Step, "replace") == 0) &&
           (failure.Error == EACCES || failure.Error == EPERM);
}

// Writes after over the locked file itself, whose content is before: for a
// folder that takes no new file while the file may be written. The lock keeps
// other writers out and readers waiting, and the sync makes the write last.
// Room for a longer file is taken first, so that a full disk or a size limit
// leaves the old content; a write that fails midway puts it back. Only a
// crash in the middle can leave part of each, which the usual replacement
// spares. opened tells whether the file could be opened for writing at all.
Failure RewriteInPlace(const QByteArray& path, const struct stat& locked, const QByteArray& before,
                       const QByteArray& after, Written& written, bool& opened) {
    Fd out(::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    opened = out.Get() >= 0;
    if (!opened) return {"open for writing", errno};
    struct stat st;
    if (::fstat(out.Get(), &st) != 0) return {"open for writing", errno};
    if (st.st_dev != locked.st_dev || st.st_ino != locked.st_ino) return {"open for writing: the file was replaced", 0};
    if (after.size() > before.size()) {
        struct rlimit limit;
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
            rlim_t(after.size()) > limit.rlim_cur)
            return {"write", EFBIG};
        if (::fallocate(out.Get(), FALLOC_FL_KEEP_SIZE, 0, off_t(after.size())) != 0 && errno != EOPNOTSUPP &&
            errno != ENOSYS)
            return {"write", errno};
    }
    // From the first byte that changes on.
    qsizetype from = 0;
    const qsizetype common = std::min(before.size(), after.size());
    while (from < common && before[from] == after[from]) ++from;
    if (!WriteAll(out.Get(), after, from) || ::ftruncate(out.Get(), off_t(after.size())) != 0) {
        const int error = errno;
        if (WriteAll(out.Get(), before, from)) (void)::ftruncate(out.Get(), off_t(before.size()));
        return {"write", error};
    }
    if (::fsync(out.Get()) != 0) return {"sync", errno};
    written = WrittenState(out.Get());
    return {};
}

// Writes the entries into the file: read, edit and write under the file's
// lock. The new content replaces the file whole; where the folder does not
// allow that, it is written into the file itself.
Failure WriteProfile(const QString& file, const std::vector<IniBatch::Entry>& entries) {
    const QByteArray path = WriteTarget(file);
    Fd fd;
    struct stat st;
    bool created = false;
    Failure failure = OpenLocked(path, fd, st, created);

    do {
        if (failure) break;
        bool sweep;
        {
            std::lock_guard<std::mutex> lock(Shared().Lock);
            sweep = !Shared().Swept.contains(path);
            if (sweep) Shared().Swept.insert(path);
        }
        if (sweep) RemoveStaleTemporariesOf(path);
        std::optional<Document> content = LockedContent(file, fd.Get(), st, failure);
        if (!content) break;
        const QByteArray before = content->Bytes();
        for (const IniBatch::Entry& e : entries) content->SetValue(e.Section, e.Key, e.Value);
        const QByteArray& after = content->Bytes();
        const bool unchanged = after == before;
        Written written;
        if (unchanged) {  // every value already there: nothing to write
            written = WrittenState(fd.Get());
        } else {
            failure = ReplaceFile(path, st, after, written);
            if (failure && FolderRefused(failure)) {
                bool opened = false;
                const Failure inPlace = RewriteInPlace(path, st, before, after, written, opened);
                if (opened) failure = inPlace;  // else the folder's refusal says it best
            }
        }
        if (written.FileStamp == Stamp{}) break;
        std::lock_guard<std::mutex> lock(Shared().Lock);
        Keep(Shared(), file, std::move(*content), written.FileStamp, written.Window,
             unchanged && Settled(written.FileStamp, written.Window, Now()));
    } while (false);

    if (failure && created) {
        // Leave no empty file behind from a write that did not happen.
        struct stat now;
        if (::stat(path.constData(), &now) == 0 && now.st_ino == st.st_ino && now.st_size == 0)
            ::unlink(path.constData());
    }
    return failure;  // the lock goes with fd
}

// The message for a failed write of the given kind: file, section, key and value go in.
QString FailureMessage(IniBatch::Kind kind) {
    switch (kind) {
        case IniBatch::Kind::String:
            return QCoreApplication::translate("mIniFile",
                                               "INIファイル：%1のセクション名[%2] キー名[%3] 値[%4] "
                                               "の文字列書き込みに失敗しました");
        case IniBatch::Kind::Long:
            return QCoreApplication::translate("mIniFile",
                                               "INIファイル：%1のセクション名[%2] キー名[%3] 値[%4] "
                                               "の長整数値書き込みに失敗しました");
        case IniBatch::Kind::Bool:
            return QCoreApplication::translate("mIniFile",
                                               "INIファイル：%1のセクション名[%2] キー名[%3] 値[%4] "
                                               "のブール値書き込みに失敗しました");
    }
    return QString();
}

// Control characters as \xNN, so that every failure stays on one line.
QString OneLine(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// Every failed key goes to standard error; the first failure of a file shows
// its message, and later ones stay quiet until a write to the file succeeds.
void ReportFailure(const QString& file, const std::vector<IniBatch::Entry>& failed, const QString& reason) {
    for (const IniBatch::Entry& e : failed) {
        const QByteArray line =
            (AppTitle() + QStringLiteral(": ") + OneLine(file) + QStringLiteral(": [") + OneLine(e.Section) +
             QStringLiteral("] ") + OneLine(e.Key) + QStringLiteral(": not written: ") + reason + QLatin1Char('\n'))
                .toLocal8Bit();
        (void)!::write(STDERR_FILENO, line.constData(), size_t(line.size()));
    }
    if (failed.empty()) return;
    State& s = Shared();
    bool show;
    {
        std::lock_guard<std::mutex> lock(s.Lock);
        show = s.ReportFailures && !s.Failing.contains(file);
        if (show) s.Failing.insert(file);
    }
    if (!show) return;
    const IniBatch::Entry& e = failed.front();
    ShowMessage(FailureMessage(e.Type).arg(file, e.Section, e.Key, e.Value));
}

bool CommitEntries(const QString& file, std::vector<IniBatch::Entry> entries) {
    std::vector<IniBatch::Entry> writable;
    writable.reserve(entries.size());
    bool ok = true;
    for (IniBatch::Entry& e : entries) {
        if (IniEngine::IsWritableName(e.Section, true) && IniEngine::IsWritableName(e.Key, false) &&
            IniEngine::IsWritableValue(e.Value)) {
            writable.push_back(std::move(e));
        } else {
            ReportFailure(file, {e}, QStringLiteral("the text would break the file's lines"));
            ok = false;
        }
    }
    if (writable.empty()) return ok;
    if (const Failure failure = WriteProfile(file, writable)) {
        QString reason = QString::fromUtf8(failure.Step);
        if (failure.Error) reason += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(failure.Error));
        ReportFailure(file, writable, reason);
        return false;
    }
    std::lock_guard<std::mutex> lock(Shared().Lock);
    Shared().Failing.remove(file);
    return ok;
}

// The value as the fixed read buffer delivered it: up to its first NUL and at
// most 1023 bytes; empty when the file, section or key is missing.
QString ReadValue(const QString& section, const QString& key, const QString& file) {
    State& s = Shared();
    std::lock_guard<std::mutex> lock(s.Lock);
    const Document* doc = ContentOf(s, file);
    if (!doc) return QString();
    const std::optional<QString> v = doc->Find(section, key);
    return v ? IniEngine::AsRead(*v, doc->FileEncoding()) : QString();
}

// ".<name>.ini.XXXXXX" or ".<name>.kvs.XXXXXX", as a write names its temporary
// file; gives the name of the file it was meant to replace.
bool IsTemporaryName(const char* entry, QByteArray& target) {
    const QByteArray name(entry);
    if (name.size() < 1 + 5 + 7 || name[0] != '.' || !HasTemporarySuffix(name)) return false;
    target = name.mid(1, name.size() - 1 - 7);
    const QByteArray ext = target.right(4).toLower();
    return ext == ".ini" || ext == ".kvs";
}

void RemoveStaleTemporariesIn(const QByteArray& folder) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        QByteArray target;
        if (!IsTemporaryName(entry->d_name, target) || !IsStaleTemporary(dfd, entry->d_name, now)) continue;
        // A write in progress holds the lock of its file until the rename.
        Fd file(::openat(dfd, target.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (file.Get() >= 0 && ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) continue;
        ::unlinkat(dfd, entry->d_name, 0);
    }
    ::closedir(dir);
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
    CommitEntries(file, {{section, key, value, IniBatch::Kind::String}});
}

void WriteIniLong(const QString& section, const QString& key, int32_t value, const QString& file) {
    CommitEntries(file, {{section, key, QString::number(value), IniBatch::Kind::Long}});
}

void WriteIniBool(const QString& section, const QString& key, bool value, const QString& file) {
    CommitEntries(file,
                  {{section, key, value ? QStringLiteral("True") : QStringLiteral("False"), IniBatch::Kind::Bool}});
}

int32_t ReadIniSectionNames(QStringList& names, const QString& file) {
    names.clear();
    State& s = Shared();
    std::lock_guard<std::mutex> lock(s.Lock);
    if (const Document* doc = ContentOf(s, file))
        for (const QString& name : doc->SectionNames())
            if (!name.isEmpty()) names.append(name);  // "[]" names nothing a caller could ask for
    return int32_t(names.size());
}

void SetIniWriteFailureReporting(bool report) {
    std::lock_guard<std::mutex> lock(Shared().Lock);
    Shared().ReportFailures = report;
}

bool IniWriteFailureReporting() {
    std::lock_guard<std::mutex> lock(Shared().Lock);
    return Shared().ReportFailures;
}

IniBatch::IniBatch(const QString& file) : file_(file) {}

IniBatch::~IniBatch() {
    if (!entries_.empty()) Commit();
}

void IniBatch::WriteString(const QString& section, const QString& key, const QString& value) {
    entries_.push_back({section, key, value, Kind::String});
}

void IniBatch::WriteLong(const QString& section, const QString& key, int32_t value) {
    entries_.push_back({section, key, QString::number(value), Kind::Long});
}

void IniBatch::WriteBool(const QString& section, const QString& key, bool value) {
    entries_.push_back({section, key, value ? QStringLiteral("True") : QStringLiteral("False"), Kind::Bool});
}

bool IniBatch::Commit() {
    std::vector<Entry> entries;
    entries.swap(entries_);
    return entries.empty() || CommitEntries(file_, std::move(entries));
}

void RemoveStaleIniTemporaries(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    RemoveStaleTemporariesIn(path);
    RemoveStaleTemporariesIn(path + "/Skin");
}
