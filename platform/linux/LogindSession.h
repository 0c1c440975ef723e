#pragma once
// Ending the session, restarting and powering off through systemd-logind on the
// system bus. Restart and power off are interactive requests: polkit decides
// and may ask the user. The bus is $DBUS_SYSTEM_BUS_ADDRESS when set (read at
// every call), else the machine's system bus.

#include "platform/Platform.h"

// LogOff ends this process's own session ($XDG_SESSION_ID, else the session
// logind finds for this process). Ok is false with the reason on any failure.
SessionResult RequestSessionExit(SessionExit how);
