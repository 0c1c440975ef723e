/*
 * Tests the disk settings dialog on queued disk samples. Queue pushes one sample holding sda and
 * the removable sr0, and optionally sdb. Each reading the dialog makes, at Open and at each
 * tmrGraph_Timer call, takes the next queued sample; once the queue is empty the reading fails.
 * Figures come from the difference between two readings, so a test queues at least two to see one.
 * Per-disk settings live in sections named after the disk, and the unit lives in [Status] Byte.
 */
#include "kova/dialogs/fDisk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "kova/meters/mMeter.h"
#include "tests/kova/dialogs/DialogTestSupport.h"

namespace {

const QString kFile = QStringLiteral("Disk.ini");
const QString kCaption = QStringLiteral("  ﾃﾞｨｽｸ稼働率表示");
// Sample times are in nanoseconds; Queue scales its seconds by this.
constexpr int64_t kSecond = 1'000'000'000;

class DiskDialog : public DialogTest {
protected:
    // A reading: sda and the DVD drive sr0 (removable); sda busy for busy ms
    // and read sectors 512-byte sectors so far.
    void Queue(double seconds, uint32_t busy, uint64_t sectors, bool withSdb = false) {
        DiskActivitySample s{true, static_cast<int64_t>(seconds * kSecond), {}};
        DiskActivity sda;
        sda.Name = QStringLiteral("sda");
        sda.Model = QStringLiteral("Samsung SSD 870 EVO 1TB");
        sda.BusyMilliseconds = busy;
        sda.SectorsRead = sectors;
        DiskActivity sr0;
        sr0.Name = QStringLiteral("sr0");
        sr0.Model = QStringLiteral("DVD-RAM UJ8E2");
        sr0.Removable = true;
        s.Disks = {sda, sr0};
        if (withSdb) {
            DiskActivity sdb;
            sdb.Name = QStringLiteral("sdb");
            s.Disks.push_back(sdb);
        }
        fake->DiskSamples.push_back(s);
    }
    QString Key(const QString& section, const QString& key) const { return IniText(kFile, section, key); }
    static QStringList Lines(const QListWidget* list) {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
        return lines;
    }
    static void ClickRow(fDisk* f, int row) {
        QListWidget* list = f->lstDisk;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
};

TEST_F(DiskDialog, ListsEveryDiskAndShowsTheFirst) {
    // Byte=2 selects "MB/s"; GraphColor=100 is 0x64, shown as "000064".
    Write(kFile, QStringLiteral("[sda]\nGraphColor=100\nForeColor=200\nTitle=SSD\n[Main]\nInterval=500\n"
                                "[Status]\nByte=2\n"));
    Queue(0, 0, 0);
    QPointer<fDisk> f = Open<fDisk>();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("KOVA - ディスクメーター設定"));
    EXPECT_EQ(Lines(f->lstDisk), (QStringList{"sda", "sr0"}));
    EXPECT_EQ(f->chkMeter->text(), "sda" + kCaption);
    EXPECT_TRUE(f->chkMeter->isChecked());
    EXPECT_EQ(f->picForeColor->Colour(), 200);
    EXPECT_EQ(f->txtHexGraphColor->text(), QStringLiteral("000064"));
    EXPECT_EQ(f->txtChar->text(), "SSD");
    EXPECT_EQ(f->cmbTimer->currentText(), QStringLiteral("500 ﾐﾘ秒"));
    EXPECT_EQ(f->cmbByte->currentText(), "MB/s");
    EXPECT_EQ(f->lblModel->text(), "Samsung SSD 870 EVO 1TB");
    EXPECT_EQ(f->lblKind->text(), QStringLiteral("固定"));
    // Busy stays blank because a single reading gives no difference yet.
    EXPECT_TRUE(f->lblBusy->text().isEmpty());

    ClickRow(f, 1);
    EXPECT_EQ(f->chkMeter->text(), "sr0" + kCaption);
    EXPECT_FALSE(f->chkMeter->isChecked());
    EXPECT_EQ(f->txtChar->text(), "sr0");
    // sr0 has no section, so it shows defaults: its name as title, an unchecked box, and this
    // graph colour.
    EXPECT_EQ(f->picGraphColor->Colour(), 12632064);
    EXPECT_EQ(f->lblKind->text(), QStringLiteral("取り外し可能"));
}

TEST_F(DiskDialog, TheFiguresFollowTheDiskAndTheUnit) {
    Queue(0, 0, 0);
    Queue(1, 250, 2048);
    Queue(2, 250, 2048);
    QPointer<fDisk> f = Open<fDisk>();
    // Worked case at the default KB/s: busy rose by 250 ms over 1 s, which gives 25.0%. 2048
    // sectors × 512 bytes = 1,048,576 bytes in 1 s, which gives 1,024.00 KB/s.
    f->tmrGraph_Timer();
    EXPECT_EQ(f->lblBusy->text(), "25.0%");
    EXPECT_EQ(f->lblRead->text(), "1,024.00");  // KB/s
    EXPECT_EQ(f->lblWrite->text(), "0.00");
    // Item 2 is MB/s; the third sample repeats the second, so every figure reads zero.
    f->cmbByte->setCurrentIndex(2);
    f->tmrGraph_Timer();
    EXPECT_EQ(f->lblBusy->text(), "0.0%");
    EXPECT_EQ(f->lblRead->text(), "0.00");
    // A disk that went away.
    f->tmrGraph_Timer();  // nothing could be read
    EXPECT_EQ(f->lblBusy->text(), NoFigureText());
}

TEST_F(DiskDialog, OkStoresTheDisksEditedAndCancelOnlyTheUnit) {
    Queue(0, 0, 0, true);
    QPointer<fDisk> f = Open<fDisk>();
    EXPECT_EQ(Lines(f->lstDisk), (QStringList{"sda", "sdb", "sr0"}));
    f->cmbByte->setCurrentIndex(3);
    f->txtChar->setText("Root");
    ClickRow(f, 2);
    ClickBox(f->chkMeter);
    // Cancel keeps only the unit: Byte=3 is written, while the title typed for sda and the change
    // to sr0's box are dropped.
    f->cmdCancel->click();
    Flush();
    EXPECT_TRUE(TakeDone());
    EXPECT_EQ(Key("Status", "Byte"), "3");
    EXPECT_EQ(Key("sda", "Title"), "sda");
    EXPECT_EQ(Key("sr0", "Enabled"), "<none>");

    // The first dialog took the earlier sample, so a new one is queued for this Open.
    Queue(0, 0, 0, true);
    f = Open<fDisk>();
    ui.ColourAnswers = {std::optional<uint32_t>(0x00010203u)};
    f->txtChar->setText("Root");
    ClickRow(f, 1);
    ClickBox(f->chkMeter);  // sdb: no gauge from now on
    ClickRow(f, 2);
    ClickBox(f->chkMeter);  // sr0: a gauge of its own
    // The colour chooser opens while sr0 is current, so its answer lands in sr0's section.
    QTest::mouseClick(f->picGraphColor, Qt::LeftButton);
    ClickRow(f, 0);
    // Back on sda, the title typed before switching lines is still there.
    EXPECT_EQ(f->txtChar->text(), "Root");
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(TakeDone());
    EXPECT_EQ(Key("sda", "Title"), "Root");
    EXPECT_EQ(Key("sdb", "Enabled"), "False");
    EXPECT_EQ(Key("sr0", "Enabled"), "True");
    EXPECT_EQ(Key("sr0", "GraphColor"), QString::number(0x00010203));
}

TEST_F(DiskDialog, WithNoDiskNothingCanBeEditedUntilOneComesAndIsListed) {
    // A readable sample with no disks: the list is empty and the gauge controls are disabled.
    fake->DiskSamples.push_back(DiskActivitySample{true, 0, {}});
    QPointer<fDisk> f = Open<fDisk>();
    EXPECT_EQ(f->lstDisk->count(), 0);
    EXPECT_FALSE(f->chkMeter->isEnabled());
    EXPECT_FALSE(f->picGraphColor->isEnabled());
    Queue(1, 0, 0);
    // The timer's reading finds the disks, lists them and selects the first.
    f->tmrGraph_Timer();
    EXPECT_EQ(Lines(f->lstDisk), (QStringList{"sda", "sr0"}));
    EXPECT_EQ(f->CurrentDisk(), 0);
    EXPECT_TRUE(f->chkMeter->isEnabled());
    // Checked as the bar would show it at its next load; the DVD drive not.
    EXPECT_TRUE(f->chkMeter->isChecked());
    ClickRow(f, 1);
    EXPECT_FALSE(f->chkMeter->isChecked());
    f->cmdOK->click();
    Flush();
    EXPECT_EQ(Key("sda", "Enabled"), "True");
    // Only sda's Enabled key is written; sr0, left unchecked and never edited, gets none.
    EXPECT_EQ(Key("sr0", "Enabled"), "<none>");
}

}  // namespace
