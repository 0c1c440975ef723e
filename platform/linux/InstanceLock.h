#pragma once
// One running copy per user and display: an advisory lock on a file in the
// user's runtime folder, held by an open descriptor until the process ends
// (the kernel lets go of it even after a crash).

#include <QHash>
#include <QString>

// "<runtime folder>/<program>-<display>.lock"; the runtime folder is
// $XDG_RUNTIME_DIR, else /tmp/kova-<uid> (made private to the user).
// Empty when no safe folder can be had.
QString InstanceLockPath(const QString& programName);

class InstanceLocks {
public:
    InstanceLocks() = default;
    ~InstanceLocks();
    InstanceLocks(const InstanceLocks&) = delete;
    InstanceLocks& operator=(const InstanceLocks&) = delete;

    // True when this process now holds the lock of programName (or already
    // did); false when another process holds it. When no lock file can be
    // made at all the program is let run: true.
    bool Acquire(const QString& programName);

private:
    QHash<QString, int> held_;  // program name -> open descriptor
};
