#pragma once
// What both programs set up once the application object exists: the language
// (common/UiLanguage.h), the title of untitled message boxes and one Japanese
// face for every text.

#include <QString>

class QIcon;

// Call once, right after the application object exists.
void PrepareUserInterface(const QString& appTitle);

// KOVA's icon, compiled into the programs at the sizes window managers ask for.
// Every window a user can switch to carries it: the dialogs, the message and
// input boxes, the colour chooser, Vestamo. The bar and its menu carry none: a
// dock and a pop-up are never listed, and with the icon on them (as the
// application's icon) a right click on a bar just back from a dialog now and
// then opened no menu.
QIcon AppIcon();
