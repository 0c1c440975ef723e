#pragma once
// Temperature sensors: the temp*_input files of /sys/class/hwmon, and the
// thermal zones of /sys/class/thermal whose type no hwmon chip shows.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Platform.h"
#include "platform/linux/SysFiles.h"

// N of a "tempN_input" file name; 0 for any other name.
int TempInputIndex(QByteArrayView fileName);
// A threshold as a sensor gives it, kept only between 0 and 200 °C.
std::optional<int32_t> PlausibleThreshold(std::optional<int64_t> milliCelsius);
// Marks the default choice of a list: the CPU package, else the hottest
// sensor with a reading. Nothing is marked in a list without a reading.
void MarkPreferredSensor(std::vector<TemperatureSensor>& sensors);

class SensorSource {
public:
    explicit SensorSource(const QString& root);
    ~SensorSource();
    SensorSource(const SensorSource&) = delete;
    SensorSource& operator=(const SensorSource&) = delete;

    std::vector<TemperatureSensor> Sensors();
    TemperatureSensor Read(const QString& id);

private:
    struct Input;
    struct Chip;
    // Lists both folders again and describes the chips and zones that are new
    // (only when a folder changed); false when nothing changed. With
    // lookForFolders, folders missing before are looked for again.
    bool Rescan(bool lookForFolders);
    void DescribeChip(Chip& chip);
    void DescribeZone(Chip& zone);
    void Index();
    // One reading of input; with keep its file is opened to stay open.
    bool ReadInput(const Chip& chip, Input& input, int32_t& milliCelsius, bool keep);

    KeptFolder hwmon_;
    KeptFolder thermal_;
    std::vector<std::unique_ptr<Chip>> chips_;
    QHash<QString, std::pair<Chip*, Input*>> byId_;
    bool scanned_ = false;
};
