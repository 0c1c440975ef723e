#pragma once
// The settings dialogs as the bar sees them.

#include <functional>
#include <optional>

#include "kova/meters/MeterKinds.h"

// The options dialog, the settings dialog of a meter kind, or the hosts
// dialog (the other machines whose gauges follow the local ones, Hosts.ini).
struct SettingsDialog {
    std::optional<MeterKind> Meter;  // empty: the options dialog, or the hosts'
    bool Hosts = false;
    bool operator==(const SettingsDialog&) const = default;
};
inline constexpr SettingsDialog OptionsDialog{};
inline constexpr SettingsDialog HostsDialog{std::nullopt, true};

// The settings dialog of a meter kind.
SettingsDialog DialogFor(MeterKind kind);
// Whether the kind has a settings dialog: every kind whose class is built.
bool HasSettingsDialog(MeterKind kind);

// Shows the settings dialog, modeless, with its own meter object. OK and
// Cancel release that object (it writes its file), call done and close the
// dialog. A kind without a dialog calls done at once.
void ShowSettingsDialog(SettingsDialog which, std::function<void()> done);
