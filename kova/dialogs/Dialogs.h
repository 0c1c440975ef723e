#pragma once
// The settings dialogs as the bar sees them.

#include <functional>

#include "kova/meters/MeterKinds.h"

// Hosts: the other machines whose gauges follow the local ones (Hosts.ini).
enum class SettingsDialog { Option, Resource, Memory, Cpu, Drive, Hosts };

// The settings dialog of a meter kind.
SettingsDialog DialogFor(MeterKind kind);

// Shows the settings dialog, modeless, with its own meter object. OK and
// Cancel release that object (it writes its file), call done and close the
// dialog.
void ShowSettingsDialog(SettingsDialog which, std::function<void()> done);
