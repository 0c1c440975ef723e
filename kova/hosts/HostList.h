#pragma once
// The hosts whose gauges the bar shows, kept in "Hosts.ini" in the program
// folder:
//   [Main]   Count=N
//   [HostK]  Name, URL, Match, Interval, User, TokenFile, one key per
//            gauge: Physical, PageFile, CPU, Drive, Network, Temperature,
//            and the warning levels DriveAlert and TemperatureAlert.
// A host with a Match is a Prometheus server standing for every instance the
// Match selects; one without is a node_exporter read directly. A secret never
// lives in the file: TokenFile names a file that holds it.

#include <QList>
#include <QString>
#include <array>
#include <cstdint>

#include "kova/hosts/HostFigures.h"

struct HostEntry {
    QString Name;
    QString URL;    // http://web1:9100/metrics, or http://prom:9090 with a Match
    QString Match;  // PromQL label matchers: instance=~"web.*"
    int32_t Interval = 5000;
    std::array<bool, kHostGaugeCount> Gauges{true, true, true, true, true, true};
    // With a TokenFile alone the file holds a bearer token; with a User too,
    // that user's password (basic authentication).
    QString User;
    QString TokenFile;  // a path; a relative one is taken from the program folder
    // Warning levels, 0 for none, as the local drive and temperature gauges
    // have them: the root file system's free share in percent at or below
    // which it warns, and the temperature in °C at or above which it does.
    int32_t DriveAlert = 0;
    int32_t TemperatureAlert = 0;

    bool IsPrometheus() const { return !Match.trimmed().isEmpty(); }
    // The name to show: Name, or the URL's host and port when Name is empty.
    QString DisplayName() const;
    bool operator==(const HostEntry&) const = default;
};

namespace HostList {

// A file with more hosts than this has its first ones read.
constexpr int32_t kMaxHosts = 256;
// Intervals are held within these (ms).
constexpr int32_t kMinInterval = 100;
constexpr int32_t kMaxInterval = 3600000;
// A temperature level is held within 0 to this (°C).
constexpr int32_t kMaxTemperatureAlert = 1000;

// "Hosts.ini" in the program folder.
QString DefaultPath();
// The gauge keys, in HostGauge order.
const std::array<const char*, kHostGaugeCount>& GaugeKeys();

// The hosts of the file in order; none when it is missing.
QList<HostEntry> Load(const QString& file);
// Writes Count and every key of every host (a level only once set, or where
// the section has one), in one replacement of the file.
// Sections beyond the count stay as they were and are not read.
bool Save(const QList<HostEntry>& hosts, const QString& file);

// Why the host cannot be polled as it stands (its URL, Match or user name);
// empty when it can. The token file is looked at only when it is read.
QString Problem(const HostEntry& entry);

}  // namespace HostList
