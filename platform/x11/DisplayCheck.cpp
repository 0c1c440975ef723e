/*
 * Decides, before the toolkit starts, whether this process can reach a display, and builds the
 * argument list handed to the toolkit. The display and platform come from -display and -platform
 * arguments or from the environment; ChooseToolkitRoute classifies them, Ask test-connects to an X
 * server, and DisplayProblem turns the outcome into a one-line message printed to stderr.
 * PrepareDisplay uses the toolkit's Wayland platform when no X display is set, the Wayland plugin
 * is installed and a compositor answers; otherwise it falls back to PrepareX11Display. The
 * argument list ends with a null pointer, as argv does.
 */
#include "platform/x11/DisplayCheck.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QLibraryInfo>
#include <cstdio>
#include <cstring>

namespace {

DisplayAnswer Ask(const QByteArray& display) {
    // Asked for the screen number, xcb also checks that the server has that
    // screen; the toolkit asks the same and aborts without it.
    int screen = 0;
    xcb_connection_t* c = xcb_connect(display.constData(), &screen);
    const int error = c ? xcb_connection_has_error(c) : XCB_CONN_ERROR;
    DisplayAnswer answer = DisplayAnswer::NoServer;
    // Any error other than an invalid screen reads as no server. On success the screen number that
    // xcb parsed is checked against the server's roots.
    if (error == XCB_CONN_CLOSED_INVALID_SCREEN)
        answer = DisplayAnswer::NoScreen;
    else if (error == 0)
        answer = screen >= 0 && screen < xcb_setup_roots_length(xcb_get_setup(c)) ? DisplayAnswer::Answers
                                                                                  : DisplayAnswer::NoScreen;
    // A failed connection from xcb_connect still has to be released.
    if (c) xcb_disconnect(c);
    return answer;
}

// The screen number a display name ends with (":1.2" gives "2"), empty when none.
QByteArray ScreenPart(const QByteArray& display) {
    const int colon = display.lastIndexOf(':');
    // The dot is searched only after the last colon, so a dot before it is ignored; "a.b:0" gives
    // empty.
    const int dot = display.indexOf('.', colon < 0 ? 0 : colon);
    return dot < 0 ? QByteArray() : display.mid(dot + 1);
}

// The value of the last "name value" pair among the arguments; empty when none.
QByteArray LastArgument(int argc, char** argv, std::initializer_list<const char*> names) {
    QByteArray value;
    // A name given as the very last argument has no value and is ignored; a later pair overrides
    // an earlier one.
    for (int i = 1; i + 1 < argc; ++i) {
        for (const char* name : names)
            if (std::strcmp(argv[i], name) == 0) value = QByteArray(argv[i + 1]);
    }
    return value;
}

// The platform the toolkit tries first: lists are tried in order, options follow a colon.
QByteArray FirstPlatform(const QByteArray& platform) {
    // Example: "xcb:opt;wayland" gives "xcb".
    return platform.split(';').constFirst().split(':').constFirst().trimmed();
}

// Writable arrays, because the toolkit's argument list holds char* and pointers to these go into
// it.
char kPlatformOption[] = "-platform";
char kXcb[] = "xcb";
char kWayland[] = "wayland";

}  // namespace

ToolkitRoute ChooseToolkitRoute(const QByteArray& platform, const QByteArray& display,
                                const QByteArray& waylandDisplay) {
    const QByteArray first = FirstPlatform(platform);
    // An empty platform is the toolkit's default; any name starting with "wayland" also counts as
    // the desktop.
    const bool desktop = first.isEmpty() || first == "xcb" || first.startsWith("wayland");
    if (!desktop) return ToolkitRoute::AsNamed;
    // A set DISPLAY means X11, even in a Wayland session.
    if (!display.isEmpty()) return ToolkitRoute::X11;
    return waylandDisplay.isEmpty() ? ToolkitRoute::NoDisplay : ToolkitRoute::NeedsXWayland;
}

QByteArray ChosenDisplay(int argc, char** argv, const QByteArray& environmentDisplay) {
    // Unlike ChosenPlatform, the first -display pair is taken.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "--display") == 0)
            return QByteArray(argv[i + 1]);
    }
    return environmentDisplay;
}

QByteArray ChosenPlatform(int argc, char** argv, const QByteArray& environmentPlatform) {
    const QByteArray argument = LastArgument(argc, argv, {"-platform", "--platform"});
    return argument.isEmpty() ? environmentPlatform : argument;
}

QString DisplayProblem(const QString& program, ToolkitRoute route, const QByteArray& display, bool fromArgument,
                       DisplayAnswer answer) {
    // The program's name appears first in lower case, then as given.
    const QString lead = QStringLiteral("%1: %2 needs an X11 display, and ").arg(program.toLower(), program);
    switch (route) {
        case ToolkitRoute::AsNamed:
            return {};
        case ToolkitRoute::NoDisplay:
            return lead + QStringLiteral("DISPLAY is not set");
        case ToolkitRoute::NeedsXWayland:
            return QStringLiteral(
                       "%1: %2 needs XWayland (an X11 display) in this Wayland session, and DISPLAY is "
                       "not set")
                .arg(program.toLower(), program);
        case ToolkitRoute::X11:
            break;
    }
    const QString where =
        (fromArgument ? QStringLiteral("-display ") : QStringLiteral("DISPLAY=")) + QString::fromLocal8Bit(display);
    switch (answer) {
        case DisplayAnswer::Answers:
            return {};
        case DisplayAnswer::NoScreen:
            return lead + QStringLiteral("the X server at %1 has no screen %2")
                              .arg(where, QString::fromLocal8Bit(ScreenPart(display)));
        case DisplayAnswer::NoServer:
            break;
    }
    return lead + QStringLiteral("none answers at %1").arg(where);
}

bool PrepareX11Display(const QString& program, int argc, char** argv, std::vector<char*>& toolkitArguments) {
    const QByteArray fromEnvironment = qgetenv("DISPLAY");
    const QByteArray display = ChosenDisplay(argc, argv, fromEnvironment);
    const QByteArray platform = ChosenPlatform(argc, argv, qgetenv("QT_QPA_PLATFORM"));
    const ToolkitRoute route = ChooseToolkitRoute(platform, display, qgetenv("WAYLAND_DISPLAY"));
    // The server is probed only on the X11 route; other routes return before the answer is read.
    const DisplayAnswer answer = route == ToolkitRoute::X11 ? Ask(display) : DisplayAnswer::NoServer;
    // The display counts as coming from an argument only when it differs from DISPLAY, so an
    // argument equal to DISPLAY is worded as DISPLAY=.
    const QString problem = DisplayProblem(program, route, display, display != fromEnvironment, answer);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
        return false;
    }
    // Only pointers are copied; the strings stay in argv.
    toolkitArguments.assign(argv, argv + argc);
    if (route == ToolkitRoute::X11) {
        // Programs started from here (the opener, the other program) find the same display.
        qputenv("DISPLAY", display);
        // Last, so it wins over a -platform of the user's; QT_QPA_PLATFORM is
        // left as it is for the programs started from here. xcb named already
        // keeps its options.
        if (FirstPlatform(platform) != "xcb") {
            toolkitArguments.push_back(kPlatformOption);
            toolkitArguments.push_back(kXcb);
        }
    }
    toolkitArguments.push_back(nullptr);
    return true;
}

bool ToolkitHasWaylandPlatform() {
    // Only the plugin's file is checked, not whether it loads.
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return platforms.exists(QStringLiteral("libqwayland-generic.so"));
}

namespace {

// Whether a compositor listens at the socket WAYLAND_DISPLAY names (a full
// path, or a name in XDG_RUNTIME_DIR).
bool CompositorAnswers(const QByteArray& waylandDisplay) {
    const QByteArray path =
        waylandDisplay.startsWith('/') ? waylandDisplay : qgetenv("XDG_RUNTIME_DIR") + '/' + waylandDisplay;
    sockaddr_un address = {};
    // The zero-initialised address keeps a terminating zero after the path only if the path is
    // shorter than sun_path.
    if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A successful connect means something listens; the connection is closed at once.
    const bool answers = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answers;
}

}  // namespace

bool PrepareDisplay(const QString& program, int argc, char** argv, std::vector<char*>& toolkitArguments) {
    const QByteArray display = ChosenDisplay(argc, argv, qgetenv("DISPLAY"));
    const QByteArray platform = ChosenPlatform(argc, argv, qgetenv("QT_QPA_PLATFORM"));
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    // The X11 path handles every other case and reports the missing DISPLAY when neither display
    // can be used.
    if (ChooseToolkitRoute(platform, display, wayland) != ToolkitRoute::NeedsXWayland || !ToolkitHasWaylandPlatform() ||
        !CompositorAnswers(wayland))
        return PrepareX11Display(program, argc, argv, toolkitArguments);
    toolkitArguments.assign(argv, argv + argc);
    toolkitArguments.push_back(kPlatformOption);
    toolkitArguments.push_back(kWayland);
    toolkitArguments.push_back(nullptr);
    return true;
}
