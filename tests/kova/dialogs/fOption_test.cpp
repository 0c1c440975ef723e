#include "kova/dialogs/fOption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "kova/meters/MeterKinds.h"
#include "tests/kova/dialogs/DialogTestSupport.h"
#include "tests/support/ScopedLanguage.h"

namespace {

const QString kResource = QStringLiteral("リソース");
const QString kMemory = QStringLiteral("メモリー");
const QString kCpu = QStringLiteral("CPU");
const QString kDrive = QStringLiteral("ドライブ");

class OptionDialog : public DialogTest {
protected:
    OptionDialog() {
        for (const char* name : {"b.kvs", "A.kvs", "c.kvs", "Default.kvs", "notes.txt"})
            folder.Write(QStringLiteral("Skin/") + QLatin1String(name), "[Skin]\n");
        AppSettings.SkinName = QStringLiteral("b");
        AppSettings.MeterOrder = kResource + " " + kMemory + " " + kCpu + " " + kDrive;
    }

    static QStringList Lines(const QListWidget* list) {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
        return lines;
    }
    // The lines of the order page for an order of names: the names, then
    // every other kind this platform runs, unchecked, in the standard order.
    static QStringList Offered(QStringList lines) {
        for (const MeterKindInfo& kind : MeterKinds()) {
            const QString caption = MeterKindCaption(QString::fromUtf8(kind.Name));
            if (MeterKindRunsOn(kind, PlatformId) && !lines.contains(caption)) lines << caption;
        }
        return lines;
    }
    static void ClickLine(fOption* f, int row) {
        QListWidget* list = f->lstMeterOrder;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    static QStringList Skins(const QComboBox* list) {
        QStringList names;
        for (int i = 0; i < list->count(); ++i) names << list->itemText(i);
        return names;
    }
};

// Mean brightness (0 to 255) of a widget as it is drawn.
double MeanBrightness(QWidget* w) {
    const QImage image = w->grab().toImage();
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += qGray(image.pixel(x, y));
    return sum / (image.width() * image.height());
}

// A pressed command button must be told from a released one at a glance, also
// when its group is switched off. The style's own pressed look differs by about
// 20 levels of mean brightness, which reads as the same grey; ask for twice that.
TEST_F(OptionDialog, PressedCommandButtonsArePlainToSee) {
    QPointer<fOption> f = Open<fOption>();
    f->optTab[2]->click();
    for (bool groupOn : {true, false}) {
        f->chkDesktop->setChecked(groupOn);
        f->chkDesktop_Click();
        f->chkCommand->setChecked(groupOn);
        f->chkCommand_Click();
        for (QPushButton* b : {f->chkWindow[0], f->chkWindow[3], f->chkClose[2]}) {
            b->setChecked(false);
            const double released = MeanBrightness(b);
            b->setChecked(true);
            const double pressed = MeanBrightness(b);
            EXPECT_GT(released - pressed, 40.0) << b->text().toStdString() << (groupOn ? "" : ", greyed");
        }
    }
}

TEST_F(OptionDialog, LoadsAppSettings) {
    AppSettings.Position = DockEdge::Left;
    AppSettings.TopMost = false;
    AppSettings.ShowDesktopMenu = false;
    AppSettings.DesktopMenuItems = {true, false, true, false, true};
    AppSettings.ShowCloseMenu = true;
    AppSettings.CloseMenuItems = {false, true, false};
    QPointer<fOption> f = Open<fOption>();

    EXPECT_TRUE(ui.Messages.isEmpty());
    EXPECT_TRUE(f->optTab[0]->isChecked());
    EXPECT_TRUE(f->fraMain->isVisible());
    EXPECT_FALSE(f->fraMeter->isVisible() || f->fraMenu->isVisible());
    EXPECT_TRUE(f->optPos[2]->isChecked());
    EXPECT_FALSE(f->chkTopMost->isChecked());
    EXPECT_EQ(Skins(f->cmbSkinList), (QStringList{"A", "b", "c", "Default"}));
    EXPECT_EQ(f->cmbSkinList->currentText(), "b");
    EXPECT_EQ(Lines(f->lstMeterOrder), Offered({kResource, kMemory, kCpu, kDrive}));
    EXPECT_EQ(f->SelectedOrderIndex(), -1);
    EXPECT_FALSE(f->cmdUp->isEnabled() || f->cmdDown->isEnabled());

    EXPECT_FALSE(f->chkDesktop->isChecked());
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(f->chkWindow[i]->isEnabled());
        EXPECT_EQ(f->chkWindow[i]->isChecked(), AppSettings.DesktopMenuItems[i]);
    }
    EXPECT_TRUE(f->chkCommand->isChecked());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(f->chkClose[i]->isEnabled());
        EXPECT_EQ(f->chkClose[i]->isChecked(), AppSettings.CloseMenuItems[i]);
    }

    for (int k : {1, 2, 0}) {
        QTest::mouseClick(f->optTab[k], Qt::LeftButton);
        EXPECT_EQ(f->fraMain->isVisible(), k == 0);
        EXPECT_EQ(f->fraMeter->isVisible(), k == 1);
        EXPECT_EQ(f->fraMenu->isVisible(), k == 2);
    }
}

TEST_F(OptionDialog, OkCopiesEveryPageIntoAppSettings) {
    QPointer<fOption> f = Open<fOption>();
    ClickBox(f->optPos[0]);
    ClickBox(f->chkTopMost);
    f->cmbSkinList->setCurrentIndex(f->cmbSkinList->findText("c"));
    QTest::mouseClick(f->optTab[1], Qt::LeftButton);
    ClickLine(f, 0);
    QTest::mouseClick(f->cmdDown, Qt::LeftButton);
    QTest::mouseClick(f->optTab[2], Qt::LeftButton);
    QTest::mouseClick(f->chkWindow[3], Qt::LeftButton);
    // Greyed boxes keep their values, and OK stores them.
    ClickBox(f->chkDesktop);
    EXPECT_FALSE(f->chkWindow[0]->isEnabled());
    QTest::mouseClick(f->chkClose[1], Qt::LeftButton);

    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(TakeDone());
    EXPECT_EQ(AppSettings.Position, DockEdge::Top);
    EXPECT_FALSE(AppSettings.TopMost);
    EXPECT_EQ(AppSettings.SkinName, "c");
    EXPECT_EQ(AppSettings.MeterOrder, kMemory + " " + kResource + " " + kCpu + " " + kDrive);
    EXPECT_FALSE(AppSettings.ShowDesktopMenu);
    EXPECT_EQ(AppSettings.DesktopMenuItems, (std::array<bool, 5>{true, true, true, false, true}));
    EXPECT_TRUE(AppSettings.ShowCloseMenu);
    EXPECT_EQ(AppSettings.CloseMenuItems, (std::array<bool, 3>{true, false, true}));
}

// OK writes the main settings at once, as the bar's unload writes them; a
// session that ends before the bar next unloads keeps the change. Cancel
// writes nothing.
TEST_F(OptionDialog, OkWritesTheMainSettingsAtOnceAndCancelWritesNothing) {
    QPointer<fOption> f = Open<fOption>();
    QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
    Flush();
    EXPECT_FALSE(QFileInfo::exists(IniPath));

    f = Open<fOption>();
    ClickBox(f->optPos[2]);
    QTest::mouseClick(f->optTab[2], Qt::LeftButton);
    QTest::mouseClick(f->chkClose[2], Qt::LeftButton);
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    EXPECT_EQ(IniText("KOVA.ini", "Main", "Position"), "2");
    EXPECT_EQ(IniText("KOVA.ini", "Menu", "PowerOff"), "False");
    // Every key, in the order the bar's unload writes them.
    const QByteArray written = folder.Read("KOVA.ini");
    IniPath = File("reference.ini");
    SaveMainSettings();
    EXPECT_EQ(written, folder.Read("reference.ini"));
}

// A skin folder that is not there (a KOVA.ini from Windows) lists the program
// folder's skins, as the bar's start-up does.
TEST_F(OptionDialog, AStoredSkinFolderThatIsNotThereListsTheProgramFolders) {
    AppSettings.SkinFolder = QStringLiteral("C:\\Program Files\\KOVA\\Skin");
    QPointer<fOption> f = Open<fOption>();
    EXPECT_TRUE(ui.Messages.isEmpty());
    EXPECT_EQ(Skins(f->cmbSkinList), (QStringList{"A", "b", "c", "Default"}));
    EXPECT_EQ(f->cmbSkinList->currentText(), "b");
}

TEST_F(OptionDialog, CancelLeavesAppSettingsAlone) {
    const AppSettingsRecord before = AppSettings;
    QPointer<fOption> f = Open<fOption>();
    ClickBox(f->optPos[1]);
    ClickBox(f->chkTopMost);
    f->cmbSkinList->setCurrentIndex(0);
    QTest::mouseClick(f->optTab[1], Qt::LeftButton);
    QTest::mouseClick(f->cmdDefault, Qt::LeftButton);
    QTest::mouseClick(f->optTab[2], Qt::LeftButton);
    ClickBox(f->chkCommand);
    QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(TakeDone());
    EXPECT_EQ(AppSettings.Position, before.Position);
    EXPECT_EQ(AppSettings.TopMost, before.TopMost);
    EXPECT_EQ(AppSettings.SkinName, before.SkinName);
    EXPECT_EQ(AppSettings.MeterOrder, before.MeterOrder);
    EXPECT_EQ(AppSettings.ShowCloseMenu, before.ShowCloseMenu);
}

// Up and Down: which buttons a selected line enables, and where it moves.
TEST_F(OptionDialog, UpAndDownMoveTheSelectedLine) {
    // The four kinds of the 95/98/Me family alone, all in the order.
    PlatformId = PlatformFamily::Windows9x;
    QPointer<fOption> f = Open<fOption>();
    QTest::mouseClick(f->optTab[1], Qt::LeftButton);
    const struct {
        int row;
        bool up, down;
    } states[] = {{0, false, true}, {1, true, true}, {2, true, true}, {3, true, false}};
    for (const auto& s : states) {
        ClickLine(f, s.row);
        EXPECT_EQ(f->SelectedOrderIndex(), s.row);
        EXPECT_EQ(f->cmdUp->isEnabled(), s.up) << s.row;
        EXPECT_EQ(f->cmdDown->isEnabled(), s.down) << s.row;
    }

    ClickLine(f, 1);
    QTest::mouseClick(f->cmdUp, Qt::LeftButton);
    EXPECT_EQ(Lines(f->lstMeterOrder), (QStringList{kMemory, kResource, kCpu, kDrive}));
    EXPECT_EQ(f->SelectedOrderIndex(), 0);
    EXPECT_EQ(f->lstMeterOrder->currentRow(), 0);
    EXPECT_FALSE(f->cmdUp->isEnabled());

    ClickLine(f, 2);
    QTest::mouseClick(f->cmdDown, Qt::LeftButton);
    EXPECT_EQ(Lines(f->lstMeterOrder), (QStringList{kMemory, kResource, kDrive, kCpu}));
    EXPECT_EQ(f->SelectedOrderIndex(), 3);
    EXPECT_EQ(f->lstMeterOrder->currentRow(), 3);
    EXPECT_FALSE(f->cmdDown->isEnabled());
    EXPECT_TRUE(f->cmdUp->isEnabled());
}

// In English the order list names the kinds in English, as it shows them;
// KOVA.ini keeps the names it always had, whatever the language, and a name
// it does not know shows and stays as written.
TEST_F(OptionDialog, OrderNamesShowInTheLanguageAndAreStoredAsTheyWere) {
    ScopedLanguage english(QStringLiteral("en"));
    AppSettings.MeterOrder = kMemory + " " + kCpu + " Gauges " + kDrive;
    QPointer<fOption> f = Open<fOption>();
    QTest::mouseClick(f->optTab[1], Qt::LeftButton);
    EXPECT_EQ(Lines(f->lstMeterOrder), Offered({"Memory", "CPU", "Gauges", "Drives"}));
    ClickLine(f, 0);
    QTest::mouseClick(f->cmdDown, Qt::LeftButton);
    ClickLine(f, 3);
    QTest::mouseClick(f->cmdUp, Qt::LeftButton);
    EXPECT_EQ(Lines(f->lstMeterOrder), Offered({"CPU", "Memory", "Drives", "Gauges"}));
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_EQ(AppSettings.MeterOrder, kCpu + " " + kMemory + " " + kDrive + " Gauges");
    EXPECT_EQ(IniText(QStringLiteral("KOVA.ini"), QStringLiteral("Meter"), QStringLiteral("Order")),
              AppSettings.MeterOrder);

    // Default fills the list with the stored names too.
    QPointer<fOption> g = Open<fOption>();
    QTest::mouseClick(g->cmdDefault, Qt::LeftButton);
    EXPECT_EQ(Lines(g->lstMeterOrder), Offered({"Memory", "CPU", "Drives"}));
    QTest::mouseClick(g->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_EQ(AppSettings.MeterOrder, kMemory + " " + kCpu + " " + kDrive);
}

TEST_F(OptionDialog, DefaultOrderByPlatform) {
    const struct {
        PlatformFamily platform;
        QStringList lines;
    } cases[] = {
        {PlatformFamily::Windows9x, {kResource, kMemory, kCpu, kDrive}},
        {PlatformFamily::NT, {kMemory, kCpu, kDrive}},
        {PlatformFamily::Win32s, {kDrive, kCpu}},  // any other platform code leaves the list
    };
    for (const auto& c : cases) {
        PlatformId = c.platform;
        AppSettings.MeterOrder = kDrive + " " + kCpu;
        QPointer<fOption> f = Open<fOption>();
        ClickLine(f, 1);
        QTest::mouseClick(f->cmdDefault, Qt::LeftButton);
        EXPECT_EQ(f->MeterOrderNames(), c.lines) << static_cast<int>(c.platform);
        // The remembered selection and the buttons stay as they were.
        EXPECT_EQ(f->SelectedOrderIndex(), 1);
        EXPECT_TRUE(f->cmdUp->isEnabled());
        QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
        Flush();
        EXPECT_TRUE(TakeDone());
    }
}

// After Default shortened the list, the remembered line no longer exists:
// neither button may reach outside the list.
TEST_F(OptionDialog, UpAndDownAfterDefaultStayInsideTheList) {
    PlatformId = PlatformFamily::NT;
    QPointer<fOption> f = Open<fOption>();
    const int last = f->lstMeterOrder->count() - 1;
    ClickLine(f, last);
    QTest::mouseClick(f->cmdDefault, Qt::LeftButton);
    ASSERT_LE(f->lstMeterOrder->count(), last);
    EXPECT_TRUE(f->cmdUp->isEnabled());
    QTest::mouseClick(f->cmdUp, Qt::LeftButton);
    f->cmdDown_Click();
    EXPECT_EQ(Lines(f->lstMeterOrder), Offered({kMemory, kCpu, kDrive}));

    // A remembered line that still exists moves as usual.
    ClickLine(f, 0);
    QTest::mouseClick(f->cmdDefault, Qt::LeftButton);
    QTest::mouseClick(f->cmdDown, Qt::LeftButton);
    EXPECT_EQ(Lines(f->lstMeterOrder), Offered({kCpu, kMemory, kDrive}));
    EXPECT_EQ(f->SelectedOrderIndex(), 1);
}

// The order page offers every kind this platform runs: the order's names as
// they are written, then the kinds it lacks, unchecked. A checked line joins
// the order where it stands, an unchecked one leaves it; moving a line keeps
// its mark. OK on an untouched page stores the order exactly as it was.
TEST_F(OptionDialog, TheOrderPageOffersEveryKind) {
    const auto checked = [](const fOption* f) {
        QList<bool> marks;
        for (int i = 0; i < f->lstMeterOrder->count(); ++i)
            marks << (f->lstMeterOrder->item(i)->checkState() == Qt::Checked);
        return marks;
    };
    PlatformId = PlatformFamily::NT;
    AppSettings.MeterOrder = QStringLiteral("ドライブ  Disk リソース");
    QPointer<fOption> f = Open<fOption>();
    QStringList offered = {kDrive, "", "Disk", kResource};
    for (const MeterKindInfo& kind : MeterKinds()) {
        const QString name = QString::fromUtf8(kind.Name);
        if (MeterKindRunsOn(kind, PlatformId) && !offered.contains(name)) offered << name;
    }
    EXPECT_EQ(Lines(f->lstMeterOrder), offered);
    EXPECT_EQ(checked(f).count(true), 4);
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_EQ(AppSettings.MeterOrder, QStringLiteral("ドライブ  Disk リソース"));

    AppSettings.MeterOrder = kCpu;
    f = Open<fOption>();
    QTest::mouseClick(f->optTab[1], Qt::LeftButton);
    ASSERT_EQ(Lines(f->lstMeterOrder).mid(0, 3), (QStringList{kCpu, kMemory, kDrive}));
    EXPECT_EQ(checked(f).mid(0, 3), (QList<bool>{true, false, false}));
    // The drive joins the order and moves to the top; the processor leaves it.
    ClickLine(f, 2);
    QTest::keyClick(f->lstMeterOrder->viewport(), Qt::Key_Space);
    QTest::mouseClick(f->cmdUp, Qt::LeftButton);
    QTest::mouseClick(f->cmdUp, Qt::LeftButton);
    EXPECT_EQ(Lines(f->lstMeterOrder).mid(0, 3), (QStringList{kDrive, kCpu, kMemory}));
    EXPECT_EQ(checked(f).mid(0, 3), (QList<bool>{true, true, false}));
    ClickLine(f, 1);
    QTest::keyClick(f->lstMeterOrder->viewport(), Qt::Key_Space);
    EXPECT_EQ(f->MeterOrderNames(), QStringList{kDrive});
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_EQ(AppSettings.MeterOrder, kDrive);
}

TEST_F(OptionDialog, EmptyOrderStoresEmptyText) {
    AppSettings.MeterOrder.clear();
    QPointer<fOption> f = Open<fOption>();
    // Every kind is offered, none taken.
    EXPECT_EQ(Lines(f->lstMeterOrder), Offered({kMemory, kCpu, kDrive}));
    EXPECT_TRUE(f->MeterOrderNames().isEmpty());
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_EQ(AppSettings.MeterOrder, QString());
}

TEST_F(OptionDialog, MissingSkinFileIsReportedAndItsNameKept) {
    AppSettings.SkinName = QStringLiteral("Gone");
    QPointer<fOption> f = Open<fOption>();
    ASSERT_EQ(ui.Messages.size(), 1);
    EXPECT_EQ(ui.Messages[0].Text, QStringLiteral("ｽｷﾝﾌｧｲﾙ Gone.kvs が見つかりません。"));
    EXPECT_EQ(ui.Messages[0].Buttons, MsgButtons::Ok);
    EXPECT_EQ(ui.Messages[0].Title, QStringLiteral("KOVA"));
    EXPECT_EQ(f->cmbSkinList->currentIndex(), -1);
    EXPECT_EQ(f->cmbSkinList->count(), 4);
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_EQ(AppSettings.SkinName, QStringLiteral("Gone"));
}

TEST_F(OptionDialog, PositionOutsideTheEdgesSelectsNoneAndIsKept) {
    AppSettings.Position = static_cast<DockEdge>(7);
    QPointer<fOption> f = Open<fOption>();
    for (QRadioButton* b : f->optPos) EXPECT_FALSE(b->isChecked());
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_EQ(AppSettings.Position, static_cast<DockEdge>(7));
}

}  // namespace
