#pragma once
// What both programs set up once the application object exists: the language
// (common/UiLanguage.h), the title of untitled message boxes, one Japanese face
// for every text, and KOVA's icon on every window.

#include <QString>

class QIcon;

// Call once, right after the application object exists.
void PrepareUserInterface(const QString& appTitle);

// KOVA's icon, compiled into the programs at the sizes window managers ask for.
QIcon AppIcon();
