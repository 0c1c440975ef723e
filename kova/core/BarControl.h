#pragma once
// The bar's life as the rest of KOVA sees it. The process lives while the bar
// or a settings dialog is loaded.

#include "kova/dialogs/Dialogs.h"

class fMain;

// Form_Load: builds the bar afresh from AppSettings and SkinSettings and shows it.
// A termination signal during the load stops it after the step under way and
// takes down what was built, as quitting would.
void LoadBar();
// Form_Unload: saves the main settings, releases the meters (they write their
// files), removes the gauges and gives the work area back. No-op when unloaded.
void UnloadBar();
fMain* Bar();  // nullptr while unloaded
// Deletes the windows of bars already unloaded. Their deletion otherwise waits
// for the event loop (a handler of the old bar may still be running); tests and
// the end of the program call this where none can be.
void DeleteUnloadedBars();

// From a menu click: unload the bar, then show the dialog once the click
// handler has returned (the clicked meter stays valid until then).
void OpenSettingsDialog(SettingsDialog which);
// Unload the bar with no dialog open: the program ends.
void QuitKova();
// SIGTERM, SIGINT and SIGHUP end KOVA as quitting does, except that a file
// that cannot be written is reported on standard error only, never in a
// message box that would hold up the rest. Callable before the
// application exists (a signal is then remembered for the start-up steps) and
// again once it does, so that a signal also reaches the running event loops.
void InstallExitSignalHandlers();
// A termination signal has arrived.
bool ExitRequested();
// Asked between the steps of the start-up and of every load of the bar: true
// when the start is to stop here because a termination signal has arrived.
bool StopStarting();
// Forgets a termination signal that has been dealt with, message boxes for
// failed writes allowed again; for tests, which go through many starts in one
// process.
void ClearExitRequest();
