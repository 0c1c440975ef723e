// Test entry: a QApplication on the offscreen platform (widget tests need one)
// speaking Japanese with Qt's Japanese translations, as the programs do under
// a Japanese or C locale, whatever the locale the tests run under; or, started
// as a helper process of a test, that helper.
#include <gtest/gtest.h>

#include <QApplication>

#include "common/UiLanguage.h"
#include "tests/support/TestHelper.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A missing translation is not fatal here: the tests of Qt's dialogs fail on it.
    InstallLanguage(LanguageChoice{QString(), {QStringLiteral("ja")}});
    if (const std::optional<int> helper = RunTestHelperFromEnvironment()) return *helper;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
