// Which language the programs speak under which locale, and the translators
// that choice installs.
#include "common/UiLanguage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

#include "common/ProgramFolder.h"
#include "tests/support/ScopedLanguage.h"

namespace {

struct Case {
    const char* name;
    LocaleEnvironment env;
    QString ours;    // empty: Japanese as written
    QStringList qt;  // qtbase languages to try
};

// Translations of ours that exist in this table: English and Brazilian Portuguese.
bool Translated(const QString& code) { return code == QLatin1String("en") || code == QLatin1String("pt_BR"); }

TEST(UiLanguage, TheLocaleChoosesTheLanguage) {
    const QString ja = QString();
    const QStringList qtJa{QStringLiteral("ja")};
    const Case cases[] = {
        // Japanese, C and POSIX: exactly as the programs are written, Qt's texts in Japanese.
        {"no locale at all", {}, ja, qtJa},
        {"C", {{}, {}, "C", {}}, ja, qtJa},
        {"C.UTF-8", {{}, {}, "C.UTF-8", {}}, ja, qtJa},
        {"POSIX", {{}, {}, "POSIX", {}}, ja, qtJa},
        {"Japanese", {{}, {}, "ja_JP.UTF-8", {}}, ja, qtJa},
        {"Japanese, EUC", {{}, {}, "ja_JP.eucJP", {}}, ja, qtJa},
        // LANGUAGE is not heeded under C, as the C library does.
        {"C with LANGUAGE", {{}, {}, "C.UTF-8", "de:en"}, ja, qtJa},
        // Other locales: a translation of that language, else English.
        {"English", {{}, {}, "en_US.UTF-8", {}}, "en", {"en_US"}},
        {"British English", {{}, {}, "en_GB.UTF-8", {}}, "en", {"en_GB"}},
        {"German: no translation of ours", {{}, {}, "de_DE.UTF-8", {}}, "en", {"de_DE"}},
        {"Brazilian Portuguese", {{}, {}, "pt_BR.UTF-8", {}}, "pt_BR", {"pt_BR"}},
        {"Portugal's Portuguese: none", {{}, {}, "pt_PT.UTF-8", {}}, "en", {"pt_PT"}},
        {"a modifier", {{}, {}, "sr_RS.UTF-8@latin", {}}, "en", {"sr_RS"}},
        // LC_ALL before LC_MESSAGES before LANG.
        {"LC_ALL wins", {"ja_JP.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", {}}, ja, qtJa},
        {"LC_MESSAGES before LANG", {{}, "en_US.UTF-8", "ja_JP.UTF-8", {}}, "en", {"en_US"}},
        {"LC_ALL=C", {"C", {}, "en_US.UTF-8", {}}, ja, qtJa},
        // LANGUAGE lists languages in order of wish; Japanese ends the search.
        {"LANGUAGE before LANG", {{}, {}, "en_US.UTF-8", "ja"}, ja, qtJa},
        {"LANGUAGE: first with a translation", {{}, {}, "de_DE.UTF-8", "fr:pt_BR:en"}, "pt_BR", {"pt_BR"}},
        {"LANGUAGE: Japanese after one without", {{}, {}, "fr_FR.UTF-8", "fr:ja"}, ja, qtJa},
        {"LANGUAGE: none translated", {{}, {}, "de_DE.UTF-8", "fr:de"}, "en", {"fr", "de", "de_DE"}},
    };
    for (const Case& c : cases) {
        const LanguageChoice choice = ChooseLanguage(c.env, Translated);
        EXPECT_EQ(choice.Ours, c.ours) << c.name;
        EXPECT_EQ(choice.Qt, c.qt) << c.name;
    }
}

// The English translation is built beside the programs and speaks English;
// going back to Japanese removes it, Qt's own texts included.
TEST(UiLanguage, TranslatorsComeAndGo) {
    bool found = false;
    for (const QString& folder : TranslationFolders())
        found = found || QFileInfo::exists(PathJoin(folder, QStringLiteral("kova_en.qm")));
    ASSERT_TRUE(found) << "kova_en.qm is in none of " << TranslationFolders().join(u' ').toStdString();
    const auto menu = [] { return QCoreApplication::translate("MainMenu", "終了(&X)"); };
    const auto qtCancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    EXPECT_EQ(menu(), QStringLiteral("終了(&X)"));
    EXPECT_EQ(qtCancel(), QStringLiteral("キャンセル"));
    {
        ScopedLanguage english(QStringLiteral("en"));
        EXPECT_EQ(menu(), QStringLiteral("Quit(&X)"));
        EXPECT_EQ(qtCancel(), QStringLiteral("Cancel"));
    }
    EXPECT_EQ(menu(), QStringLiteral("終了(&X)"));
    EXPECT_EQ(qtCancel(), QStringLiteral("キャンセル"));
}

}  // namespace
