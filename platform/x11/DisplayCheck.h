#pragma once
// Before the toolkit starts: KOVA and Vestamo run on an X11 display (the bar
// docks and reserves its strip only there). With none to be had they say so
// in one line of their own and stop, where the toolkit would abort; with one,
// the toolkit is told to use it, also inside a Wayland session (XWayland), and
// also when the user's environment names Wayland for Qt programs.

#include <QByteArray>
#include <QString>
#include <vector>

// Where the toolkit is to run, from what the environment names.
enum class ToolkitRoute {
    X11,            // xcb, on the X display chosen (a desktop platform named, or none)
    AsNamed,        // a platform without a desktop (offscreen, minimal), named on purpose: left as it is
    NeedsXWayland,  // a Wayland session without an X display
    NoDisplay,      // no display of any kind
};

// platform: the toolkit platform named (ChosenPlatform); display: the X
// display chosen (ChosenDisplay); waylandDisplay: WAYLAND_DISPLAY. A desktop
// platform (xcb, wayland, wayland-egl, ...; the first of a list) or none goes
// the X11 way whenever there is an X display: the bar is an X11 dock. Every
// other platform is a deliberate choice of one without a desktop and is left
// to the toolkit.
ToolkitRoute ChooseToolkitRoute(const QByteArray& platform, const QByteArray& display,
                                const QByteArray& waylandDisplay);

// The display the program is to use: the value of a -display argument (the
// toolkit's own option), else the DISPLAY variable; empty when neither names one.
QByteArray ChosenDisplay(int argc, char** argv, const QByteArray& environmentDisplay);
// The toolkit platform named: the last -platform argument, else QT_QPA_PLATFORM.
QByteArray ChosenPlatform(int argc, char** argv, const QByteArray& environmentPlatform);

// What an X display said when asked.
enum class DisplayAnswer {
    Answers,
    NoServer,  // no X server to be reached there
    NoScreen,  // the server answers, but has no screen of the number named (":0.3")
};

// The line to print when the program cannot start; empty when it can.
// fromArgument: display came from -display rather than DISPLAY.
QString DisplayProblem(const QString& program, ToolkitRoute route, const QByteArray& display, bool fromArgument,
                       DisplayAnswer answer);

// Prepares the environment and the toolkit's arguments: on the X11 route,
// DISPLAY set to the display chosen (programs started later find the same
// one) and toolkitArguments the program's own followed, unless xcb is named
// already, by "-platform xcb", which overrides QT_QPA_PLATFORM for this
// program alone; otherwise the program's own. Returns false, after printing
// the one line on standard error, when there is no X11 display to run on.
// toolkitArguments ends with a null pointer (not counted as an argument);
// its pointers lead into argv and static text.
bool PrepareX11Display(const QString& program, int argc, char** argv, std::vector<char*>& toolkitArguments);

// Whether the toolkit has its Wayland platform (Debian's qt6-wayland), on
// which windows other than the bar can show in a Wayland session without an
// X display.
bool ToolkitHasWaylandPlatform();
// Vestamo and the like, plain windows: as PrepareX11Display, except that in a
// Wayland session without an X display they run on the toolkit's Wayland
// platform where it has one.
bool PrepareDisplay(const QString& program, int argc, char** argv, std::vector<char*>& toolkitArguments);
