#pragma once
#include <QString>
#include <QStringList>

// Qt's own texts in Japanese: the buttons of message boxes ("はい", "いいえ",
// "キャンセル"), the colour chooser and the input box. The interface is Japanese
// whatever the user's locale. Call once, right after the application object
// exists. False, with one line on standard error, when no translation was
// found: Qt's dialogs then speak English.
bool InstallQtTranslations();

// Where qtbase_ja is looked for, in order: Qt's own translations folder, then
// share/qt6/translations beside the program's bin folder (a copy unpacked
// anywhere with its own translations).
QStringList QtTranslationFolders();
