#pragma once
// Documents handed to the desktop's opener (xdg-open). The opener is watched
// until it ends, so an opener that finds nothing to open the document with is
// reported instead of failing unseen. An opener still running when the program
// ends is left running: the viewer it started stays open.

#include <QObject>
#include <QString>
#include <functional>

class DocumentOpener {
public:
    DocumentOpener();
    ~DocumentOpener();
    DocumentOpener(const DocumentOpener&) = delete;
    DocumentOpener& operator=(const DocumentOpener&) = delete;

    // Starts the opener on path; false when it cannot be started (none on
    // PATH). failedLater is called, on the user-interface thread, when it ends
    // with a failure.
    bool Open(const QString& path, std::function<void()> failedLater);

private:
    QObject running_;  // parent of the opener processes that run
};
