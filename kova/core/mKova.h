#pragma once
// Start-up and the desktop work area KOVA takes its strip from.

#include <QString>
#include <functional>

#include "kova/settings/AppSettings.h"
#include "platform/Platform.h"

extern QString ManualPath;
extern QString HistoryPath;

// Start-up before the bar: single instance, paths, the first run's work-area
// capture, the main settings, the version and the skin. Returns false when
// another instance runs (message shown), or when stopRequested answers true
// between two steps; main settings already read are then written back, as
// quitting writes them.
bool MainStartup(const std::function<bool()>& stopRequested = {});

void RestoreWorkArea();
PixelRect GetWorkArea();
void SetWorkArea(const PixelRect& rect);
