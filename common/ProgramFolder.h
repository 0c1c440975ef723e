#pragma once
#include <QString>

// The program folder: $KOVA_HOME when set; else the executable's folder when it
// is writable (a portable copy); else $XDG_CONFIG_HOME/kova (~/.config/kova).
// A folder that does not exist yet is created. KOVA and Vestamo resolve the
// same one.
QString ProgramFolder();
// What each program does once at start: resolves the program folder and copies
// into it every shipped skin (Skin/*.kvs) and document (ReadMe.txt, update.txt)
// that it lacks, never overwriting one that is there. The shipped files are
// those beside the executable, else in ../share/kova; a portable copy's own
// folder is left as it is.
QString PrepareProgramFolder();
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
QString PrepareProgramFolder(const ProgramFolderEnvironment& env);
