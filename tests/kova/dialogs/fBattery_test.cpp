/*
 * Tests the battery settings dialog against the fake platform, fed either by a writable copy of a
 * fixture laptop whose battery files change while the dialog is open, or by scripted battery
 * lists. Each test writes Battery.ini before Open, because the values checked on opening come from
 * it. After OK or Cancel and Flush, each test reads the stored keys back with Key. Lines and
 * ClickLine read and drive the battery list. Battery builds a readable status that has only a
 * name, state and percent set.
 */
#include "kova/dialogs/fBattery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/linux/LinuxPlatform.h"
#include "tests/kova/dialogs/DialogTestSupport.h"
#include "tests/support/FixtureMachine.h"

namespace {

const QString kFile = QStringLiteral("Battery.ini");
// BAT0's directory inside the fixture machine; the live test replaces its uevent file to change
// what the dialog reads.
const QString kBat0 = QStringLiteral("sys/devices/LNXSYSTM:00/LNXSYBUS:00/PNP0C0A:00/power_supply/BAT0");

class BatteryDialog : public DialogTest {
protected:
    QString Key(const QString& section, const QString& key) const { return IniText(kFile, section, key); }
    static QStringList Lines(const QListWidget* list) {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
        return lines;
    }
    // Clicks the centre of the line through the viewport, as a user would, so the dialog's own
    // line-change handling runs: the edits of the line left are kept and the clicked line's
    // settings are loaded.
    static void ClickLine(fBattery* f, int row) {
        QListWidget* list = f->lstBattery;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    static BatteryStatus Battery(const char* name, BatteryState state, int32_t percent) {
        BatteryStatus b;
        b.Name = QString::fromUtf8(name);
        b.Ok = true;
        b.State = state;
        b.Percent = percent;
        return b;
    }
};

// The laptop's battery charging, then unplugged: state, charge, time,
// energy and power follow at the interval.
TEST_F(BatteryDialog, TheLaptopsBatteryLive) {
    // A copy, not the fixture itself, because the test rewrites and removes its files.
    FixtureMachineCopy machine("laptop");
    ASSERT_TRUE(machine.IsValid());
    fake->Machine = std::make_shared<LinuxPlatform>(machine.Path());
    // A 100 ms interval makes the dialog reread the battery often, so the WaitFor calls below see
    // each change soon.
    Write(kFile, "[Main]\nInterval=100\n");
    QPointer<fBattery> f = Open<fBattery>();
    EXPECT_EQ(Lines(f->lstBattery), QStringList{"BAT0"});
    EXPECT_EQ(f->chkMeter->text(), QStringLiteral("BAT0  ﾊﾞｯﾃﾘｰ残量表示"));
    EXPECT_TRUE(f->chkMeter->isChecked());
    EXPECT_EQ(f->txtChar->text(), "BAT0");
    EXPECT_EQ(f->picGraphColor->Colour(), 40960);
    EXPECT_EQ(f->cmbAlert->currentText(), QStringLiteral("出さない"));
    EXPECT_EQ(f->cmbTimer->currentText(), QStringLiteral("100 ﾐﾘ秒"));
    EXPECT_EQ(f->lblModel->text(), "SMP 5B10W13975");
    EXPECT_EQ(f->lblState->text(), QStringLiteral("充電中"));
    EXPECT_EQ(f->lblCharge->text(), "57%");
    // The caption beside lblTime follows the state: time to full while charging, time left while
    // discharging.
    EXPECT_EQ(f->lblInfo[5]->text(), QStringLiteral("満充電まで"));
    EXPECT_EQ(f->lblTime->text(), QStringLiteral("1時間01分"));
    EXPECT_EQ(f->lblEnergy->text(), "30.16 / 52.11 Wh");
    EXPECT_EQ(f->lblRate->text(), "21.50 W");

    QFile discharging(FixtureMachinePath("../batteries/BAT0-discharging.uevent"));
    ASSERT_TRUE(discharging.open(QIODevice::ReadOnly));
    // The discharging uevent takes the charging one's place; the dialog sees it only at its next
    // reading, hence WaitFor rather than an immediate check.
    machine.Write(kBat0 + "/uevent", discharging.readAll());
    ASSERT_TRUE(WaitFor([&] { return f->lblState->text() == QStringLiteral("放電中"); }));
    EXPECT_EQ(f->lblCharge->text(), "56%");
    EXPECT_EQ(f->lblInfo[5]->text(), QStringLiteral("残り時間"));
    EXPECT_EQ(f->lblTime->text(), QStringLiteral("3時間00分"));
    EXPECT_EQ(f->lblRate->text(), "9.84 W");

    // With the class entry gone the battery cannot be read: the state shows the failure text and
    // charge and time go blank.
    machine.Remove("sys/class/power_supply/BAT0");
    ASSERT_TRUE(WaitFor([&] { return f->lblState->text() == QStringLiteral("取得できませんでした"); }));
    EXPECT_TRUE(f->lblCharge->text().isEmpty());
    EXPECT_TRUE(f->lblTime->text().isEmpty());
    f->cmdCancel->click();
}

TEST_F(BatteryDialog, EditsToEachBatteryAreStored) {
    fake->Batteries = {Battery("BAT0", BatteryState::Discharging, 50), Battery("BAT1", BatteryState::Full, 100)};
    Write(kFile, "[BAT1]\nTitle=Bay\nAlert=10\n[Main]\nInterval=2000\n");
    QPointer<fBattery> f = Open<fBattery>();
    EXPECT_EQ(Lines(f->lstBattery), (QStringList{"BAT1", "BAT0"}));
    EXPECT_EQ(f->txtChar->text(), "Bay");
    EXPECT_EQ(f->cmbAlert->currentText(), QStringLiteral("10%以下"));
    // Queued answer for the colour chooser that the picForeColor click below opens; BAT0 is
    // current by then, so the colour is stored in BAT0's section.
    ui.ColourAnswers = {std::optional<uint32_t>(0x00010203u)};
    // Moves the alert from "10%以下" to the next item, "15%以下", which OK stores as Alert=15.
    QTest::keyClick(f->cmbAlert, Qt::Key_Down);
    ClickBox(f->chkMeter);
    // Switching lines keeps BAT1's unchecked box and changed alert; clicking back to BAT1 below
    // shows both still set.
    ClickLine(f, 1);
    EXPECT_EQ(f->chkMeter->text(), QStringLiteral("BAT0  ﾊﾞｯﾃﾘｰ残量表示"));
    f->txtChar->setText("Main");
    QTest::mouseClick(f->picForeColor, Qt::LeftButton);
    ClickLine(f, 0);
    EXPECT_FALSE(f->chkMeter->isChecked());
    EXPECT_EQ(f->cmbAlert->currentText(), QStringLiteral("15%以下"));

    // OK stores the edits of both batteries; the interval, left alone, stays 2000.
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(TakeDone());
    EXPECT_EQ(Key("BAT1", "Enabled"), "False");
    EXPECT_EQ(Key("BAT1", "Alert"), "15");
    EXPECT_EQ(Key("BAT0", "Title"), "Main");
    EXPECT_EQ(Key("BAT0", "ForeColor"), QString::number(0x00010203));
    EXPECT_EQ(Key("Main", "Interval"), "2000");
}

// A battery that comes while the dialog is open is listed by "再検索", the
// edits made before kept.
TEST_F(BatteryDialog, SearchAgainListsABatteryThatCame) {
    fake->Batteries = {Battery("BAT0", BatteryState::Discharging, 50)};
    QPointer<fBattery> f = Open<fBattery>();
    // An edit to BAT0 made before the search, which the search must not undo.
    f->txtChar->setText("Int");
    fake->Batteries.push_back(Battery("BAT1", BatteryState::Charging, 20));
    // Lists the battery that came after BAT0 without reloading BAT0's edited title.
    QTest::mouseClick(f->cmdSearch, Qt::LeftButton);
    EXPECT_EQ(Lines(f->lstBattery), (QStringList{"BAT0", "BAT1"}));
    EXPECT_EQ(f->txtChar->text(), "Int");
    ClickLine(f, 1);
    EXPECT_EQ(f->lblCharge->text(), "20%");
    EXPECT_TRUE(f->chkMeter->isChecked());
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_EQ(Key("BAT0", "Title"), "Int");
    EXPECT_EQ(Key("BAT1", "Enabled"), "True");
}

TEST_F(BatteryDialog, NoBatteryOpensEmptyAndFindsOneThatComes) {
    QPointer<fBattery> f = Open<fBattery>();
    EXPECT_EQ(f->lstBattery->count(), 0);
    EXPECT_EQ(f->CurrentBattery(), -1);
    EXPECT_TRUE(f->chkMeter->text().isEmpty());
    EXPECT_FALSE(f->chkMeter->isEnabled());
    EXPECT_FALSE(f->picGraphColor->isEnabled());
    fake->Batteries = {Battery("BAT0", BatteryState::Discharging, 50)};
    QTest::mouseClick(f->cmdSearch, Qt::LeftButton);
    EXPECT_EQ(f->CurrentBattery(), 0);
    EXPECT_TRUE(f->chkMeter->isEnabled());
    EXPECT_EQ(f->lblCharge->text(), "50%");
    QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(TakeDone());
    EXPECT_EQ(Key("BAT0", "Enabled"), "True");
}

}  // namespace
