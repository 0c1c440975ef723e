#include "common/mWndFunction.h"

#include <QWidget>
#include <algorithm>

#include "platform/Platform.h"

void SetTopMost(QWidget* window) {
    if (!window) return;
    CurrentPlatform().SetTopMost(static_cast<NativeWindow>(window->winId()));
}

void SetWindowAlpha(int32_t alpha, QWidget* window) {
    if (!window) return;
    // A hand-edited skin may hold any number; cutting it to 8 bits would turn
    // 300 into a barely visible 44, so out-of-range values are clamped instead.
    CurrentPlatform().SetWindowAlpha(static_cast<NativeWindow>(window->winId()), std::clamp(alpha, 0, 255));
}
