#pragma once
#include <QString>

// The program folder: $KOVA_HOME when set; else the executable's folder when it
// is writable; else $XDG_CONFIG_HOME/kova (~/.config/kova), seeded on first use
// with the shipped skins and documents. KOVA and Vestamo resolve the same one.
QString ProgramFolder();
// The folder that holds the running executable (and its companion program).
QString ExecutableFolder();
// Joins folder and name with the path separator.
QString PathJoin(const QString& folder, const QString& name);
