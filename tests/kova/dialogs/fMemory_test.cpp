/*
 * Tests the memory-meter settings dialog fMemory, whose three pages at indexes 0 to 2 (Physical,
 * PageFile, Virtual) each carry a check box, colours, a title, and free and total figures.
 * WriteProfile writes all three sections plus the Main interval and Status unit, and takes
 * parameters so that unlisted values can be written. The optMemory buttons show one page at a
 * time, and each check box enables or disables the twelve controls that PageControls lists. OK
 * writes every page, while Cancel writes only the unit. Colour picks are answered from
 * ui.ColourAnswers, and the figures come from the fake machine on timer ticks.
 */
#include "kova/dialogs/fMemory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "kova/meters/cMemory.h"
#include "tests/kova/dialogs/DialogTestSupport.h"

namespace {

const QString kFile = QStringLiteral("Memory.ini");

class MemoryDialog : public DialogTest {
protected:
    void WriteProfile(const QString& interval = QStringLiteral("2000"), const QString& unit = QStringLiteral("1")) {
        // Physical starts disabled and the other two enabled, so a load can show both greyed and
        // live pages; unit 1 is KB.
        Write(kFile, QStringLiteral("[Physical]\nEnabled=False\nGraphColor=255\nForeColor=65280\nTitle=RAM\n"
                                    "[PageFile]\nEnabled=True\nGraphColor=16711680\nForeColor=0\nTitle=Swap\n"
                                    "[Virtual]\nEnabled=True\nGraphColor=8421504\nForeColor=16777215\nTitle=VM\n"
                                    "[Main]\nGraph=0\nInterval=") +
                         interval + QStringLiteral("\n[Status]\nByte=") + unit + QStringLiteral("\n"));
    }
    QString Key(const QString& section, const QString& key) const { return IniText(kFile, section, key); }

    // The twelve controls of a page that follow its check box.
    static QList<QWidget*> PageControls(fMemory* f, int k) {
        return {f->lblForeColor[k],    f->lblGraphColor[k],    f->picForeColor[k],  f->picGraphColor[k],
                f->txtHexForeColor[k], f->txtHexGraphColor[k], f->lblText[k],       f->txtChar[k],
                f->lblMemFree[k],      f->lblMemTotal[k],      f->lblFreeMemory[k], f->lblTotalMemory[k]};
    }
};

TEST_F(MemoryDialog, LoadsEveryPageFromTheProfile) {
    WriteProfile();
    QPointer<fMemory> f = Open<fMemory>();

    EXPECT_TRUE(f->optMemory[0]->isChecked());
    EXPECT_TRUE(f->fraMeter[0]->isVisible());
    EXPECT_TRUE(f->chkMeter[0]->isVisible());
    // At first only page 0 and its check box are visible.
    EXPECT_FALSE(f->fraMeter[1]->isVisible() || f->fraMeter[2]->isVisible());
    EXPECT_FALSE(f->chkMeter[1]->isVisible() || f->chkMeter[2]->isVisible());

    EXPECT_FALSE(f->chkMeter[0]->isChecked());
    EXPECT_TRUE(f->chkMeter[1]->isChecked());
    // Physical has Enabled=False, so all twelve of its controls are disabled; the class name in
    // the message shows which one failed.
    for (QWidget* w : PageControls(f, 0)) EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    for (QWidget* w : PageControls(f, 1)) EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();

    EXPECT_EQ(f->picGraphColor[0]->Colour(), 255);
    EXPECT_EQ(f->txtHexGraphColor[0]->text(), QStringLiteral("0000FF"));
    EXPECT_EQ(f->picForeColor[0]->Colour(), 65280);
    // 65280 is 0x00FF00 in six hex digits.
    EXPECT_EQ(f->txtHexForeColor[0]->text(), QStringLiteral("00FF00"));
    EXPECT_EQ(f->txtChar[0]->text(), QStringLiteral("RAM"));
    EXPECT_EQ(f->txtChar[2]->text(), QStringLiteral("VM"));
    EXPECT_EQ(f->cmbTimer->currentText(), QStringLiteral("2　秒"));
    EXPECT_EQ(f->cmbByte->currentText(), QStringLiteral("KB"));
    // The figures wait for the first tick.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(f->lblFreeMemory[k]->text().isEmpty() && f->lblTotalMemory[k]->text().isEmpty());

    // The page buttons show one page and its check box at a time.
    QTest::mouseClick(f->optMemory[2], Qt::LeftButton);
    EXPECT_TRUE(f->fraMeter[2]->isVisible() && f->chkMeter[2]->isVisible());
    EXPECT_FALSE(f->fraMeter[0]->isVisible() || f->chkMeter[0]->isVisible());
}

TEST_F(MemoryDialog, CheckBoxGreysItsPage) {
    WriteProfile();
    QPointer<fMemory> f = Open<fMemory>();
    QTest::mouseClick(f->optMemory[1], Qt::LeftButton);
    // Clicking the box twice disables the twelve controls of page 1 and then enables them again.
    ClickBox(f->chkMeter[1]);
    for (QWidget* w : PageControls(f, 1)) EXPECT_FALSE(w->isEnabled());
    ClickBox(f->chkMeter[1]);
    for (QWidget* w : PageControls(f, 1)) EXPECT_TRUE(w->isEnabled());
}

TEST_F(MemoryDialog, OkStoresEveryPage) {
    WriteProfile();
    QPointer<fMemory> f = Open<fMemory>();
    // One answer, used by the single colour click on Virtual's graph colour.
    ui.ColourAnswers = {std::optional<uint32_t>(0x00123456u)};

    QTest::mouseClick(f->optMemory[1], Qt::LeftButton);
    ClickBox(f->chkMeter[1]);  // page file off
    QTest::mouseClick(f->optMemory[2], Qt::LeftButton);
    QTest::mouseClick(f->picGraphColor[2], Qt::LeftButton);
    f->txtChar[2]->setText(QStringLiteral("仮想"));
    QTest::mouseClick(f->optMemory[0], Qt::LeftButton);
    ClickBox(f->chkMeter[0]);  // physical on
    // Index 1 of the interval list is stored as 500.
    f->cmbTimer->setCurrentIndex(1);
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();

    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(TakeDone());
    EXPECT_EQ(Key("Physical", "Enabled"), "True");
    EXPECT_EQ(Key("PageFile", "Enabled"), "False");
    EXPECT_EQ(Key("Virtual", "GraphColor"), QString::number(0x00123456));
    EXPECT_EQ(Key("Virtual", "Title"), QStringLiteral("仮想"));
    // Physical's title was not edited and is written back as RAM.
    EXPECT_EQ(Key("Physical", "Title"), "RAM");
    EXPECT_EQ(Key("Main", "Interval"), "500");
    EXPECT_EQ(Key("Status", "Byte"), "1");
}

TEST_F(MemoryDialog, CancelStoresTheUnitOnly) {
    WriteProfile();
    QPointer<fMemory> f = Open<fMemory>();
    ui.ColourAnswers = {std::optional<uint32_t>(0x00123456u)};
    QTest::mouseClick(f->picForeColor[0], Qt::LeftButton);
    f->txtChar[0]->setText(QStringLiteral("x"));
    ClickBox(f->chkMeter[0]);
    f->cmbTimer->setCurrentIndex(0);
    // Index 0 of the unit list is stored as Byte=0; the colour, title, box and interval edits are
    // all dropped.
    f->cmbByte->setCurrentIndex(0);
    QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
    Flush();

    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(TakeDone());
    EXPECT_EQ(Key("Status", "Byte"), "0");
    EXPECT_EQ(Key("Physical", "ForeColor"), "65280");
    EXPECT_EQ(Key("Physical", "Title"), "RAM");
    EXPECT_EQ(Key("Physical", "Enabled"), "False");
    EXPECT_EQ(Key("Main", "Interval"), "2000");
}

TEST_F(MemoryDialog, CancelledColourChangesNothing) {
    WriteProfile();
    QPointer<fMemory> f = Open<fMemory>();
    // A nullopt answer is a cancelled colour pick.
    ui.ColourAnswers = {std::nullopt};
    QTest::mouseClick(f->picForeColor[1], Qt::LeftButton);
    // The picker was started with PageFile's current foreground, 0, and the dialog as its owner.
    ASSERT_EQ(ui.ColourStarts, QList<uint32_t>{0u});
    EXPECT_EQ(ui.ColourOwners, QList<QWidget*>{f.data()});
    // The cancelled pick leaves the colour, its hex text and the stored key at 0.
    EXPECT_EQ(f->picForeColor[1]->Colour(), 0);
    EXPECT_EQ(f->txtHexForeColor[1]->text(), QStringLiteral("000000"));
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_EQ(Key("PageFile", "ForeColor"), "0");
}

TEST_F(MemoryDialog, FiguresAppearAtTheFirstTickAndFollowTheUnit) {
    // Interval 100 makes the first tick come soon; unit 2 is MB.
    WriteProfile(QStringLiteral("100"), QStringLiteral("2"));
    QPointer<fMemory> f = Open<fMemory>();
    ASSERT_TRUE(WaitFor([&] { return !f->lblTotalMemory[0]->text().isEmpty(); }));
    // The fake machine: 8 GiB physical, 4 GiB free; 2 GiB swap, all free; a commit limit of 10 GiB.
    EXPECT_EQ(f->lblTotalMemory[0]->text(), QStringLiteral("8,192.00"));
    EXPECT_EQ(f->lblFreeMemory[0]->text(), QStringLiteral("4,096.00"));
    EXPECT_EQ(f->lblTotalMemory[1]->text(), QStringLiteral("2,048.00"));
    EXPECT_EQ(f->lblTotalMemory[2]->text(), QStringLiteral("10,240.00"));

    f->cmbByte->setCurrentIndex(0);
    // Index 0 is bytes: 8 GiB is 8,589,934,592 and the 2 GiB of free swap is 2,147,483,648.
    ASSERT_TRUE(WaitFor([&] { return f->lblTotalMemory[0]->text() == QStringLiteral("8,589,934,592.00"); }));
    EXPECT_EQ(f->lblFreeMemory[1]->text(), QStringLiteral("2,147,483,648.00"));
}

// Stored values that no list item carries are written back as they were.
TEST_F(MemoryDialog, UnlistedIntervalAndUnitSurviveOk) {
    WriteProfile(QStringLiteral("1234"), QStringLiteral("7"));
    QPointer<fMemory> f = Open<fMemory>();
    // Neither 1234 nor 7 matches an item, so neither list has a selection.
    EXPECT_EQ(f->cmbTimer->currentIndex(), -1);
    EXPECT_EQ(f->cmbByte->currentIndex(), -1);
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_EQ(Key("Main", "Interval"), "1234");
    EXPECT_EQ(Key("Status", "Byte"), "7");
}

// "GB": the list shows it; the unit becomes whatever the memory meter accepts.
TEST_F(MemoryDialog, GigabytesFollowTheMeter) {
    WriteProfile();
    // A separate meter shows whether unit 3 is kept: starting from the profile's 1, a rejected 3
    // leaves 1, and the dialog must store the same value.
    cMemory probe;
    probe.SetStatusByte(1);
    probe.SetStatusByte(3);
    const QString expected = QString::number(probe.StatusByte() == 3 ? 3 : 1);

    QPointer<fMemory> f = Open<fMemory>();
    f->cmbByte->setCurrentIndex(3);
    EXPECT_EQ(f->cmbByte->currentText(), QStringLiteral("GB"));
    QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
    Flush();
    EXPECT_EQ(Key("Status", "Byte"), expected);
}

TEST_F(MemoryDialog, FirstRunWritesTheDefaults) {
    // With no profile file, the dialog opens with defaults, and OK writes them, including the
    // Virtual title and a 1000 interval.
    QPointer<fMemory> f = Open<fMemory>();
    EXPECT_TRUE(f->chkMeter[0]->isChecked());
    EXPECT_EQ(f->txtChar[0]->text(), QStringLiteral("Phys"));
    EXPECT_EQ(f->cmbTimer->currentText(), QStringLiteral("1　秒"));
    EXPECT_EQ(f->cmbByte->currentText(), QStringLiteral("MB"));
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_EQ(Key("Virtual", "Title"), "Virtual");
    EXPECT_EQ(Key("Main", "Interval"), "1000");
}

}  // namespace
