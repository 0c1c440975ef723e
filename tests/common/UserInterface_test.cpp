// What both programs set up at start, under the locales users have: the
// language, one face for Latin letters and kana alike, KOVA's icon at hand.
// Each locale runs in a process of its own, since the font configuration reads
// the locale once. (Which windows show the icon: x11.language.)
#include "common/UserInterface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGlyphRun>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>
#include <cstdio>
#include <ostream>

#include "common/JapaneseFont.h"
#include "tests/support/TestHelper.h"

namespace {

const char* const kExpectQuit = "KOVA_TEST_EXPECT_QUIT";
const char* const kExpectCancel = "KOVA_TEST_EXPECT_CANCEL";

// The faces that draw text in font, one per run of glyphs, in lower case.
QSet<QString> FacesOf(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QSet<QString> faces;
    for (const QGlyphRun& run : layout.glyphRuns()) faces << run.rawFont().familyName().toLower();
    return faces;
}

int Fail(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    return 1;
}

KOVA_TEST_HELPER(UserInterfaceUnderLocale) {
    PrepareUserInterface(QStringLiteral("KOVA"));
    const QString locale = qEnvironmentVariable("LANG");
    // A menu line, a message: Japanese with Latin letters and digits in it.
    const QString mixed = QStringLiteral("設定(&O) メモリー Memory KOVA 0.60.10");
    const QSet<QString> faces = FacesOf(mixed, QApplication::font());
    if (faces != QSet<QString>{QStringLiteral("ipapgothic")})
        return Fail(locale + QStringLiteral(": the interface draws with ") + faces.values().join(u','));
    const QSet<QString> title = FacesOf(QStringLiteral("KOVA"), JapaneseTitleFont(10));
    if (title != QSet<QString>{QStringLiteral("ipapgothic")})
        return Fail(locale + QStringLiteral(": the title band draws with ") + title.values().join(u','));

    const QString quit = QCoreApplication::translate("MainMenu", "終了(&X)");
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    if (quit != qEnvironmentVariable(kExpectQuit)) return Fail(locale + QStringLiteral(": the menu says ") + quit);
    if (cancel != qEnvironmentVariable(kExpectCancel))
        return Fail(locale + QStringLiteral(": Qt's button says ") + cancel);

    // KOVA's icon is compiled in, at the sizes window managers ask for.
    for (int size : {16, 32, 48}) {
        const QImage icon = AppIcon().pixmap(size, size).toImage();
        if (icon.isNull() || icon.size() != QSize(size, size))
            return Fail(QStringLiteral("no KOVA icon of %1 pixels").arg(size));
    }
    return 0;
}

struct LocaleCase {
    const char* locale;  // $LANG
    const char* quit;    // the menu's quit item
    const char* cancel;  // Qt's cancel button
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << "LANG=" << c.locale; }

class UserInterface : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(UserInterface, OneFaceTheLanguageAndTheIcon) {
    QProcessEnvironment env;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE", "FC_LANG"})
        env.insert(QLatin1String(name), QString());
    env.insert(QStringLiteral("LANG"), QLatin1String(GetParam().locale));
    env.insert(QLatin1String(kExpectQuit), QString::fromUtf8(GetParam().quit));
    env.insert(QLatin1String(kExpectCancel), QString::fromUtf8(GetParam().cancel));
    QProcess helper;
    StartTestHelper(helper, QStringLiteral("UserInterfaceUnderLocale"), env);
    ASSERT_TRUE(helper.waitForFinished(120000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0) << GetParam().locale;
}

INSTANTIATE_TEST_SUITE_P(Locales, UserInterface,
                         ::testing::Values(LocaleCase{"C", "終了(&X)", "キャンセル"},
                                           LocaleCase{"C.UTF-8", "終了(&X)", "キャンセル"},
                                           LocaleCase{"ja_JP.UTF-8", "終了(&X)", "キャンセル"},
                                           LocaleCase{"en_US.UTF-8", "Quit(&X)", "Cancel"},
                                           // No translation of ours: English; Qt has its German.
                                           LocaleCase{"de_DE.UTF-8", "Quit(&X)", "Abbrechen"}),
                         [](const ::testing::TestParamInfo<LocaleCase>& info) {
                             std::string name = info.param.locale;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
