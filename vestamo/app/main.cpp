// Vestamo's entry: the application, the real platform, then the window until it closes.
#include <QApplication>
#include <memory>

#include "common/JapaneseFont.h"
#include "common/QtTranslations.h"
#include "common/UiSeam.h"
#include "common/mIniFile.h"
#include "platform/Platform.h"
#include "vestamo/fVestamo.h"

namespace {

int VestamoMain(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallQtTranslations();
    SetAppTitle(QStringLiteral("Vestamo"));
    InstallJapaneseFontSubstitution();
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    SetCurrentPlatform(platform.get());
    // Vestamo's profile writes report nothing when they fail.
    SetIniWriteFailureReporting(false);
    int result = 0;
    {
        fVestamo form;
        form.show();
        result = app.exec();
    }
    SetCurrentPlatform(nullptr);
    return result;
}

}  // namespace

int main(int argc, char** argv) { return VestamoMain(argc, argv); }
