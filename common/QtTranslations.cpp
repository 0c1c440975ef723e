/*
 * Looks for Qt's Japanese translation (qtbase_ja) in the folders of QtTranslationFolders and
 * installs the first one found into the application. When none loads, the translator is deleted
 * and one line naming every folder searched goes to standard error.
 */
#include "common/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

#include "common/ProgramFolder.h"

QStringList QtTranslationFolders() {
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QDir::cleanPath(PathJoin(ExecutableFolder(), QStringLiteral("../share/qt6/translations")))};
}

bool InstallQtTranslations() {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application there is no parent for the translator and nothing to install it into.
    if (!app) return false;
    // The application owns the translator, so it lives as long as the dialogs.
    auto* translator = new QTranslator(app);
    for (const QString& folder : QtTranslationFolders()) {
        // The first folder that yields the file wins; the result of installTranslator becomes the
        // return value.
        if (translator->load(QStringLiteral("qtbase_ja"), folder))
            return QCoreApplication::installTranslator(translator);
    }
    // The translator was never installed, so deleting it here also takes it off the application's
    // children.
    delete translator;
    std::fprintf(stderr,
                 "%s: Qt's Japanese translations (qtbase_ja.qm) were not found in %s; Qt's own dialogs show English\n",
                 qPrintable(QCoreApplication::applicationName()),
                 qPrintable(QtTranslationFolders().join(QStringLiteral(" or "))));
    return false;
}
