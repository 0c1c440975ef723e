#pragma once
// A fresh program folder, the fake platform, a recording message seam and the
// process-wide records the dialogs and the bar read, restored after each test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <functional>
#include <ostream>
#include <utility>

#include "common/mFunction.h"
#include "common/mIniFile.h"
#include "common/mSkinFile.h"
#include "kova/dialogs/MeterDialogCommon.h"
#include "kova/settings/AppSettings.h"
#include "platform/fake/FakePlatform.h"
#include "tests/support/RecordingUi.h"
#include "tests/support/ScopedRestore.h"
#include "tests/support/TempFolder.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(QStringLiteral(" | ")).toStdString(); }

class DialogTest : public ::testing::Test {
protected:
    DialogTest() {
        PlatformId = PlatformFamily::NT;
        IniPath = folder.File(QStringLiteral("KOVA.ini"));
        AppSettings = AppSettingsRecord{};
        AppSettings.SkinFolder = folder.File(QStringLiteral("Skin"));
        AppSettings.SkinName = QStringLiteral("Default");
        AppSettings.MeterOrder = QStringLiteral("メモリー CPU ドライブ");
        SkinSettings = SkinSettingsRecord{};
        SkinSettings.TitleForeColor = 0x00C0FFEE;
    }
    ~DialogTest() override {
        // A form a test left open goes without reporting.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<SettingsForm*>(w)) w->deleteLater();
        Flush();
    }

    // Runs the deferred deletions (a closed dialog deletes itself).
    static void Flush() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Creates and loads a form the way the menu does, and shows it.
    template <typename Form>
    QPointer<Form> Open() {
        auto* form = new Form;
        Watch(form);
        form->Load();
        form->show();
        return QPointer<Form>(form);
    }

    // Counts the form's reports that it is done.
    void Watch(SettingsForm* form) {
        QObject::connect(form, &SettingsForm::settingsDone, form, [this] { ++doneReports; });
    }
    // True once a watched form has reported that it is done, since the last call.
    bool TakeDone() { return std::exchange(doneReports, 0) > 0; }

    // Waits, with a deadline, for a condition that the event loop brings about.
    static bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > timeoutMs) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(5);
        }
        return true;
    }

    // Clicks a check box or option button on its indicator, which a click on
    // the middle of a wide box may miss.
    static void ClickBox(QWidget* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

    QString File(const QString& name) const { return folder.File(name); }
    void Write(const QString& name, const QString& text) const { folder.Write(name, text.toUtf8()); }
    QString IniText(const QString& name, const QString& section, const QString& key) const {
        return ReadIniString(section, key, QStringLiteral("<none>"), File(name));
    }

    ScopedRestore<AppSettingsRecord> settings_{AppSettings};
    ScopedRestore<QString> iniPath_{IniPath};
    ScopedRestore<PlatformFamily> platformId_{PlatformId};
    ScopedRestore<SkinSettingsRecord> skin_{SkinSettings};
    TempFolder folder;
    ScopedFakePlatform fake;
    RecordingUi ui;
    int doneReports = 0;
};
