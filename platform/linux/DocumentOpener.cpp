/*
 * Starts xdg-open on a document as a child of running_. Each process deletes itself when it
 * finishes, and a nonzero normal exit calls failedLater. The destructor disconnects the processes
 * still running and marks them not running, so destroying running_ deletes them without killing
 * them.
 */
#include "platform/linux/DocumentOpener.h"

#include <QDir>
#include <QProcess>
#include <utility>

namespace {

class OpenerProcess : public QProcess {
public:
    using QProcess::QProcess;
    // Forgets the process without ending it (deleting a running QProcess kills it).
    void LetGo() { setProcessState(QProcess::NotRunning); }
};

}  // namespace

DocumentOpener::DocumentOpener() = default;

DocumentOpener::~DocumentOpener() {
    for (OpenerProcess* p : running_.findChildren<OpenerProcess*>(Qt::FindDirectChildrenOnly)) {
        // Disconnecting first keeps failedLater from running after its owner is gone.
        p->disconnect();
        p->LetGo();
    }
}

bool DocumentOpener::Open(const QString& path, std::function<void()> failedLater) {
    auto* p = new OpenerProcess(&running_);
    p->setProgram(QStringLiteral("xdg-open"));
    p->setArguments({path});
    p->setWorkingDirectory(QDir::currentPath());
    p->setStandardInputFile(QProcess::nullDevice());
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start();
    if (!p->waitForStarted()) {
        delete p;
        return false;
    }
    QObject::connect(p, &QProcess::finished, p,
                     [p, failedLater = std::move(failedLater)](int code, QProcess::ExitStatus status) {
                         // xdg-open answers 3 when nothing can open the file, 4 when opening failed.
                         if (status == QProcess::NormalExit && code != 0 && failedLater) failedLater();
                         p->deleteLater();
                     });
    return true;
}
