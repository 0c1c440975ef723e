#pragma once
// How the bar stands on the desktop. Most window managers dock a bar on any
// edge and keep other windows out of its strip. i3 docks bars only at the top
// and the bottom: a bar on a side would become a dock across the top of the
// screen as tall as the screen, and every other window would be pushed out of
// sight. There the bar is an ordinary window instead, kept above the others at
// its edge, which reserves nothing. Plain values in and out, so it is tested
// without an X server.

#include <QByteArray>
#include <QString>

#include "platform/Platform.h"

enum class DockPlan {
    Dock,        // a dock window that reserves its strip
    EdgeWindow,  // undecorated, on every desktop, above the others, reserving nothing
};

// Whether the window manager of this name (the _NET_WM_NAME of its
// _NET_SUPPORTING_WM_CHECK window) docks bars on the left and right edges.
// A window manager it does not know is taken to, as EWMH has it.
bool DocksOnSides(const QByteArray& windowManager);

// The plan for a bar with this rectangle (device pixels): a bar taller than
// it is wide lies along a side.
DockPlan PlanFor(const PixelRect& bar, bool sidesDock);

// The line said (once) when the bar cannot dock: which window manager, and
// what the bar does instead.
QString EdgeWindowNotice(const QString& program, const QByteArray& windowManager);
