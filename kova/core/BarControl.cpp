#include "kova/core/BarControl.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <utility>

#include "kova/core/fMain.h"

namespace {

QPointer<fMain> gBar;
// Unloaded bars whose windows wait for deletion.
QList<QPointer<fMain>> gUnloaded;
bool gDialogPending = false;

int gSignalPipe[2] = {-1, -1};

void OnExitSignal(int signo) {
    const int saved = errno;
    const char byte = static_cast<char>(signo);
    // Only async-signal-safe work here: the event loop does the rest.
    [[maybe_unused]] const ssize_t n = write(gSignalPipe[1], &byte, 1);
    errno = saved;
}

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
    gBar->Form_Load();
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
    UnloadBar();
    // Outside the event loop (a test driving the bar) there is nothing to leave.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

void InstallExitSignalHandlers() {
    if (gSignalPipe[0] >= 0) return;
    if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[16];
        while (read(gSignalPipe[0], buffer, sizeof buffer) > 0) {
        }
        // Logout, kill and Ctrl-C end KOVA as its own Quit does: settings and
        // meter files written, the strip given back.
        QuitKova();
    });
    struct sigaction action = {};
    action.sa_handler = OnExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) sigaction(signo, &action, nullptr);
}
