#pragma once
// Shows the programs in one of their languages for the life of the object:
// "en" (the English translation, Qt's own texts in English) or "ja" (the
// Japanese the programs are written in, with qtbase_ja, as the tests run by
// default). Widgets made while it lives take their texts from it.

#include <QString>

#include "common/UiLanguage.h"

class ScopedLanguage {
public:
    explicit ScopedLanguage(const QString& language) {
        InstallLanguage(language == QLatin1String("ja") ? Japanese() : LanguageChoice{language, {language}});
    }
    ~ScopedLanguage() { InstallLanguage(Japanese()); }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    static LanguageChoice Japanese() { return {QString(), {QStringLiteral("ja")}}; }
};
