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

// The desktop as it was before the bar ever took a strip of it, which the bar
// gives back when it goes.
PixelRect SavedWorkArea();
PixelRect GetWorkArea();

// While one lives, the display connection Qt makes sends images inside its
// requests rather than through shared memory: a gauge repaint is one small
// image, and through shared memory Qt first waits for the X server to be done
// with the last one, a round trip on every tick. Afterwards the environment is
// as it was, so programs KOVA starts are not affected; a user's own setting of
// QT_XCB_NO_MITSHM is left as it is.
class DisplayConnectionChoice {
public:
    DisplayConnectionChoice();
    ~DisplayConnectionChoice();
    DisplayConnectionChoice(const DisplayConnectionChoice&) = delete;
    DisplayConnectionChoice& operator=(const DisplayConnectionChoice&) = delete;

private:
    bool chosen_ = false;
};
