#include "kova/meters/cSensor.h"

#include <QFile>
#include <functional>

#include "common/mIniFile.h"
#include "tests/kova/meters/DeviceMeterTest.h"
#include "tests/support/LoggingPlatform.h"
#include "tests/support/StderrCapture.h"

namespace {

const QString kPackage = QStringLiteral("coretemp@coretemp.0/Package id 0");
const QString kNvme = QStringLiteral("nvme@nvme0/Composite");
const QString kAcpi = QStringLiteral("acpitz@thermal_zone0/temp1");
const QString kNvmeChip = QStringLiteral("sys/devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/hwmon1");

TemperatureSensor Sensor(const char* id, const char* chip, const char* label, int32_t milli,
                         std::optional<int32_t> critical = std::nullopt, std::optional<int32_t> max = std::nullopt) {
    TemperatureSensor s;
    s.Id = QString::fromUtf8(id);
    s.Chip = QString::fromUtf8(chip);
    s.Label = QString::fromUtf8(label);
    s.Name = s.Chip + QLatin1Char(' ') + s.Label;
    s.Ok = true;
    s.MilliCelsius = milli;
    s.CriticalMilliCelsius = critical;
    s.MaxMilliCelsius = max;
    return s;
}

QStringList ShownIds(const cSensor& meter) {
    QStringList ids;
    for (int32_t i = 0; i < meter.Num(); ++i)
        if (meter.Enabled(i)) ids << meter.SensorId(i);
    return ids;
}

int32_t GaugeOf(const cSensor& meter, const QString& id) {
    for (int32_t i = 0; i < meter.Num(); ++i)
        if (meter.SensorId(i) == id) return i;
    return -1;
}

using SensorTest = DeviceMeterTest;

// A folder without Sensor.ini shows one sensor: the processor package, or
// else the hottest sensor that reads like one; the others are offered.
TEST_F(SensorTest, ANewFolderShowsThePackageOrElseTheHottest) {
    const auto machine = [this](const char* name) {
        return [this, name] { PlayMachine(FixtureMachinePath(QString::fromLatin1(name))); };
    };
    const struct {
        const char* name;
        std::function<void()> play;
        int32_t sensors;
        QStringList shown;
        const char* title;
    } cases[] = {
        {"the fake's laptop", [this] { fake->PlayLinuxDevices(); }, 3, {kPackage}, "CPU"},
        {"laptop", machine("laptop"), 11, {kPackage}, "CPU"},
        {"server: the first socket", machine("server"), 11, {kPackage}, "CPU"},
        {"thermal zones only", machine("nohwmon"), 2, {"cpu-thermal@thermal_zone0/temp"}, "CPU"},
        // An unconnected input reads 127 °C: hotter than anything, and no reading.
        {"the hottest that reads like a sensor",
         [this] {
             fake->TemperatureSensors = {Sensor("nct6779@nct6775.656/temp7", "nct6779", "temp7", 127000),
                                         Sensor("nvme@nvme0/Composite", "nvme", "Composite", 44000),
                                         Sensor("acpitz@thermal_zone0/temp1", "acpitz", "temp1", 48000)};
             fake->TemperatureSensors[0].Preferred = true;
         },
         3,
         {kAcpi},
         "ACPI"},
        {"no sensors", [] {}, 0, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        static_cast<FakePlatform&>(*fake) = FakePlatform{};
        QFile::remove(folder.File("Sensor.ini"));  // the case before wrote its choice
        c.play();
        cSensor meter;
        EXPECT_EQ(meter.Num(), c.sensors);
        EXPECT_EQ(ShownIds(meter), c.shown);
        if (c.title) EXPECT_EQ(meter.Title(GaugeOf(meter, c.shown.front())), QString::fromUtf8(c.title));
    }
}

// The pie is the temperature as a share of the critical temperature, else of
// the maximum, else of 100 °C; the middle says the whole degrees.
TEST_F(SensorTest, ThePieIsAShareOfCriticalElseMaxElseAHundred) {
    const struct {
        const char* name;
        TemperatureSensor sensor;
        int32_t used;
        const char* text;
    } cases[] = {
        {"critical", Sensor("a/1", "a", "1", 52000, 100000, 80000), 52, "52°C"},
        {"max alone", Sensor("a/1", "a", "1", 60000, std::nullopt, 80000), 75, "60°C"},
        {"neither", Sensor("a/1", "a", "1", 41000), 41, "41°C"},
        {"NVMe's thresholds", Sensor("a/1", "a", "1", 38850, 84850, 81850), 46, "39°C"},
        {"halves to even", Sensor("a/1", "a", "1", 12500, 50000), 25, "12°C"},
        {"past critical", Sensor("a/1", "a", "1", 105000, 100000), 100, "105°C"},
        {"below freezing", Sensor("a/1", "a", "1", -5000), 0, "-5°C"},
        {"an unconnected input", Sensor("a/1", "a", "1", -128000), 0, "-128°"},
        {"nonsense", Sensor("a/1", "a", "1", 65261850), 100, "65262°"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake->TemperatureSensors = {c.sensor};
        fake->TemperatureSensors[0].Preferred = true;
        cSensor meter;
        ASSERT_EQ(meter.Num(), 1);
        meter.SetEnabled(0, true);
        Show(meter);
        meter.Tick();
        EXPECT_EQ(Drawn(meter, 0).Used, c.used);
        EXPECT_EQ(Drawn(meter, 0).Text, QString::fromUtf8(c.text));
        EXPECT_EQ(meter.Used(0), c.used);
    }
}

// The exact figures: what the sensor is, its temperature and thresholds.
TEST_F(SensorTest, TheTooltipOnTheLaptop) {
    PlayMachine(FixtureMachinePath("laptop"));
    Write("Sensor.ini", "[" + kPackage + "]\n[" + kNvme + "]\n[acpitz@thermal_zone0/temp1]\n");
    cSensor meter;
    Show(meter);
    meter.Tick();
    EXPECT_EQ(meter.Tip(GaugeOf(meter, kPackage)),
              "coretemp Package id 0\n温度：52.0°C\n臨界温度：100.0°C\n上限温度：100.0°C");
    EXPECT_EQ(meter.Tip(GaugeOf(meter, kNvme)), "nvme Composite\n温度：38.85°C\n臨界温度：84.85°C\n上限温度：81.85°C");
    EXPECT_EQ(meter.Tip(GaugeOf(meter, kAcpi)), "acpitz temp1\n温度：48.0°C\n臨界温度：103.0°C");
    EXPECT_EQ(meter.Tip(GaugeOf(meter, "iwlwifi_1@thermal_zone2/temp1")), QString()) << "not shown, never read";
}

// The file names the sensors shown, in their order on the bar; the others
// are not written to it. A sensor it names that this machine lacks is left
// alone in the file and said once on standard error.
TEST_F(SensorTest, TheFileNamesTheSensorsShownInTheirOrder) {
    fake->PlayLinuxDevices();
    Write("Sensor.ini",
          "[NVME@nvme0/Composite]\nTitle=SSD\n[gone@hwmon9/temp1]\nTitle=Old\n[acpitz@thermal_zone0/temp1]\n"
          "Enabled=False\n[Main]\nInterval=2000\n");
    StderrCapture err;
    {
        cSensor meter;
        EXPECT_EQ(err.Lines(), "KOVA: temperature sensor gone@hwmon9/temp1: not there\n");
        ASSERT_EQ(meter.Num(), 3);
        EXPECT_EQ(meter.SensorId(0), kNvme);
        EXPECT_EQ(meter.SensorId(1), kAcpi);
        EXPECT_EQ(meter.SensorId(2), kPackage);
        EXPECT_EQ(ShownIds(meter), QStringList{kNvme}) << "the file chose: no default pick";
        EXPECT_EQ(meter.Title(0), "SSD");
        EXPECT_EQ(meter.Title(1), "ACPI");
        EXPECT_EQ(meter.Interval(), 2000);
    }
    QStringList sections;
    ReadIniSectionNames(sections, folder.File("Sensor.ini"));
    EXPECT_EQ(sections, (QStringList{"NVME@nvme0/Composite", "gone@hwmon9/temp1", kAcpi, "Main"}));
    EXPECT_EQ(ReadIniString("gone@hwmon9/temp1", "Title", "", folder.File("Sensor.ini")), "Old");
    EXPECT_EQ(ReadIniString(kAcpi, "Enabled", "", folder.File("Sensor.ini")), "False");

    // A sensor chosen later gets its section at the end.
    {
        cSensor meter;
        meter.SetEnabled(GaugeOf(meter, kPackage), true);
    }
    sections.clear();
    ReadIniSectionNames(sections, folder.File("Sensor.ini"));
    EXPECT_EQ(sections.last(), kPackage);
    EXPECT_EQ(ReadIniString(kPackage, "Title", "", folder.File("Sensor.ini")), "CPU");
}

// A folder copied from another machine names none of this one's sensors: the
// default pick is shown as in a new folder.
TEST_F(SensorTest, AFileOfAnotherMachineGetsTheDefaultPick) {
    fake->PlayLinuxDevices();
    Write("Sensor.ini", "[k10temp@0000:00:18.3/Tdie]\n");
    StderrCapture err;
    cSensor meter;
    EXPECT_EQ(ShownIds(meter), QStringList{kPackage});
    EXPECT_EQ(err.Lines(), "KOVA: temperature sensor k10temp@0000:00:18.3/Tdie: not there\n");
}

// At or above the level in °C the gauge is drawn in its warning colour and
// its tooltip says so; below it, in its graph colour again.
TEST_F(SensorTest, WarnsAtOrAboveTheLevel) {
    fake->PlayLinuxDevices();
    Write("Sensor.ini", "[" + kPackage + "]\nAlert=80\nGraphColor=100\nAlertColor=200\n");
    cSensor meter;
    Show(meter);
    const int32_t i = GaugeOf(meter, kPackage);
    const struct {
        int32_t milli;
        bool warned;
    } steps[] = {{79999, false}, {80000, true}, {95500, true}, {52000, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.milli);
        fake->TemperatureSensors[1].MilliCelsius = s.milli;
        meter.Tick();
        EXPECT_EQ(meter.Warned(i), s.warned);
        EXPECT_EQ(Drawn(meter, i).GraphColor, s.warned ? 200 : 100);
        EXPECT_EQ(meter.Tip(i).endsWith("\n警告：80°C以上"), s.warned);
    }
    // No level, no warning however hot.
    meter.SetAlert(i, 0);
    fake->TemperatureSensors[1].MilliCelsius = 99000;
    meter.Tick();
    EXPECT_FALSE(meter.Warned(i));
}

// Each shown gauge reads its own sensor once a tick; sensors not shown are
// not read at all.
TEST_F(SensorTest, ATickReadsEachShownSensorOnce) {
    fake->PlayLinuxDevices();
    Write("Sensor.ini", "[" + kPackage + "]\n[" + kNvme + "]\n");
    ScopedLoggingPlatform log(*fake);
    cSensor meter;
    Show(meter);
    log->Reads.clear();
    meter.Tick();
    EXPECT_EQ(log->Reads, (QStringList{"sensor " + kPackage, "sensor " + kNvme}));
}

// A sensor that goes while the bar runs shows grey with "—" and says so once;
// back, it shows its figure again, and a second loss is said again.
TEST_F(SensorTest, ASensorThatGoesShowsADashAndComesBack) {
    FixtureMachineCopy machine("laptop");
    ASSERT_TRUE(machine.IsValid());
    PlayMachine(machine.Path());
    Write("Sensor.ini", "[" + kNvme + "]\nGraphColor=100\n");
    cSensor meter;
    Show(meter);
    const int32_t i = GaugeOf(meter, kNvme);
    meter.Tick();
    EXPECT_EQ(Drawn(meter, i).Text, "39°C");

    StderrCapture err;
    const QByteArray input = machine.Read(kNvmeChip + "/temp1_input");
    machine.Remove("sys/class/hwmon/hwmon1");
    machine.Write(kNvmeChip + "/temp1_input", "");
    for (int tick = 0; tick < 3; ++tick) meter.Tick();
    EXPECT_EQ(Drawn(meter, i).GraphColor, kNoFigureColor);
    EXPECT_EQ(Drawn(meter, i).Text, NoFigureText());
    EXPECT_EQ(meter.Tip(i), "nvme Composite\n取得できませんでした");

    machine.Write(kNvmeChip + "/temp1_input", input);
    machine.Link("../../devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/hwmon1", "sys/class/hwmon/hwmon7");
    meter.Tick();
    EXPECT_EQ(Drawn(meter, i).GraphColor, 100);
    EXPECT_EQ(Drawn(meter, i).Text, "39°C");

    machine.Remove("sys/class/hwmon/hwmon7");
    machine.Write(kNvmeChip + "/temp1_input", "");
    meter.Tick();
    meter.Tick();
    EXPECT_EQ(err.Lines(),
              "KOVA: temperature sensor nvme@nvme0/Composite: no reading\n"
              "KOVA: temperature sensor nvme@nvme0/Composite: no reading\n");
}

// Sensors that come while the meter lives are offered when it looks again,
// not shown, and the gauges it had keep their place and settings.
TEST_F(SensorTest, LookingAgainOffersTheSensorsThatCame) {
    fake->TemperatureSensors = {Sensor("acpitz@thermal_zone0/temp1", "acpitz", "temp1", 48000)};
    fake->TemperatureSensors[0].Preferred = true;
    Write("Sensor.ini", "[amdgpu@0000:03:00.0/edge]\nTitle=dGPU\nEnabled=True\n");
    cSensor meter;
    ASSERT_EQ(meter.Num(), 1);
    meter.SetTitle(0, "Board");
    fake->TemperatureSensors.push_back(Sensor("amdgpu@0000:03:00.0/edge", "amdgpu", "edge", 61000));
    fake->TemperatureSensors.push_back(Sensor("nvme@nvme0/Composite", "nvme", "Composite", 40000));
    meter.FindSensors();
    ASSERT_EQ(meter.Num(), 3);
    EXPECT_EQ(meter.SensorId(0), kAcpi);
    EXPECT_TRUE(meter.Enabled(0));
    EXPECT_EQ(meter.Title(0), "Board");
    // The card's section from an earlier time holds its settings.
    EXPECT_EQ(meter.Title(1), "dGPU");
    EXPECT_TRUE(meter.Enabled(1));
    EXPECT_EQ(meter.Title(2), "NVMe");
    EXPECT_FALSE(meter.Enabled(2));
}

TEST(SensorFigures, ShortTitlesAndExactDegrees) {
    const struct {
        const char* chip;
        const char* label;
        const char* title;
    } titles[] = {
        {"coretemp", "Package id 0", "CPU"}, {"coretemp", "Package id 1", "CPU1"}, {"coretemp", "Core 12", "Core12"},
        {"k10temp", "Tctl", "CPU"},          {"k10temp", "Tccd2", "CCD2"},         {"nvme", "Sensor 1", "NVMe"},
        {"amdgpu", "junction", "GPU"},       {"iwlwifi_1", "temp1", "WiFi"},       {"nct6779", "temp7", "nct677"},
    };
    for (const auto& t : titles)
        EXPECT_EQ(cSensor::ShortTitle(Sensor("x/y", t.chip, t.label, 0)), QString::fromUtf8(t.title)) << t.chip;
    EXPECT_EQ(cSensor::Degrees(45277), "45.277°C");
    EXPECT_EQ(cSensor::Degrees(-62000), "-62.0°C");
    EXPECT_EQ(cSensor::Degrees(500), "0.5°C");
    for (const int32_t milli : {-40000, 0, 126999})
        EXPECT_TRUE(cSensor::Plausible(Sensor("x/y", "x", "y", milli))) << milli;
    for (const int32_t milli : {-40001, -62000, 127000, 65261850})
        EXPECT_FALSE(cSensor::Plausible(Sensor("x/y", "x", "y", milli))) << milli;
}

}  // namespace
