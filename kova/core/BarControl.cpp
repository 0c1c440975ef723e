#include "kova/core/BarControl.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <utility>

#include "common/mIniFile.h"
#include "kova/core/GaugeTestSeam.h"
#include "kova/core/fMain.h"

namespace {

QPointer<fMain> gBar;
// Unloaded bars whose windows wait for deletion.
QList<QPointer<fMain>> gUnloaded;
bool gDialogPending = false;
// The bar is being built: a quit then waits for the load's next step.
bool gLoading = false;

int gSignalPipe[2] = {-1, -1};
QSocketNotifier* gSignalNotifier = nullptr;
volatile sig_atomic_t gExitSignal = 0;

void OnExitSignal(int signo) {
    const int saved = errno;
    gExitSignal = 1;
    const char byte = static_cast<char>(signo);
    // Only async-signal-safe work here: the start-up steps look at the flag,
    // the event loop reads the pipe and does the rest.
    [[maybe_unused]] const ssize_t n = write(gSignalPipe[1], &byte, 1);
    errno = saved;
}

// A quit the user did not ask for from the menu (a logout, a kill, Ctrl-C)
// may lose its display at any moment: its saves report a failed write on
// standard error only, so that no message box holds up the files after it.
void EndingUnasked() { SetIniWriteFailureReporting(false); }

// The program may end by exit() while the bar is up and the event loop runs:
// Qt's X11 plugin does so when its connection to the X server breaks. The
// unload that follows the loop is then skipped; this does it in its place.
void UnloadBarAtExit() {
    if (!gBar || !gBar->Loaded() || !QCoreApplication::instance()) return;
    // Whatever fails now goes to standard error: a message box needs a display.
    EndingUnasked();
    UnloadBar();
}

struct UnloadAtExitGuard {
    ~UnloadAtExitGuard() { UnloadBarAtExit(); }
};

void UnloadBarOnExit() {
    // exit() runs the destructors of thread-local objects before anything
    // else, newest first. Armed once a load has read every file, the guard
    // runs while all the unload needs still exists: the application, the
    // platform, the profile engine and what it keeps per thread.
    thread_local UnloadAtExitGuard guard;
    static_cast<void>(guard);
}

#ifdef KOVA_TEST_SEAMS
// Tests make the start slow on purpose: with KOVA_TEST_STEP_FILE set, every
// step boundary of the start writes its number into that file and waits until
// the test removes the file or a termination signal arrives.
void HoldStepForTest() {
    static const QString file = qEnvironmentVariable("KOVA_TEST_STEP_FILE");
    static int step = 0;
    if (file.isEmpty()) return;
    QFile marker(file);
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    marker.write(QByteArray::number(++step) + '\n');
    marker.close();
    QElapsedTimer held;
    held.start();
    while (QFile::exists(file) && !gExitSignal && held.elapsed() < 120000) QThread::msleep(5);
}
#endif

}  // namespace

void LoadBar() {
    if (gBar) return;
    // The process lives while the bar or a settings dialog is loaded; between
    // the two no window may be shown, and that must not end the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    gUnloaded.removeAll(QPointer<fMain>());
    gBar = new fMain;
    QObject::connect(gBar, &fMain::settingsRequested, QCoreApplication::instance(), &OpenSettingsDialog);
    QObject::connect(gBar, &fMain::quitRequested, QCoreApplication::instance(), &QuitKova);
    gLoading = true;
    gBar->Form_Load(&StopStarting);
    gLoading = false;
    if (ExitRequested()) {
        EndingUnasked();
        UnloadBar();
        return;
    }
    WatchGaugesForTest(gBar);
    UnloadBarOnExit();
}

void UnloadBar() {
    fMain* bar = gBar;
    if (!bar) return;
    gBar = nullptr;
    bar->Form_Unload();
    bar->hide();
    // A handler of the bar's menu may be the caller: the window and its menu
    // go once control is back in the event loop.
    bar->deleteLater();
    gUnloaded << bar;
}

fMain* Bar() { return gBar; }

void DeleteUnloadedBars() {
    const QList<QPointer<fMain>> bars = std::exchange(gUnloaded, {});
    for (const QPointer<fMain>& bar : bars) delete bar.data();
}

void OpenSettingsDialog(SettingsDialog which) {
    // One dialog at a time: a second click before the first was served is dropped.
    if (gDialogPending) return;
    gDialogPending = true;
    // The clicked meter belongs to the bar; it must outlive its click handler,
    // so the bar goes (writing the meter files the dialog then reads) only
    // once the handler has returned.
    QTimer::singleShot(0, QCoreApplication::instance(), [which] {
        gDialogPending = false;
        if (!gBar) return;  // quit in the meantime
        UnloadBar();
        // A settings dialog ends with OK or Cancel: either way the bar comes back.
        ShowSettingsDialog(which, [] { LoadBar(); });
    });
}

void QuitKova() {
    // A load under way stops at its next step and takes the bar down itself.
    if (!gLoading) UnloadBar();
    // Outside the event loop (a test driving the bar) there is nothing to leave.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

void InstallExitSignalHandlers() {
    if (gSignalPipe[0] < 0 && pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action = {};
    action.sa_handler = OnExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) sigaction(signo, &action, nullptr);

    if (gSignalNotifier || !QCoreApplication::instance()) return;
    gSignalNotifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(gSignalNotifier, &QObject::destroyed, [] { gSignalNotifier = nullptr; });
    QObject::connect(gSignalNotifier, &QSocketNotifier::activated, gSignalNotifier, [] {
        char buffer[16];
        while (read(gSignalPipe[0], buffer, sizeof buffer) > 0) {
        }
        // Logout, kill and Ctrl-C end KOVA as its own Quit does: settings and
        // meter files written, the strip given back. A message box open at the
        // time closes, and the start stops at its next step.
        EndingUnasked();
        QuitKova();
    });
}

bool ExitRequested() { return gExitSignal != 0; }

bool StopStarting() {
#ifdef KOVA_TEST_SEAMS
    HoldStepForTest();
#endif
    if (!ExitRequested()) return false;
    EndingUnasked();
    return true;
}

void ClearExitRequest() {
    char buffer[16];
    if (gSignalPipe[0] >= 0)
        while (read(gSignalPipe[0], buffer, sizeof buffer) > 0) {
        }
    gExitSignal = 0;
    SetIniWriteFailureReporting(true);
}
