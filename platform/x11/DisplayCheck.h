#pragma once
// Before the toolkit starts: KOVA and Vestamo run on an X11 display (the bar
// docks and reserves its strip only there). With none to be had they say so
// in one line of their own and stop, where the toolkit would abort; with one,
// the toolkit is told to use it, also inside a Wayland session (XWayland).

#include <QByteArray>
#include <QString>

// The display the program is to use: the value of a -display argument (the
// toolkit's own option), else the DISPLAY variable; empty when neither names one.
QByteArray ChosenDisplay(int argc, char** argv, const QByteArray& environmentDisplay);

// The line to print when the program cannot start: display empty, or no X
// server to be reached there (reachable false). Empty when it can start.
// fromArgument: display came from -display rather than DISPLAY.
QString DisplayProblem(const QString& program, const QByteArray& display, bool fromArgument, bool reachable);

// Prepares the environment for the toolkit: the xcb platform when the user
// named no other (QT_QPA_PLATFORM unset or xcb), and DISPLAY set to the
// display chosen. Returns false, after printing the one line on standard
// error, when there is no X11 display to run on. Another platform named in
// QT_QPA_PLATFORM (offscreen, for tests) is left as it is and not checked.
bool PrepareX11Display(const QString& program, int argc, char** argv);
