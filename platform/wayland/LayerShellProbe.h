#pragma once
// Before the toolkit starts: whether the Wayland compositor of this session
// offers the layer shell, the way a bar docks there. One short connection of
// its own, closed again.

#include <QByteArray>
#include <QString>

enum class LayerShellAnswer {
    Offered,
    NotOffered,    // a compositor without it (GNOME's mutter, weston)
    NoCompositor,  // none to be reached at WAYLAND_DISPLAY
};

LayerShellAnswer AskLayerShell();
