#pragma once
// The monitors of an X screen as a plain list, in device pixels: RandR 1.5
// monitors (with the primary mark) where the server has them, else the
// enabled outputs and their CRTCs (primary: the primary output). Empty when
// the server has no RandR: the whole screen is then the one monitor.

#include <xcb/xcb.h>

#include <vector>

#include "platform/x11/DesktopLayout.h"

std::vector<Monitor> ReadMonitors(xcb_connection_t* c, xcb_window_t root);
