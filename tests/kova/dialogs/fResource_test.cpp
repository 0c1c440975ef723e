/*
 * Tests the resource meter's settings dialog by driving its widgets on a Windows 9x machine set up
 * by the fixture. Each test starts from a Resource.ini with three gauge sections (System, User,
 * GDI) and a Main section. It opens the dialog, acts on it, and then reads keys back from the
 * file. The tests cover what the dialog loads, what OK stores, that Cancel writes back the values
 * read at load, and that a missing resource library is reported without stopping the dialog.
 */
#include "kova/dialogs/fResource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "tests/kova/dialogs/DialogTestSupport.h"

namespace {

const QString kFile = QStringLiteral("Resource.ini");

class ResourceDialog : public DialogTest {
protected:
    ResourceDialog() {
        // The resource library must exist as a real file in the test folder. The missing-library
        // test deletes it to get the other branch.
        fake->PlayWindows9x();
        // The library has to be a file in the system folder.
        folder.Write(QStringLiteral("System/RSRC32.DLL"), "MZ");
        fake->SystemDirectory = File(QStringLiteral("System"));
        fake->ResourceLibraryPath = File(QStringLiteral("System/RSRC32.DLL"));
        PlatformId = PlatformFamily::Windows9x;
        AppSettings.MeterOrder = QStringLiteral("リソース メモリー");
        // Two stored values are picked to test edge cases: User's Alert=7 is not one of the list's
        // levels, and Interval=4000 must show as the four-second entry.
        Write(kFile, QStringLiteral("[System]\nEnabled=True\nGraphColor=1\nForeColor=2\nAlert=5\nTitle=Sys\n"
                                    "[User]\nEnabled=False\nGraphColor=3\nForeColor=4\nAlert=7\nTitle=Usr\n"
                                    "[GDI]\nEnabled=True\nGraphColor=5\nForeColor=6\nAlert=30\nTitle=Gdi\n"
                                    "[Main]\nGraph=0\nInterval=4000\n"));
    }
    // Reads one key of Resource.ini as text, so every check below compares the stored strings.
    QString Key(const QString& section, const QString& key) const { return IniText(kFile, section, key); }
};

TEST_F(ResourceDialog, LoadsAllThreeGauges) {
    QPointer<fResource> f = Open<fResource>();
    EXPECT_TRUE(ui.Messages.isEmpty());
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(f->fraMeter[k]->isVisible());
        EXPECT_TRUE(f->chkMeter[k]->isVisible());
        // The levels act now, so they can be set.
        EXPECT_TRUE(f->cmbAlert[k]->isEnabled());
    }
    EXPECT_EQ(f->chkMeter[0]->text(), QStringLiteral("ｼｽﾃﾑﾘｿｰｽ使用率表示"));
    EXPECT_EQ(f->chkMeter[2]->text(), QStringLiteral("GDI ﾘｿｰｽ使用率表示"));
    EXPECT_TRUE(f->chkMeter[0]->isChecked());
    EXPECT_FALSE(f->chkMeter[1]->isChecked());
    // Unchecking greys nothing.
    EXPECT_TRUE(f->txtChar[1]->isEnabled());
    EXPECT_EQ(f->picGraphColor[2]->Colour(), 5);
    EXPECT_EQ(f->picForeColor[1]->Colour(), 4);
    EXPECT_EQ(f->txtChar[2]->text(), "Gdi");
    EXPECT_EQ(f->cmbAlert[0]->currentText(), QStringLiteral("5%以下"));
    EXPECT_EQ(f->cmbAlert[1]->currentIndex(), -1);  // 7 is no list value
    EXPECT_EQ(f->cmbAlert[2]->currentText(), QStringLiteral("30%以下"));
    EXPECT_EQ(f->cmbTimer->currentText(), QStringLiteral("4　秒"));
    // The frames' label array: frame 1 uses 6, 7, 5, 8.
    EXPECT_EQ(f->lblTitle[5]->text(), QStringLiteral("表示文字"));
    EXPECT_EQ(f->lblTitle[5]->parentWidget(), f->fraMeter[1]);
    EXPECT_EQ(f->lblTitle[12]->text(), QStringLiteral("警告"));
    EXPECT_EQ(f->lblTitle[0]->text(), QStringLiteral("更新間隔"));
}

TEST_F(ResourceDialog, OkStoresTheThreeGaugesAndTheirAlerts) {
    QPointer<fResource> f = Open<fResource>();
    // Queues the answer the colour chooser gives when picForeColor[0] is clicked below. That is
    // how System's ForeColor becomes 0x777777.
    ui.ColourAnswers = {std::optional<uint32_t>(0x00777777u)};
    // One step up from the GDI gauge's 30% entry selects 25%, which OK stores as "25".
    QTest::keyClick(f->cmbAlert[2], Qt::Key_Up);
    ClickBox(f->chkMeter[1]);
    ClickBox(f->chkMeter[2]);
    QTest::mouseClick(f->picForeColor[0], Qt::LeftButton);
    f->txtChar[2]->setText("G");
    // The third timer entry is stored as an Interval of 1000.
    f->cmbTimer->setCurrentIndex(2);
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(TakeDone());
    EXPECT_EQ(Key("User", "Enabled"), "True");
    EXPECT_EQ(Key("GDI", "Enabled"), "False");
    EXPECT_EQ(Key("System", "ForeColor"), QString::number(0x00777777));
    EXPECT_EQ(Key("GDI", "Title"), "G");
    EXPECT_EQ(Key("System", "Alert"), "5");
    EXPECT_EQ(Key("User", "Alert"), "7");  // no list item: kept as stored
    EXPECT_EQ(Key("GDI", "Alert"), "25");
    EXPECT_EQ(Key("Main", "Interval"), "1000");
}

TEST_F(ResourceDialog, CancelWritesTheValuesReadAtLoad) {
    QPointer<fResource> f = Open<fResource>();
    ClickBox(f->chkMeter[0]);
    f->txtChar[0]->setText("x");
    f->cmbTimer->setCurrentIndex(0);
    // Deleting the file before Cancel shows that Cancel rewrites the values read at open. The
    // edits made above do not reach the file, and the keys are not simply left as they were.
    QFile::remove(File(kFile));
    QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(Key("System", "Enabled"), "True");
    EXPECT_EQ(Key("System", "Title"), "Sys");
    EXPECT_EQ(Key("User", "Alert"), "7");
    EXPECT_EQ(Key("Main", "Interval"), "4000");
}

// Without the resource library the meter says so before the dialog shows,
// and the dialog still works.
TEST_F(ResourceDialog, MissingLibraryIsReportedAndTheDialogOpens) {
    // With the library file gone, the warning comes before the dialog shows. The dialog still
    // loads the stored title.
    QFile::remove(File(QStringLiteral("System/RSRC32.DLL")));
    QPointer<fResource> f = Open<fResource>();
    ASSERT_EQ(ui.Messages.size(), 1);
    EXPECT_TRUE(ui.Messages[0].Text.startsWith(QStringLiteral("Windowsのﾘｿｰｽﾒｰﾀｰがｲﾝｽﾄｰﾙされていません。")));
    EXPECT_EQ(f->txtChar[0]->text(), "Sys");
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(f.isNull());
}

}  // namespace
