#pragma once
// Profile (INI) files with the semantics of the Windows profile functions the
// settings format grew up with. Each file's parsed content is kept and read
// again only when the file changed; every write goes to the file at once.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

QString ReadIniString(const QString& section, const QString& key, const QString& def, const QString& file);
int32_t ReadIniLong(const QString& section, const QString& key, int32_t def, const QString& file);
bool ReadIniBool(const QString& section, const QString& key, bool def, const QString& file);
void WriteIniString(const QString& section, const QString& key, const QString& value, const QString& file);
void WriteIniLong(const QString& section, const QString& key, int32_t value, const QString& file);
void WriteIniBool(const QString& section, const QString& key, bool value, const QString& file);
// Section names in file order (duplicates listed twice); returns their count.
int32_t ReadIniSectionNames(QStringList& names, const QString& file);

// KOVA reports a failed write in a message box; Vestamo's build passes in
// silence, and so does KOVA when it ends without being asked. Either way the
// failure goes to standard error.
void SetIniWriteFailureReporting(bool report);
bool IniWriteFailureReporting();

// Several keys of one file saved together: the file comes out exactly as the
// same single writes in the same order would leave it, but it is read, edited
// and replaced once, under one lock. Commit() writes what is pending; the
// destructor commits anything still pending, so an early return loses no key.
// A failure is reported as a single write's would be: on standard error for
// every key, and in at most one message box.
class IniBatch {
public:
    explicit IniBatch(const QString& file);
    ~IniBatch();
    IniBatch(const IniBatch&) = delete;
    IniBatch& operator=(const IniBatch&) = delete;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteLong(const QString& section, const QString& key, int32_t value);
    void WriteBool(const QString& section, const QString& key, bool value);
    // False when a key could not be written.
    bool Commit();

    enum class Kind { String, Long, Bool };
    struct Entry {
        QString Section, Key, Value;
        Kind Type;
    };

private:
    QString file_;
    std::vector<Entry> entries_;
};

// A write killed between creating its temporary file and putting it in place
// leaves ".<name>.XXXXXX" behind. Removes such files of profile files
// (*.ini, *.kvs) in folder and in its Skin folder: only regular files of this
// user, untouched for a minute and not being written (a writer holds the lock
// of the file it replaces until the replacement is in place). The first write
// of a file in a process removes the file's own leftovers in the same way,
// beside the file it replaces: a link's target may lie in another folder.
//
// Where the folder takes no new file (nor lets one replace the file) but the
// file itself may be written, a write rewrites the file in place under its
// lock and syncs it; reads wait for such a write to finish.
void RemoveStaleIniTemporaries(const QString& folder);
