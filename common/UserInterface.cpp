#include "common/UserInterface.h"

#include <QApplication>
#include <QIcon>

#include "common/JapaneseFont.h"
#include "common/UiLanguage.h"
#include "common/UiSeam.h"

QIcon AppIcon() {
    static const QIcon icon = [] {
        QIcon sizes;
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            sizes.addFile(QStringLiteral(":/kova/kova-%1.png").arg(size), QSize(size, size));
        return sizes;
    }();
    return icon;
}

void PrepareUserInterface(const QString& appTitle) {
    InstallUserLanguage();
    SetAppTitle(appTitle);
    InstallJapaneseFontSubstitution();
    // Menus, message boxes and tool tips in the face the dialogs use, so that
    // no locale's default face draws the Latin letters of a Japanese line.
    QApplication::setFont(JapaneseUiFont(9));
}
