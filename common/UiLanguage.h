#pragma once
// The language the programs speak. Japanese is their own: their texts are
// written in it and need no translation. Under a Japanese locale, or C and
// POSIX, everything is Japanese, Qt's own dialogs too (qtbase_ja). Under any
// other locale the programs speak that language where a translation of ours
// exists (translations/kova_<language>.qm), else English; Qt's own texts come
// from qtbase_<language> where Qt has it, else stay English. Stored values
// (meter names in KOVA.ini, section and key names, titles) never change with
// the language.

#include <QString>
#include <QStringList>
#include <functional>

// The variables that name the language of messages, as the C library reads them.
struct LocaleEnvironment {
    QString LcAll;       // $LC_ALL
    QString LcMessages;  // $LC_MESSAGES
    QString Lang;        // $LANG
    QString Language;    // $LANGUAGE: a list such as "de:fr", heeded unless the locale is C or POSIX
};
LocaleEnvironment CurrentLocaleEnvironment();

struct LanguageChoice {
    // Empty: Japanese, as written. Otherwise the language of our translation
    // to load ("en", "de", "pt_BR").
    QString Ours;
    // The languages to try for Qt's own texts, best first; Japanese gives
    // {"ja"}. None that Qt has: its texts stay English.
    QStringList Qt;
};

// hasTranslation(code): whether kova_<code>.qm exists. The locale's languages
// are tried in order: Japanese ends the search with the sources, a language
// with a translation takes it ("pt_BR" is tried before "pt"); with none,
// English.
LanguageChoice ChooseLanguage(const LocaleEnvironment& env, const std::function<bool(const QString&)>& hasTranslation);

// Where our translations are looked for, in order: translations beside the
// program, then share/kova/translations beside its bin folder (an installed copy).
QStringList TranslationFolders();
// Where qtbase_<language> is looked for: Qt's own translations folder, then
// share/qt6/translations beside the program's bin folder.
QStringList QtTranslationFolders();

// Chooses the language from the environment and installs its translators into
// the application; call once, right after the application object exists. A
// translation that is wanted but missing gives one line on standard error,
// and those texts stay as they are.
LanguageChoice InstallUserLanguage();

// Replaces the translators installed before with those of choice (tests use it
// to show the programs in each language).
void InstallLanguage(const LanguageChoice& choice);
