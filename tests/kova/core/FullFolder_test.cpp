// KOVA in a program folder where no file can be written (a full disk): the
// user hears of each file once, not of each key, and standard error names
// every key that was lost.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSet>
#include <QStringList>

#include "common/mFunction.h"
#include "common/mSkinFile.h"
#include "kova/core/BarControl.h"
#include "kova/core/fMain.h"
#include "kova/core/mKova.h"
#include "kova/meters/mMeter.h"
#include "platform/fake/FakePlatform.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RecordingUi.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempFolder.h"

namespace {

class FullFolder : public ::testing::Test {
protected:
    FullFolder()
        : savedSettings_(AppSettings),
          savedSkin_(SkinSettings),
          savedMetrics_(LayoutMetrics),
          savedPaths_{IniPath, ManualPath, HistoryPath} {
        fake->Screen = PixelRect{0, 0, 1024, 768};
        fake->WorkArea = fake->Screen;
        fake->Version = VersionInfo{6 + LinuxKernelMajorOffset, 1, 0, 2};
    }
    ~FullFolder() override {
        DeleteUnloadedBars();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppSettings = savedSettings_;
        SkinSettings = savedSkin_;
        LayoutMetrics = savedMetrics_;
        IniPath = savedPaths_[0];
        ManualPath = savedPaths_[1];
        HistoryPath = savedPaths_[2];
    }

    // The files named by the messages, in order.
    QStringList MessageFiles() const {
        QStringList files;
        for (const RecordedMessage& m : ui.Messages) {
            const qsizetype from = m.Text.indexOf(u'：') + 1, to = m.Text.indexOf(QStringLiteral("のセクション名["));
            files << m.Text.mid(from, to - from).section(u'/', -1);
        }
        return files;
    }

    ScopedFakePlatform fake;
    RecordingUi ui;
    TempFolder home;

private:
    AppSettingsRecord savedSettings_;
    SkinSettingsRecord savedSkin_;
    LayoutMetricsRecord savedMetrics_;
    QString savedPaths_[3];
};

TEST_F(FullFolder, AFirstStartAndAQuitShowOneMessagePerFile) {
    std::string errors;
    {
        FileSizeLimit full(0);
        StderrCapture captured;
        // The first start records the work area: four keys of KOVA.ini.
        ASSERT_TRUE(MainStartup());
        EXPECT_EQ(MessageFiles(), QStringList{"KOVA.ini"});
        EXPECT_TRUE(ui.Messages[0].Text.contains(QStringLiteral("セクション名[WorkArea] キー名[Top]")));
        // The quit saves the main settings and each meter's file.
        LoadBar();
        UnloadBar();
        errors = captured.Lines();
    }
    EXPECT_EQ(MessageFiles(), (QStringList{"KOVA.ini", "Memory.ini", "CPU.ini", "Drive.ini"}));

    // Standard error has a line for every key: the four of the work area, the
    // fifteen main settings and every meter key.
    QSet<QString> keys;
    int lines = 0;
    for (const QString& line : QString::fromStdString(errors).split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.contains(QStringLiteral(": not written: write: "))) continue;
        ++lines;
        keys << line.section(QStringLiteral(": "), 1, 2);
    }
    EXPECT_EQ(lines, keys.size()) << "each key once";
    for (const char* key : {"KOVA.ini: [WorkArea] Right", "KOVA.ini: [Main] Position", "KOVA.ini: [Menu] PowerOff",
                            "Memory.ini: [Main] Interval", "CPU.ini: [Main] Graph", "Drive.ini: [Status] Byte"}) {
        bool found = false;
        for (const QString& k : keys) found = found || k.endsWith(QString::fromUtf8(key));
        EXPECT_TRUE(found) << key;
    }
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const QString& k) { return k.contains("/KOVA.ini: "); }),
              4 + 15);
}

}  // namespace
