#include "platform/x11/DisplayCheck.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>

namespace {

bool Reachable(const QByteArray& display) {
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    const bool ok = c && xcb_connection_has_error(c) == 0;
    if (c) xcb_disconnect(c);
    return ok;
}

// The toolkit will use xcb: QT_QPA_PLATFORM names nothing, or xcb first.
bool ToolkitUsesXcb(const QByteArray& platform) {
    return platform.isEmpty() || platform == "xcb" || platform.startsWith("xcb:") || platform.startsWith("xcb;");
}

}  // namespace

QByteArray ChosenDisplay(int argc, char** argv, const QByteArray& environmentDisplay) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "--display") == 0)
            return QByteArray(argv[i + 1]);
    }
    return environmentDisplay;
}

QString DisplayProblem(const QString& program, const QByteArray& display, bool fromArgument, bool reachable) {
    if (display.isEmpty())
        return QStringLiteral("%1: %2 needs an X11 display, and DISPLAY is not set").arg(program.toLower(), program);
    if (reachable) return {};
    const QString where = fromArgument ? QStringLiteral("-display ") : QStringLiteral("DISPLAY=");
    return QStringLiteral("%1: %2 needs an X11 display, and none answers at %3%4")
        .arg(program.toLower(), program, where, QString::fromLocal8Bit(display));
}

bool PrepareX11Display(const QString& program, int argc, char** argv) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!ToolkitUsesXcb(platform)) return true;
    const QByteArray fromEnvironment = qgetenv("DISPLAY");
    const QByteArray display = ChosenDisplay(argc, argv, fromEnvironment);
    const bool fromArgument = display != fromEnvironment;
    const QString problem = DisplayProblem(program, display, fromArgument, !display.isEmpty() && Reachable(display));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
        return false;
    }
    // Programs started from here (the opener, the other program) find the same display.
    qputenv("DISPLAY", display);
    if (platform.isEmpty()) qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}
