#pragma once
// The settings dialogs as the bar sees them.

#include <functional>
#include <optional>

#include "kova/meters/MeterKinds.h"

// The options dialog, or the settings dialog of a meter kind.
struct SettingsDialog {
    std::optional<MeterKind> Meter;  // empty: the options dialog
    bool operator==(const SettingsDialog&) const = default;
};
inline constexpr SettingsDialog OptionsDialog{};

// The settings dialog of a meter kind.
SettingsDialog DialogFor(MeterKind kind);
// Whether the kind has a settings dialog: every kind whose class is built.
bool HasSettingsDialog(MeterKind kind);

// Shows the settings dialog, modeless, with its own meter object. OK and
// Cancel release that object (it writes its file), call done and close the
// dialog. A kind without a dialog calls done at once.
void ShowSettingsDialog(SettingsDialog which, std::function<void()> done);
