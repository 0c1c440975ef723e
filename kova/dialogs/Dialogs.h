#pragma once

enum class SettingsDialog { Option, Resource, Memory, Cpu, Drive };

// Shows the settings dialog, modeless, with its own meter object. OK and
// Cancel release that object (it writes its file), close the dialog and load
// the bar again (LoadBar).
void ShowSettingsDialog(SettingsDialog which);
