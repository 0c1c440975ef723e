#pragma once
// Start-up and the desktop work area KOVA takes its strip from.

#include <QString>

#include "kova/settings/AppSettings.h"
#include "platform/Platform.h"

extern QString ManualPath;
extern QString HistoryPath;

// Start-up before the bar: single instance, paths, the first run's work-area
// capture, the main settings, the version and the skin. Returns false when
// another instance runs (message shown).
bool MainStartup();

void RestoreWorkArea();
PixelRect GetWorkArea();
void SetWorkArea(const PixelRect& rect);
