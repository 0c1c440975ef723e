/*
 * Tests the temperature sensor dialog. It lists every sensor the machine reports, with its
 * reading, and shows the selected sensor's settings page beside the list. It stores the chosen
 * sensors in Sensor.ini, in sections named by sensor id. Machines come either from fixture folders
 * read by LinuxPlatform or from the device list `fake` plays. The tests check the listing, that
 * list checks and the page's box stay in step, what OK and Cancel store, live readings and
 * rescans, a machine with no sensors, and the alert level list.
 */
#include "kova/dialogs/fSensor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "kova/meters/cSensor.h"
#include "platform/linux/LinuxPlatform.h"
#include "tests/kova/dialogs/DialogTestSupport.h"
#include "tests/support/FixtureMachine.h"

namespace {

// Sensor.ini's section names have the form chip@device/label, as the two ids below show.
const QString kFile = QStringLiteral("Sensor.ini");
const QString kPackage = QStringLiteral("coretemp@coretemp.0/Package id 0");
const QString kNvme = QStringLiteral("nvme@nvme0/Composite");

class SensorDialog : public DialogTest {
protected:
    QString Key(const QString& section, const QString& key) const { return IniText(kFile, section, key); }
    static QStringList Lines(const QListWidget* list) {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
        return lines;
    }
    // Returns only the checked lines' texts. These are the sensors chosen for the bar.
    static QStringList Checked(const QListWidget* list) {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked) lines << list->item(i)->text();
        return lines;
    }
    // Clicks the middle of the row, as a user would, so the list's own selection handling picks
    // the sensor whose page is shown.
    static void ClickLine(fSensor* f, int row) {
        QListWidget* list = f->lstSensor;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
};

// Every sensor of the machine with its reading, the one shown on the bar
// checked and on show; what it is and its thresholds beside.
TEST_F(SensorDialog, ListsEverySensorWithItsReading) {
    fake->Machine = std::make_shared<LinuxPlatform>(FixtureMachinePath("laptop"));
    QPointer<fSensor> f = Open<fSensor>();
    EXPECT_EQ(Lines(f->lstSensor), (QStringList{
                                       "acpitz temp1  48°C",
                                       "coretemp Package id 0  52°C",
                                       "coretemp Core 0  49°C",
                                       "coretemp Core 1  51°C",
                                       "coretemp Core 2  50°C",
                                       "coretemp Core 3  56°C",
                                       "iwlwifi_1 temp1  41°C",
                                       "nvme Composite  39°C",
                                       "nvme Sensor 1  39°C",
                                       "nvme Sensor 2  45°C",
                                       "x86_pkg_temp  53°C",
                                   }));
    // Only the package sensor is chosen on the laptop, and it is also the current row.
    EXPECT_EQ(Checked(f->lstSensor), QStringList{"coretemp Package id 0  52°C"});
    EXPECT_EQ(f->lstSensor->currentRow(), 1);
    EXPECT_TRUE(f->chkMeter->isChecked());
    EXPECT_EQ(f->txtChar->text(), "CPU");
    EXPECT_EQ(f->picGraphColor->Colour(), 33023);
    EXPECT_EQ(f->picAlertColor->Colour(), 255);
    EXPECT_EQ(f->cmbAlert->currentText(), QStringLiteral("出さない"));
    EXPECT_EQ(f->lblChip->text(), QStringLiteral("coretemp（coretemp.0）"));
    EXPECT_EQ(f->lblLabel->text(), "Package id 0");
    EXPECT_EQ(f->lblCritical->text(), QStringLiteral("100.0°C"));
    EXPECT_EQ(f->lblMax->text(), QStringLiteral("100.0°C"));
    EXPECT_TRUE(f->lblTemperature->text().isEmpty()) << "until the first reading";
    // Row 10 switches the page: the box follows that sensor's unchecked line, and its critical
    // label stays empty.
    ClickLine(f, 10);
    EXPECT_FALSE(f->chkMeter->isChecked());
    EXPECT_EQ(f->lblChip->text(), QStringLiteral("x86_pkg_temp（thermal_zone1）"));
    EXPECT_TRUE(f->lblCritical->text().isEmpty());
    f->cmdCancel->click();
}

// A reading no sensor in a computer gives is marked; a sensor without a
// reading shows a dash.
TEST_F(SensorDialog, MarksReadingsThatCannotBeTrue) {
    fake->Machine = std::make_shared<LinuxPlatform>(FixtureMachinePath("server"));
    QPointer<fSensor> f = Open<fSensor>();
    EXPECT_TRUE(Lines(f->lstSensor).contains(QStringLiteral("nct6779 temp7  -62°C（異常値）")));
    EXPECT_TRUE(Lines(f->lstSensor).contains(QStringLiteral("nct6779 temp1  34°C")));
    // A sensor with no reading set lists as its name, two spaces and a dash.
    TemperatureSensor gone;
    gone.Id = "x/y";
    gone.Name = "x y";
    EXPECT_EQ(fSensor::ListLine(gone), QStringLiteral("x y  —"));
    f->cmdCancel->click();
}

// Checking a line or the page's box shows the sensor; both stay in step.
// OK stores the chosen sensors in their sections and no other.
TEST_F(SensorDialog, ChoosingSensorsAndStoringThem) {
    fake->PlayLinuxDevices();
    // The file names the package sensor with title Pkg and an interval of 2000, so that sensor is
    // listed first and selected.
    Write(kFile, "[" + kPackage + "]\nTitle=Pkg\n[Main]\nInterval=2000\n");
    QPointer<fSensor> f = Open<fSensor>();
    ASSERT_EQ(f->lstSensor->count(), 3);
    EXPECT_EQ(f->lstSensor->currentRow(), 0) << "the sensors the file names come first";
    EXPECT_EQ(f->txtChar->text(), "Pkg");
    EXPECT_EQ(f->cmbTimer->currentText(), QStringLiteral("2　秒"));

    // Queues the colour the chooser returns when the alert colour box is clicked below.
    ui.ColourAnswers = {std::optional<uint32_t>(0x00010203u)};
    ClickLine(f, 2);  // nvme
    ASSERT_EQ(f->CurrentSensor(), 2);
    ClickBox(f->chkMeter);
    EXPECT_EQ(f->lstSensor->item(2)->checkState(), Qt::Checked);
    f->txtChar->setText("SSD");
    QTest::mouseClick(f->picAlertColor, Qt::LeftButton);
    // Starting from the first entry (value 0), three Down presses reach the fourth level, 70
    // degrees, which OK stores as Alert.
    for (int down = 0; down < 3; ++down) QTest::keyClick(f->cmbAlert, Qt::Key_Down);
    // The package's line unchecked from the list: its page follows.
    f->lstSensor->item(0)->setCheckState(Qt::Unchecked);
    ClickLine(f, 0);
    EXPECT_FALSE(f->chkMeter->isChecked());

    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(TakeDone());
    EXPECT_EQ(Key(kPackage, "Enabled"), "False");
    EXPECT_EQ(Key(kNvme, "Enabled"), "True");
    EXPECT_EQ(Key(kNvme, "Title"), "SSD");
    EXPECT_EQ(Key(kNvme, "Alert"), "70");
    EXPECT_EQ(Key(kNvme, "AlertColor"), QString::number(0x00010203));
    // The acpitz sensor was never chosen, so OK writes no section for it.
    EXPECT_EQ(Key("acpitz@thermal_zone0/temp1", "Enabled"), "<none>") << "never chosen, never written";
    EXPECT_EQ(Key("Main", "Interval"), "2000");
}

TEST_F(SensorDialog, CancelStoresNothingEdited) {
    fake->PlayLinuxDevices();
    QPointer<fSensor> f = Open<fSensor>();
    f->txtChar->setText("edited");
    ClickBox(f->chkMeter);
    f->cmbTimer->setCurrentIndex(0);
    QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(TakeDone());
    // No Sensor.ini was written before this test, so these keys hold the values the dialog read at
    // open, not the edits made above.
    EXPECT_EQ(Key(kPackage, "Title"), "CPU");
    EXPECT_EQ(Key(kPackage, "Enabled"), "True");
    EXPECT_EQ(Key("Main", "Interval"), "1000");
}

// The readings follow the sensors live; a sensor that came is offered by
// "再検索" without losing the edits made.
TEST_F(SensorDialog, LiveReadingsAndSensorsThatCame) {
    fake->PlayLinuxDevices();
    // A 100 ms interval lets the live readings change within WaitFor's wait.
    Write(kFile, "[Main]\nInterval=100\n");
    QPointer<fSensor> f = Open<fSensor>();
    ASSERT_TRUE(WaitFor([&] { return !f->lblTemperature->text().isEmpty(); }));
    EXPECT_EQ(f->lblTemperature->text(), QStringLiteral("52.0°C"));
    // 71500 millidegrees shows as 71.5°C on the page, while the list line rounds it to 72°C.
    fake->TemperatureSensors[1].MilliCelsius = 71500;
    ASSERT_TRUE(WaitFor([&] { return f->lblTemperature->text() == QStringLiteral("71.5°C"); }));
    EXPECT_EQ(f->lstSensor->item(1)->text(), QStringLiteral("coretemp Package id 0  72°C"));

    f->txtChar->setText("Hot");
    // The new sensor copies an existing one but gets its own id, chip and label, so the rescan
    // sees it as a new line.
    TemperatureSensor gpu = fake->TemperatureSensors[2];
    gpu.Id = "amdgpu@0000:03:00.0/edge";
    gpu.Chip = "amdgpu";
    gpu.Label = "edge";
    gpu.Name = "amdgpu edge";
    fake->TemperatureSensors.push_back(gpu);
    // The rescan adds the new sensor unchecked at the end and keeps the unsaved title "Hot".
    QTest::mouseClick(f->cmdSearch, Qt::LeftButton);
    ASSERT_EQ(f->lstSensor->count(), 4);
    EXPECT_EQ(f->lstSensor->item(3)->checkState(), Qt::Unchecked);
    EXPECT_EQ(f->txtChar->text(), "Hot");
    ClickLine(f, 3);
    EXPECT_EQ(f->txtChar->text(), "GPU");

    // The sensor shown goes away: no figure, said as such.
    fake->TemperatureSensors[1].Ok = false;
    ClickLine(f, 1);
    ASSERT_TRUE(WaitFor([&] { return f->lblTemperature->text() == QStringLiteral("取得できませんでした"); }));
    EXPECT_EQ(f->lstSensor->item(1)->text(), QStringLiteral("coretemp Package id 0  —"));
    f->cmdCancel->click();
}

// With no sensors, nothing is current and the page's controls are disabled. OK still closes the
// dialog and stores the Main interval.
TEST_F(SensorDialog, NoSensorOpensEmptyAndClosesNormally) {
    QPointer<fSensor> f = Open<fSensor>();
    EXPECT_EQ(f->lstSensor->count(), 0);
    EXPECT_EQ(f->CurrentSensor(), -1);
    EXPECT_FALSE(f->chkMeter->isEnabled());
    EXPECT_FALSE(f->picForeColor->isEnabled());
    EXPECT_FALSE(f->cmbAlert->isEnabled());
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(TakeDone());
    EXPECT_EQ(Key("Main", "Interval"), "1000");
}

// Each entry's data is its level in degrees. Entry 0 means no alert, and the rest rise from 50 to
// 100.
TEST(TemperatureAlertList, LevelsInDegrees) {
    QComboBox list;
    MeterDialogs::FillTemperatureAlertList(&list);
    QList<int> values;
    for (int i = 0; i < list.count(); ++i) values << list.itemData(i).toInt();
    EXPECT_EQ(values, (QList<int>{0, 50, 60, 70, 75, 80, 85, 90, 95, 100}));
    EXPECT_EQ(list.itemText(0), QStringLiteral("出さない"));
    EXPECT_EQ(list.itemText(5), QStringLiteral("80°C以上"));
}

}  // namespace
