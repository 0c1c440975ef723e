#include "platform/x11/DockPlan.h"

#include <cstdint>

bool DocksOnSides(const QByteArray& windowManager) {
    // i3 takes a dock's strut on the top or bottom only, else docks it by
    // position, always across the screen.
    return windowManager.trimmed().compare("i3", Qt::CaseInsensitive) != 0;
}

DockPlan PlanFor(const PixelRect& bar, bool sidesDock) {
    const int64_t width = int64_t{bar.Right} - bar.Left;
    const int64_t height = int64_t{bar.Bottom} - bar.Top;
    const bool side = height > width;
    return side && !sidesDock ? DockPlan::EdgeWindow : DockPlan::Dock;
}

QString EdgeWindowNotice(const QString& program, const QByteArray& windowManager) {
    return QStringLiteral(
               "%1: the window manager %2 docks bars only at the top and the bottom of the screen; the bar on "
               "the side stays above other windows at its edge and keeps no space free for itself")
        .arg(program, QString::fromUtf8(windowManager.trimmed()));
}
