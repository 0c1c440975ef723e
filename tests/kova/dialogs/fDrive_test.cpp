/*
 * Tests the drive-usage settings dialog fDrive against a fake drive source and an INI profile that
 * each test writes. The DriveDialog fixture fills the fake with three drives, plus space and
 * volume data for /home. WriteProfile writes sections for / and /home, the Main interval and the
 * Status unit. Each test opens the dialog and drives it with real mouse and key events, then
 * checks the widgets, or reads keys back through Key after OK or Cancel and Flush. Together the
 * tests fix four rules: edits are kept per drive until OK, Search rereads the drives and drops
 * edits, Cancel writes only the unit, and an empty drive list still closes normally.
 */
#include "kova/dialogs/fDrive.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "tests/kova/dialogs/DialogTestSupport.h"

namespace {

// Profile the dialog reads and writes; Key reads its keys back.
const QString kFile = QStringLiteral("Drive.ini");
// Suffix appended to the drive's name in chkMeter's caption, as in "/" + kCaption for the root.
const QString kCaption = QStringLiteral("  ﾄﾞﾗｲﾌﾞ使用率表示");
// Text shown for a volume field that could not be read; /home's serial 0, maximum length 0 and
// empty flags all show it.
const QString kUnavailable = QStringLiteral("取得できませんでした");

class DriveDialog : public DialogTest {
protected:
    DriveDialog() {
        // Only the two Fixed drives are listed after opening; the Removable /media/usb never
        // appears in lstDrive.
        fake->Drives = {LogicalDrive{"/", DriveKind::Fixed}, LogicalDrive{"/home", DriveKind::Fixed},
                        LogicalDrive{"/media/usb", DriveKind::Removable}};
        // /home holds an 8 GiB value and 1 GiB values, later shown as 8.00 and 1.00 in GB and as
        // 8,192.00 and 1,024.00 in MB; no Space entry is set for /, so the figures for / come from
        // the fake itself.
        fake->Space["/home"] = DiskSpace{true, 1ull << 30, 8ull << 30, 1ull << 30};
        // A volume with an empty label, serial 0, maximum length 0 and no flags, used to check the
        // fallback texts.
        fake->Volumes["/home"] = VolumeInfo{true, QString(), 0, "xfs", 0, 0};
    }
    // The interval parameter lets a test write a fast or unlisted value; Byte=3 selects GB.
    void WriteProfile(const QString& interval = QStringLiteral("3000")) {
        Write(kFile, QStringLiteral("[/]\nEnabled=True\nGraphColor=100\nForeColor=200\nAlert=10\nTitle=Root\n"
                                    "[/home]\nEnabled=False\nGraphColor=300\nForeColor=400\nAlert=25\nTitle=Home\n"
                                    "[Main]\nGraph=0\nInterval=") +
                         interval + QStringLiteral("\n[Status]\nByte=3\n"));
    }
    QString Key(const QString& section, const QString& key) const { return IniText(kFile, section, key); }
    static QStringList Lines(const QListWidget* list) {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
        return lines;
    }
    // Clicks the row's on-screen centre in the viewport, so the selection changes through the same
    // mouse path a user takes rather than through setCurrentRow.
    static void ClickDrive(fDrive* f, int row) {
        QListWidget* list = f->lstDrive;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
};

TEST_F(DriveDialog, LoadsTheFirstDriveAndFollowsTheList) {
    WriteProfile();
    QPointer<fDrive> f = Open<fDrive>();
    EXPECT_TRUE(ui.Messages.isEmpty());
    EXPECT_EQ(Lines(f->lstDrive), (QStringList{"/", "/home"}));
    EXPECT_EQ(f->lstDrive->currentRow(), 0);
    EXPECT_EQ(f->CurrentDrive(), 0);
    EXPECT_EQ(f->chkMeter->text(), "/" + kCaption);
    EXPECT_TRUE(f->chkMeter->isChecked());
    EXPECT_EQ(f->picForeColor->Colour(), 200);
    EXPECT_EQ(f->picGraphColor->Colour(), 100);
    // GraphColor 100 is 0x64, shown as six hex digits.
    EXPECT_EQ(f->txtHexGraphColor->text(), QStringLiteral("000064"));
    EXPECT_EQ(f->txtChar->text(), "Root");
    EXPECT_EQ(f->cmbAlert->currentText(), QStringLiteral("10%以下"));
    // The levels act now, so they can be set, with the colour that shows them.
    EXPECT_TRUE(f->cmbAlert->isEnabled());
    // The profile has no AlertColor, so the Fixed drive kind's own warning colour 255 (0000FF) is
    // shown.
    EXPECT_EQ(f->picAlertColor->Colour(), 255);
    EXPECT_EQ(f->txtHexAlertColor->text(), QStringLiteral("0000FF"));
    EXPECT_EQ(f->cmbTimer->currentText(), QStringLiteral("3　秒"));
    EXPECT_EQ(f->cmbByte->currentText(), "GB");
    // No Volumes entry is set for /, so these labels and the attribute list come from the fake's
    // own volume data.
    EXPECT_EQ(f->lblVolumeLabel->text(), "root");
    EXPECT_EQ(f->lblSerialNumber->text(), "1234ABCD");
    EXPECT_EQ(f->lblFileSystemName->text(), "ext4");
    EXPECT_EQ(f->lblMaxLength->text(), "255");
    EXPECT_EQ(Lines(f->lstAttribute),
              (QStringList{QStringLiteral("ﾌｧｲﾙ名大文字小文字維持"), QStringLiteral("ﾌｧｲﾙ名大文字小文字区別"),
                           "UNICODE", QStringLiteral("ACL維持")}));
    // The space figures stay empty right after opening; only the timer fills them.
    EXPECT_TRUE(f->lblFreeMemory->text().isEmpty());
    EXPECT_TRUE(f->lblTotalMemory->text().isEmpty());

    ClickDrive(f, 1);
    EXPECT_EQ(f->CurrentDrive(), 1);
    EXPECT_EQ(f->chkMeter->text(), "/home" + kCaption);
    EXPECT_FALSE(f->chkMeter->isChecked());
    EXPECT_EQ(f->txtChar->text(), "Home");
    EXPECT_EQ(f->picForeColor->Colour(), 400);
    EXPECT_EQ(f->cmbAlert->currentText(), QStringLiteral("25%以下"));
    // With /home's volume data, the empty label stays empty, while serial 0, length 0 and no flags
    // each show kUnavailable.
    EXPECT_EQ(f->lblVolumeLabel->text(), QString());
    EXPECT_EQ(f->lblSerialNumber->text(), kUnavailable);
    EXPECT_EQ(f->lblFileSystemName->text(), "xfs");
    EXPECT_EQ(f->lblMaxLength->text(), kUnavailable);
    EXPECT_EQ(Lines(f->lstAttribute), QStringList{kUnavailable});
}

// Colour answers are used in click order: the first goes to the foreground of /, the second to the
// graph colour of /home, and the third to the warning colour of /home.
TEST_F(DriveDialog, EditsToSeveralDrivesAreAllStored) {
    WriteProfile();
    QPointer<fDrive> f = Open<fDrive>();
    ui.ColourAnswers = {std::optional<uint32_t>(0x00010203u), std::optional<uint32_t>(0x00040506u),
                        std::optional<uint32_t>(0x00070809u)};
    f->txtChar->setText("R");
    QTest::mouseClick(f->picForeColor, Qt::LeftButton);
    ClickBox(f->chkMeter);
    // One step down from 10% lands on 15%, which is later stored as Alert=15.
    QTest::keyClick(f->cmbAlert, Qt::Key_Down);
    ClickDrive(f, 1);
    f->txtChar->setText("H");
    QTest::mouseClick(f->picGraphColor, Qt::LeftButton);
    QTest::mouseClick(f->picAlertColor, Qt::LeftButton);
    ClickBox(f->chkMeter);
    // Back to the first drive: its edits are still there.
    ClickDrive(f, 0);
    EXPECT_EQ(f->txtChar->text(), "R");
    EXPECT_FALSE(f->chkMeter->isChecked());
    EXPECT_EQ(f->picForeColor->Colour(), 0x00010203);
    EXPECT_EQ(f->cmbAlert->currentText(), QStringLiteral("15%以下"));
    EXPECT_EQ(f->picAlertColor->Colour(), 255);
    // Index 0 of the interval list is stored as 100.
    f->cmbTimer->setCurrentIndex(0);

    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    // The null QPointer shows that OK closed and deleted the dialog.
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(TakeDone());
    EXPECT_EQ(Key("/", "Title"), "R");
    EXPECT_EQ(Key("/", "Enabled"), "False");
    EXPECT_EQ(Key("/", "ForeColor"), QString::number(0x00010203));
    // The graph colour of / was not edited, so it is written back unchanged.
    EXPECT_EQ(Key("/", "GraphColor"), "100");
    EXPECT_EQ(Key("/home", "Title"), "H");
    EXPECT_EQ(Key("/home", "Enabled"), "True");
    EXPECT_EQ(Key("/home", "GraphColor"), QString::number(0x00040506));
    EXPECT_EQ(Key("/", "Alert"), "15");
    EXPECT_EQ(Key("/home", "Alert"), "25");
    // A warning colour is written once it is not the kind's own.
    EXPECT_EQ(Key("/", "AlertColor"), "<none>");
    EXPECT_EQ(Key("/home", "AlertColor"), QString::number(0x00070809));
    EXPECT_EQ(Key("Main", "Interval"), "100");
    EXPECT_EQ(Key("Status", "Byte"), "3");
}

// Search rereads the drive list, drops unsaved edits, selects row 0 again and restores the stored
// interval.
TEST_F(DriveDialog, SearchAgainDropsEditsAndResetsTheInterval) {
    WriteProfile();
    QPointer<fDrive> f = Open<fDrive>();
    f->txtChar->setText("edited");
    ClickDrive(f, 1);
    ClickBox(f->chkMeter);
    f->cmbTimer->setCurrentIndex(0);
    // The drive and its volume are added after opening, so only Search can list /data.
    fake->Drives << LogicalDrive{"/data", DriveKind::Fixed};
    fake->Volumes["/data"] = VolumeInfo{true, "data", 0xABC, "ext4", 255, FsFlag::CaseSensitiveSearch};

    QTest::mouseClick(f->cmdSearch, Qt::LeftButton);
    EXPECT_EQ(Lines(f->lstDrive), (QStringList{"/", "/home", "/data"}));
    EXPECT_EQ(f->lstDrive->currentRow(), 0);
    EXPECT_EQ(f->txtChar->text(), "Root");
    EXPECT_EQ(f->cmbTimer->currentText(), QStringLiteral("3　秒"));
    // The stored Enabled=False for /home is kept, and the box clicked before Search is lost.
    EXPECT_FALSE(f->DriveSettings()[1].Enabled);
    ClickDrive(f, 2);
    // A drive with no profile section gets its root as its default title.
    EXPECT_EQ(f->txtChar->text(), "/data");
    // Serial 0xABC is shown as hex without padding, as "ABC".
    EXPECT_EQ(f->lblSerialNumber->text(), "ABC");

    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_EQ(Key("/", "Title"), "Root");
    EXPECT_EQ(Key("/home", "Enabled"), "False");
    EXPECT_EQ(Key("/data", "Title"), "/data");
    // Search reset the interval to the stored 3000, so OK writes that value rather than index 0's
    // 100.
    EXPECT_EQ(Key("Main", "Interval"), "3000");
}

// Cancel drops the drive and interval edits but still stores the chosen unit: index 1 writes
// Byte=1.
TEST_F(DriveDialog, CancelStoresTheUnitOnly) {
    WriteProfile();
    QPointer<fDrive> f = Open<fDrive>();
    f->txtChar->setText("edited");
    ClickBox(f->chkMeter);
    f->cmbTimer->setCurrentIndex(0);
    f->cmbByte->setCurrentIndex(1);
    QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(TakeDone());
    EXPECT_EQ(Key("Status", "Byte"), "1");
    EXPECT_EQ(Key("/", "Title"), "Root");
    EXPECT_EQ(Key("/", "Enabled"), "True");
    EXPECT_EQ(Key("Main", "Interval"), "3000");
}

TEST_F(DriveDialog, FiguresFollowTheDriveAndTheUnit) {
    // Interval 100 makes the timer fire soon; WaitFor polls until the labels change.
    WriteProfile(QStringLiteral("100"));
    QPointer<fDrive> f = Open<fDrive>();
    ASSERT_TRUE(WaitFor([&] { return !f->lblTotalMemory->text().isEmpty(); }));
    EXPECT_EQ(f->lblFreeMemory->text(), "20.00");
    EXPECT_EQ(f->lblTotalMemory->text(), "100.00");
    ClickDrive(f, 1);
    ASSERT_TRUE(WaitFor([&] { return f->lblTotalMemory->text() == "8.00"; }));
    EXPECT_EQ(f->lblFreeMemory->text(), "1.00");
    f->cmbByte->setCurrentIndex(2);
    // Index 2 is MB: 8 GiB is 8 × 1024 = 8,192.00 and 1 GiB is 1,024.00, both with thousands
    // separators.
    ASSERT_TRUE(WaitFor([&] { return f->lblTotalMemory->text() == "8,192.00"; }));
    EXPECT_EQ(f->lblFreeMemory->text(), "1,024.00");
}

// With no drives, CurrentDrive is -1 and every per-drive control is empty and disabled; the timer
// and Search leave it so, and OK still stores the interval.
TEST_F(DriveDialog, NoDriveOpensEmptyAndClosesNormally) {
    fake->Drives.clear();
    QPointer<fDrive> f = Open<fDrive>();
    EXPECT_EQ(f->lstDrive->count(), 0);
    EXPECT_EQ(f->CurrentDrive(), -1);
    EXPECT_TRUE(f->chkMeter->text().isEmpty());
    EXPECT_FALSE(f->chkMeter->isEnabled());
    EXPECT_FALSE(f->picForeColor->isEnabled());
    EXPECT_FALSE(f->txtChar->isEnabled());
    EXPECT_TRUE(f->txtChar->text().isEmpty());
    EXPECT_TRUE(f->lblVolumeLabel->text().isEmpty());
    EXPECT_EQ(f->lstAttribute->count(), 0);
    // Calling the timer slot directly with no drive selected must not fill the figures.
    f->tmrGraph_Timer();
    EXPECT_TRUE(f->lblTotalMemory->text().isEmpty());
    QTest::mouseClick(f->cmdSearch, Qt::LeftButton);
    EXPECT_EQ(f->lstDrive->count(), 0);

    f->cmbTimer->setCurrentIndex(1);
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(TakeDone());
    // Index 1 of the interval list is stored as 500.
    EXPECT_EQ(Key("Main", "Interval"), "500");
}

TEST_F(DriveDialog, UnlistedIntervalSurvivesOk) {
    WriteProfile(QStringLiteral("42"));
    QPointer<fDrive> f = Open<fDrive>();
    // 42 matches no list item, so nothing is selected, and OK writes 42 back rather than a list
    // value.
    EXPECT_EQ(f->cmbTimer->currentIndex(), -1);
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_EQ(Key("Main", "Interval"), "42");
}

// A root with a drive letter is named by the letter and colon.
TEST_F(DriveDialog, DriveLetterCaption) {
    // The caption drops the trailing backslash, so "C:\\" becomes "C:".
    fake->Drives = {LogicalDrive{"C:\\", DriveKind::Fixed}};
    fake->Space["C:\\"] = DiskSpace{true, 1, 2, 1};
    fake->Volumes["C:\\"] = VolumeInfo{true, "SYSTEM", 1, "NTFS", 255, FsFlag::CasePreservedNames};
    QPointer<fDrive> f = Open<fDrive>();
    EXPECT_EQ(f->chkMeter->text(), "C:" + kCaption);
}

}  // namespace
