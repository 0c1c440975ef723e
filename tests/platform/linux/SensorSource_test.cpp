/*
 * Tests temperature-sensor discovery in two layers: the pure helpers TempInputIndex,
 * PlausibleThreshold and MarkPreferredSensor, then SensorSource built on fixture machine trees
 * that mimic a system's sys folders. SensorSource Ids take the form chip@device/label, and Name
 * joins the chip, the device when needed, and the label. Read(id) looks the sensor up again on
 * each call. FixtureMachineCopy gives a writable copy of a fixture tree, so tests can add chips,
 * change readings or remove links between reads.
 */
#include "platform/linux/SensorSource.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include "tests/platform/QtPrinters.h"
#include "tests/support/FixtureMachine.h"

namespace {

// Only "temp<N>_input" with N of 1 or more gives N. A missing or non-digit index, index 0, a sign,
// another file kind or any trailing text all give 0.
TEST(Sensors, InputFileNames) {
    EXPECT_EQ(TempInputIndex("temp1_input"), 1);
    EXPECT_EQ(TempInputIndex("temp12_input"), 12);
    for (const char* name : {"temp_input", "temp1_label", "temp1_crit", "in0_input", "tempx_input", "temp0_input",
                             "temp1_input.bak", "temp-1_input"})
        EXPECT_EQ(TempInputIndex(name), 0) << name;
}

TEST(Sensors, ThresholdsASensorCouldReach) {
    // The cases pin the bounds: 200000 (200 °C) is kept and 200001 is dropped. 0, negative values,
    // the NVMe fill values and a missing value all give nullopt.
    EXPECT_EQ(PlausibleThreshold(100000), 100000);
    EXPECT_EQ(PlausibleThreshold(200000), 200000);
    // NVMe drives fill a missing threshold with 65261.85 °C or -273.15 °C;
    // some boards with 0.
    for (const std::optional<int64_t> v :
         {std::optional<int64_t>(65261850), std::optional<int64_t>(-273150), std::optional<int64_t>(0),
          std::optional<int64_t>(200001), std::optional<int64_t>()})
        EXPECT_EQ(PlausibleThreshold(v), std::nullopt);
}

// Builds a sensor whose Id is simply "chip/label" and whose Name is left empty.
// MarkPreferredSensor is checked only through these Ids.
TemperatureSensor Sensor(const char* chip, const char* label, int32_t milli, bool ok = true) {
    TemperatureSensor s;
    s.Chip = chip;
    s.Label = label;
    s.Id = s.Chip + "/" + s.Label;
    s.MilliCelsius = milli;
    s.Ok = ok;
    return s;
}

// The cases set the order of preference. A coretemp package beats hotter cores and acpitz, and the
// first of two packages wins. For k10temp, Tdie beats a hotter Tctl and Tccd1, and Tctl alone
// still wins. A cpu-thermal zone wins over gpu-thermal. A package wins even while unreadable.
// Otherwise the hottest readable sensor wins, and with nothing readable none is marked.
TEST(Sensors, ThePreferredChoice) {
    struct Case {
        const char* name;
        std::vector<TemperatureSensor> sensors;
        const char* preferred;  // its Id; nullptr for none
    } cases[] = {
        {"Intel package",
         {Sensor("acpitz", "temp1", 90000), Sensor("coretemp", "Core 0", 60000),
          Sensor("coretemp", "Package id 0", 55000)},
         "coretemp/Package id 0"},
        {"first package of two sockets",
         {Sensor("coretemp", "Package id 0", 55000), Sensor("coretemp", "Package id 1", 70000)},
         "coretemp/Package id 0"},
        {"AMD's die before its control temperature",
         {Sensor("k10temp", "Tctl", 75000), Sensor("k10temp", "Tdie", 65000), Sensor("k10temp", "Tccd1", 80000)},
         "k10temp/Tdie"},
        {"AMD control temperature alone",
         {Sensor("nvme", "Composite", 40000), Sensor("k10temp", "Tctl", 50000)},
         "k10temp/Tctl"},
        {"a board's CPU zone",
         {Sensor("gpu-thermal", "temp", 50000), Sensor("cpu-thermal", "temp", 45000)},
         "cpu-thermal/temp"},
        {"the package even while it cannot be read",
         {Sensor("nvme", "Composite", 40000), Sensor("coretemp", "Package id 0", 0, false)},
         "coretemp/Package id 0"},
        {"else the hottest",
         {Sensor("acpitz", "temp1", 48000), Sensor("nvme", "Composite", 51000), Sensor("iwlwifi_1", "temp1", 41000)},
         "nvme/Composite"},
        {"the hottest of those that can be read",
         {Sensor("acpitz", "temp1", 48000), Sensor("nvme", "Composite", 99000, false)},
         "acpitz/temp1"},
        {"none readable", {Sensor("nvme", "Composite", 0, false)}, nullptr},
        {"none", {}, nullptr},
    };
    // MarkPreferredSensor sets flags in place. Collecting every marked Id means a second mark
    // would also fail the comparison.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkPreferredSensor(c.sensors);
        QStringList preferred;
        for (const TemperatureSensor& s : c.sensors)
            if (s.Preferred) preferred << s.Id;
        EXPECT_EQ(preferred, c.preferred ? QStringList{c.preferred} : QStringList());
    }
}

// Renders each sensor as "Id | Name | reading", with "-" when not Ok, then " crit N", then " max
// N", then " *" if preferred. For example: "nvme@nvme0/Composite | nvme Composite | 38850 crit
// 84850 max 81850".
QStringList Summary(const std::vector<TemperatureSensor>& sensors) {
    QStringList out;
    for (const TemperatureSensor& s : sensors) {
        QString line = s.Id + " | " + s.Name + " | " + (s.Ok ? QString::number(s.MilliCelsius) : QString("-"));
        if (s.CriticalMilliCelsius) line += QStringLiteral(" crit %1").arg(*s.CriticalMilliCelsius);
        if (s.MaxMilliCelsius) line += QStringLiteral(" max %1").arg(*s.MaxMilliCelsius);
        if (s.Preferred) line += " *";
        out << line;
    }
    return out;
}

// Hwmon chips keep their labels, while a zone with no hwmon chip gets the label "temp" and a Name
// of only its type, as x86_pkg_temp shows.
TEST(SensorSource, Laptop) {
    SensorSource source(FixtureMachinePath("laptop"));
    // acpitz and iwlwifi_1 show through hwmon and not again as zones; the
    // package zone has no hwmon chip and shows as a zone.
    EXPECT_EQ(Summary(source.Sensors()),
              QStringList({
                  "acpitz@thermal_zone0/temp1 | acpitz temp1 | 48000 crit 103000",
                  "coretemp@coretemp.0/Package id 0 | coretemp Package id 0 | 52000 crit 100000 max 100000 *",
                  "coretemp@coretemp.0/Core 0 | coretemp Core 0 | 49000 crit 100000 max 100000",
                  "coretemp@coretemp.0/Core 1 | coretemp Core 1 | 51000 crit 100000 max 100000",
                  "coretemp@coretemp.0/Core 2 | coretemp Core 2 | 50000 crit 100000 max 100000",
                  "coretemp@coretemp.0/Core 3 | coretemp Core 3 | 56000 crit 100000 max 100000",
                  "iwlwifi_1@thermal_zone2/temp1 | iwlwifi_1 temp1 | 41000",
                  "nvme@nvme0/Composite | nvme Composite | 38850 crit 84850 max 81850",
                  "nvme@nvme0/Sensor 1 | nvme Sensor 1 | 38850",
                  "nvme@nvme0/Sensor 2 | nvme Sensor 2 | 44850",
                  "x86_pkg_temp@thermal_zone1/temp | x86_pkg_temp | 53000",
              }));
    // Read fills the same fields as Sensors. An Id with no matching sensor comes back not Ok but
    // keeps the requested Id.
    const TemperatureSensor package = source.Read("coretemp@coretemp.0/Package id 0");
    EXPECT_TRUE(package.Ok);
    EXPECT_EQ(package.MilliCelsius, 52000);
    EXPECT_EQ(package.CriticalMilliCelsius, 100000);
    EXPECT_EQ(package.Name, "coretemp Package id 0");
    const TemperatureSensor none = source.Read("coretemp@coretemp.0/Package id 7");
    EXPECT_FALSE(none.Ok);
    EXPECT_EQ(none.Id, "coretemp@coretemp.0/Package id 7");
}

TEST(SensorSource, ServerChipsThatShareAName) {
    SensorSource source(FixtureMachinePath("server"));
    // The two coretemp chips share one chip name, so the device name (coretemp.0, coretemp.1)
    // joins Name to tell them apart. The single nct6779 gets no device in its Name. Its -62000
    // reading is reported as it is, with no range filter.
    const QStringList all = Summary(source.Sensors());
    // Two sockets, two NVMe drives: each keeps an Id of its own, and the
    // drives' names say which is which. A board chip labels nothing.
    EXPECT_EQ(all, QStringList({
                       "coretemp@coretemp.0/Package id 0 | coretemp coretemp.0 Package id 0 | 61000 crit 98000 max "
                       "88000 *",
                       "coretemp@coretemp.0/Core 0 | coretemp coretemp.0 Core 0 | 57000 crit 98000 max 88000",
                       "coretemp@coretemp.0/Core 1 | coretemp coretemp.0 Core 1 | 59000 crit 98000 max 88000",
                       "coretemp@coretemp.1/Package id 1 | coretemp coretemp.1 Package id 1 | 66000 crit 98000 max "
                       "88000",
                       "coretemp@coretemp.1/Core 0 | coretemp coretemp.1 Core 0 | 63000 crit 98000 max 88000",
                       "coretemp@coretemp.1/Core 1 | coretemp coretemp.1 Core 1 | 65000 crit 98000 max 88000",
                       "nct6779@nct6775.656/temp1 | nct6779 temp1 | 34000",
                       "nct6779@nct6775.656/temp2 | nct6779 temp2 | 36000",
                       "nct6779@nct6775.656/temp7 | nct6779 temp7 | -62000",
                       "nvme@nvme0/Composite | nvme nvme0 Composite | 35850 crit 84850 max 81850",
                       "nvme@nvme1/Composite | nvme nvme1 Composite | 37850 crit 84850 max 81850",
                   }));
    EXPECT_EQ(source.Read("nvme@nvme1/Composite").MilliCelsius, 37850);
    EXPECT_EQ(source.Read("coretemp@coretemp.1/Core 0").MilliCelsius, 63000);
}

TEST(SensorSource, ThermalZonesWhereThereIsNoHwmon) {
    SensorSource source(FixtureMachinePath("nohwmon"));
    EXPECT_EQ(Summary(source.Sensors()), QStringList({
                                             "cpu-thermal@thermal_zone0/temp | cpu-thermal | 45277 crit 90000 *",
                                             "gpu-thermal@thermal_zone1/temp | gpu-thermal | 44303 crit 90000",
                                         }));
    EXPECT_EQ(source.Read("cpu-thermal@thermal_zone0/temp").MilliCelsius, 45277);
}

TEST(SensorSource, NoSensorsAtAll) {
    // With no sys folder, discovery finds nothing, and Read reports not Ok instead of failing.
    SensorSource source(FixtureMachinePath("server") + "/proc");  // a tree without sys
    EXPECT_TRUE(source.Sensors().empty());
    EXPECT_FALSE(source.Read("coretemp@coretemp.0/Package id 0").Ok);
}

TEST(SensorSource, AZoneIsShownOnceWhereAChipShowsItToo) {
    // The kernel's bridge from zones to hwmon names the chip after the zone,
    // with '-' made '_'.
    FixtureMachineCopy machine("nohwmon");
    ASSERT_TRUE(machine.IsValid());
    const QString chip = "sys/devices/virtual/thermal/thermal_zone0/hwmon0";
    machine.Write(chip + "/name", "cpu_thermal\n");
    machine.Write(chip + "/temp1_input", "45277\n");
    // The device link ties this hwmon chip to thermal_zone0. That zone is then listed only once,
    // as the chip cpu_thermal with label temp1, without the zone's crit value, and still marked
    // preferred.
    machine.Link("../../../thermal_zone0", chip + "/device");
    machine.Link("../../devices/virtual/thermal/thermal_zone0/hwmon0", "sys/class/hwmon/hwmon0");
    SensorSource source(machine.Path());
    EXPECT_EQ(Summary(source.Sensors()), QStringList({
                                             "cpu_thermal@thermal_zone0/temp1 | cpu_thermal temp1 | 45277 *",
                                             "gpu-thermal@thermal_zone1/temp | gpu-thermal | 44303 crit 90000",
                                         }));
}

TEST(SensorSource, AnOldDriverKeepsItsFilesInTheDevicesFolder) {
    FixtureMachineCopy machine("nohwmon");
    ASSERT_TRUE(machine.IsValid());
    const QString device = "sys/devices/platform/it87.656";
    machine.Write(device + "/name", "it8728\n");
    machine.Write(device + "/temp1_input", "33000\n");
    machine.Write(device + "/temp1_max", "70000\n");
    // The hwmon3 folder holds only uevent and a device link. The name and temp files are read from
    // the device folder the link leads to, and the Id uses that folder's name, it87.656.
    machine.Write(device + "/hwmon/hwmon3/uevent", "");
    machine.Link("../../../it87.656", device + "/hwmon/hwmon3/device");
    machine.Link("../../devices/platform/it87.656/hwmon/hwmon3", "sys/class/hwmon/hwmon3");
    SensorSource source(machine.Path());
    EXPECT_TRUE(Summary(source.Sensors()).contains("it8728@it87.656/temp1 | it8728 temp1 | 33000 max 70000"));
    EXPECT_EQ(source.Read("it8728@it87.656/temp1").MilliCelsius, 33000);
}

TEST(SensorSource, EveryReadingIsFresh) {
    FixtureMachineCopy machine("laptop");
    ASSERT_TRUE(machine.IsValid());
    const QString input = "sys/devices/platform/coretemp.0/hwmon/hwmon2/temp1_input";
    SensorSource source(machine.Path());
    const QString id = "coretemp@coretemp.0/Package id 0";
    EXPECT_EQ(source.Read(id).MilliCelsius, 52000);
    // Readings outside the threshold bounds, such as 100500, and negative ones come back
    // unchanged, which shows Read takes no cached or filtered value.
    for (const int milli : {61000, 100500, -5000, 52000}) {
        machine.Write(input, QByteArray::number(milli) + "\n");
        const TemperatureSensor s = source.Read(id);
        EXPECT_TRUE(s.Ok);
        EXPECT_EQ(s.MilliCelsius, milli);
    }
    // A driver that answers an error (an empty read here) gives no figure.
    machine.Write(input, "");
    // An empty read and unparsable text both give Ok false, and a later valid value is read again
    // normally.
    EXPECT_FALSE(source.Read(id).Ok);
    machine.Write(input, "garbage\n");
    EXPECT_FALSE(source.Read(id).Ok);
    machine.Write(input, "47000\n");
    EXPECT_EQ(source.Read(id).MilliCelsius, 47000);
}

TEST(SensorSource, ASensorThatGoesAndComesBack) {
    FixtureMachineCopy machine("laptop");
    ASSERT_TRUE(machine.IsValid());
    SensorSource source(machine.Path());
    const QString id = "nvme@nvme0/Composite";
    const QString chip = "sys/devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/hwmon1";
    ASSERT_TRUE(source.Read(id).Ok);
    // After one read the source keeps at least one file under the chip open between reads.
    const int open = machine.DescriptorsOpenUnder(chip);
    EXPECT_GE(open, 1);

    // The drive is removed: sysfs answers errors on its files, then its
    // folder is gone. Its files are closed; the other sensors go on.
    const QByteArray saved = machine.Read(chip + "/temp1_input");
    machine.Write(chip + "/temp1_input", "");
    machine.Remove("sys/class/hwmon/hwmon1");
    EXPECT_FALSE(source.Read(id).Ok);
    // Once the file errors and the class link is gone, the source has closed every descriptor
    // under the chip.
    EXPECT_EQ(machine.DescriptorsOpenUnder(chip), 0);
    EXPECT_FALSE(source.Read(id).Ok);
    EXPECT_TRUE(source.Read("coretemp@coretemp.0/Package id 0").Ok);

    // Back in, under another hwmon number: the same Id finds it.
    machine.Write(chip + "/temp1_input", saved);
    // The chip returns under hwmon7. The Id built from the chip name, device and label still finds
    // it, and the saved 38850 is read back.
    machine.Link("../../devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/hwmon1", "sys/class/hwmon/hwmon7");
    const TemperatureSensor back = source.Read(id);
    EXPECT_TRUE(back.Ok);
    EXPECT_EQ(back.MilliCelsius, 38850);
}

}  // namespace
