#pragma once
#include <QString>

// The program folder: $KOVA_HOME when set; else the executable's folder when it
// is writable (a portable copy); else $XDG_CONFIG_HOME/kova (~/.config/kova).
// A folder that does not exist yet is created and seeded with the shipped
// skins (Skin/*.kvs) and documents (ReadMe.txt, update.txt) found beside the
// executable or in ../share/kova. KOVA and Vestamo resolve the same one.
QString ProgramFolder();
// The folder that holds the running executable (and its companion program).
QString ExecutableFolder();
// Joins folder and name with the path separator.
QString PathJoin(const QString& folder, const QString& name);

// What ProgramFolder() looks at, passed in so the choice can be checked.
struct ProgramFolderEnvironment {
    QString KovaHome;          // $KOVA_HOME
    QString ExecutableFolder;  // the running program's folder
    QString ConfigHome;        // $XDG_CONFIG_HOME
    QString Home;              // $HOME
};
QString ResolveProgramFolder(const ProgramFolderEnvironment& env);
