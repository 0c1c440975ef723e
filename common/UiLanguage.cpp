/*
 * Picks the interface language from the locale variables and installs up to two translators: ours
 * (kova_<code>.qm) and Qt's (qtbase_<language>.qm). ChooseLanguage decides from the environment
 * and a file test it is given. InstallLanguage finds the files and swaps the translators held in
 * two static slots. InstallUserLanguage joins them, testing the same folders that InstallLanguage
 * later searches.
 */
#include "common/UiLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <cstdio>

#include "common/ProgramFolder.h"

namespace {

// "en_US.UTF-8" and "sr_RS@latin" name the languages "en_US" and "sr_RS".
QString LanguageOf(const QString& locale) {
    // Cutting at '.' first and then at '@' handles both suffixes, so "en_US.UTF-8@euro" also gives
    // "en_US".
    QString name = locale.trimmed();
    for (QChar end : {QLatin1Char('.'), QLatin1Char('@')}) {
        const qsizetype at = name.indexOf(end);
        if (at >= 0) name.truncate(at);
    }
    return name;
}

bool IsCLocale(const QString& language) {
    return language.isEmpty() || language == QLatin1String("C") || language == QLatin1String("POSIX");
}

// Everything before the first '_': "pt_BR" gives "pt", and "de" stays "de".
QString BaseLanguage(const QString& language) { return language.section(QLatin1Char('_'), 0, 0); }

// The files tried for a language, most particular first: "pt_BR", then "pt".
QStringList FileLanguages(const QString& language) {
    QStringList names{language};
    const QString base = BaseLanguage(language);
    // A name with no region would otherwise be tried twice.
    if (base != language) names << base;
    return names;
}

QString FindIn(const QStringList& folders, const QString& prefix, const QString& language) {
    // The language is the outer loop, so "pt_BR" in the last folder beats "pt" in the first.
    for (const QString& code : FileLanguages(language)) {
        for (const QString& folder : folders) {
            const QString path = PathJoin(folder, prefix + code + QStringLiteral(".qm"));
            if (QFileInfo::exists(path)) return path;
        }
    }
    return QString();
}

void Warn(const QString& line) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(line));
}

// The translators installed last; the application owns them, so they live as
// long as the windows that show their texts.
QPointer<QTranslator>& OurTranslator() {
    // A QPointer turns null when its translator is destroyed elsewhere, so Replace never deletes
    // one twice.
    static QPointer<QTranslator> translator;
    return translator;
}

QPointer<QTranslator>& QtTranslator() {
    static QPointer<QTranslator> translator;
    return translator;
}

void Replace(QPointer<QTranslator>& slot, const QString& file) {
    if (slot) {
        // The translator is removed before deletion so the application holds no pointer to freed
        // memory.
        QCoreApplication::removeTranslator(slot);
        delete slot.data();
    }
    // An empty file name just leaves the slot empty, so the texts fall back to their sources.
    if (file.isEmpty()) return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    // On failure the slot stays null, because the previous translator is already gone.
    if (translator->load(file) && QCoreApplication::installTranslator(translator)) {
        slot = translator;
        return;
    }
    delete translator;
    Warn(QStringLiteral("%1 cannot be read").arg(file));
}

}  // namespace

LocaleEnvironment CurrentLocaleEnvironment() {
    return {qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_MESSAGES"), qEnvironmentVariable("LANG"),
            qEnvironmentVariable("LANGUAGE")};
}

LanguageChoice ChooseLanguage(const LocaleEnvironment& env, const std::function<bool(const QString&)>& hasTranslation) {
    // The first non-empty of LC_ALL, LC_MESSAGES and LANG names the messages locale.
    const QString messages = LanguageOf(!env.LcAll.isEmpty()        ? env.LcAll
                                        : !env.LcMessages.isEmpty() ? env.LcMessages
                                                                    : env.Lang);
    const LanguageChoice japanese{QString(), {QStringLiteral("ja")}};
    // A C or POSIX locale, or none set at all, gives Japanese and ignores LANGUAGE.
    if (IsCLocale(messages)) return japanese;

    QStringList wanted;
    // LANGUAGE entries come first in their order, with C entries dropped; the messages locale
    // comes last.
    for (const QString& entry : env.Language.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString language = LanguageOf(entry);
        if (!IsCLocale(language)) wanted << language;
    }
    wanted << messages;
    for (const QString& language : std::as_const(wanted)) {
        // Example: LANG=de_DE.UTF-8 and LANGUAGE="fr:ja" with only kova_de.qm present gives
        // Japanese, because "ja" comes before "de_DE".
        if (BaseLanguage(language) == QLatin1String("ja")) return japanese;
        for (const QString& code : FileLanguages(language))
            if (hasTranslation(code)) return {code, {language}};
    }
    // With no translation, Ours is "en" and Qt gets every wanted language once, still in order.
    wanted.removeDuplicates();
    return {QStringLiteral("en"), wanted};
}

QStringList TranslationFolders() {
    const QString bin = ExecutableFolder();
    return {PathJoin(bin, QStringLiteral("translations")),
            QDir::cleanPath(PathJoin(bin, QStringLiteral("../share/kova/translations")))};
}

QStringList QtTranslationFolders() {
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QDir::cleanPath(PathJoin(ExecutableFolder(), QStringLiteral("../share/qt6/translations")))};
}

void InstallLanguage(const LanguageChoice& choice) {
    QString ours;
    if (!choice.Ours.isEmpty()) {
        // Even "en" needs a file, kova_en.qm; when it is missing a warning is printed and the
        // Japanese sources show.
        ours = FindIn(TranslationFolders(), QStringLiteral("kova_"), choice.Ours);
        if (ours.isEmpty())
            Warn(QStringLiteral("the %1 translation (kova_%1.qm) was not found in %2; the programs speak Japanese")
                     .arg(choice.Ours, TranslationFolders().join(QStringLiteral(" or "))));
    }
    Replace(OurTranslator(), ours);

    // Qt's texts are English of themselves (its qtbase_en holds nothing).
    QString qt;
    bool english = false;
    // An English entry ends the search with no Qt translator; otherwise the first language with a
    // qtbase file wins.
    for (const QString& language : choice.Qt) {
        english = BaseLanguage(language) == QLatin1String("en");
        if (english) break;
        qt = FindIn(QtTranslationFolders(), QStringLiteral("qtbase_"), language);
        if (!qt.isEmpty()) break;
    }
    // The warning names only the first language tried.
    if (qt.isEmpty() && !english && !choice.Qt.isEmpty())
        Warn(QStringLiteral("Qt's translations (qtbase_%1.qm) were not found in %2; Qt's own dialogs show English")
                 .arg(choice.Qt.first(), QtTranslationFolders().join(QStringLiteral(" or "))));
    // An empty qt removes the previous Qt translator, leaving Qt's English.
    Replace(QtTranslator(), qt);
}

LanguageChoice InstallUserLanguage() {
    const QStringList folders = TranslationFolders();
    // The test is an exact file name per folder; FindIn looks in the same folders, so a code
    // chosen here is found again.
    const LanguageChoice choice = ChooseLanguage(CurrentLocaleEnvironment(), [&folders](const QString& code) {
        for (const QString& folder : folders)
            if (QFileInfo::exists(PathJoin(folder, QStringLiteral("kova_") + code + QStringLiteral(".qm"))))
                return true;
        return false;
    });
    InstallLanguage(choice);
    return choice;
}
