/*
 * Reads and writes the host list as an INI file, with a count under Main and one numbered section
 * per host, and checks whether an entry can be polled. Load reads Count held within 0 to
 * kMaxHosts, then that many sections, and holds each number within its range. Save writes the same
 * keys through one IniBatch and commits it once at the end; a warning level is written only when
 * it is set or when the section already has one. DisplayName picks the label to show, and Problem
 * returns the first reason the entry cannot be polled as a translated message, or an empty string.
 */
#include "kova/hosts/HostList.h"

#include <QCoreApplication>
#include <QUrl>
#include <algorithm>

#include "common/ProgramFolder.h"
#include "common/mIniFile.h"
#include "kova/hosts/PromQuery.h"

namespace {
const QString kMain = QStringLiteral("Main");

const QString kDriveAlert = QStringLiteral("DriveAlert");
const QString kTemperatureAlert = QStringLiteral("TemperatureAlert");

// Sections are numbered from one: k = 0 gives "Host1".
QString Section(int k) { return QStringLiteral("Host%1").arg(k + 1); }

// A level is written once it is set, and where the section holds one already:
// a host that took the place of another must not inherit its level.
void WriteLevel(IniBatch& ini, const QString& section, const QString& key, int32_t level, const QString& file) {
    // The check reads the file as it is before the batch commits. Example: Host2 held
    // DriveAlert=10 and a new host with level 0 now sits at index 1, so 0 is written there instead
    // of the old 10 being left in place.
    if (level != 0 || !ReadIniString(section, key, QString(), file).isEmpty()) ini.WriteLong(section, key, level);
}
}  // namespace

QString HostEntry::DisplayName() const {
    // A Name of only spaces counts as empty; the name shown is trimmed.
    if (!Name.trimmed().isEmpty()) return Name.trimmed();
    const QUrl url(URL.trimmed());
    // When the text has no host part, the trimmed text itself is shown.
    if (url.host().isEmpty()) return URL.trimmed();
    return url.port() >= 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
}

namespace HostList {

QString DefaultPath() { return PathJoin(ProgramFolder(), QStringLiteral("Hosts.ini")); }

const std::array<const char*, kHostGaugeCount>& GaugeKeys() {
    // The index here is the HostGauge value, and these strings are the INI keys, so reordering or
    // renaming one changes which saved setting each gauge reads.
    static const std::array<const char*, kHostGaugeCount> keys{"Physical", "PageFile", "CPU",
                                                               "Drive",    "Network",  "Temperature"};
    return keys;
}

QList<HostEntry> Load(const QString& file) {
    QList<HostEntry> hosts;
    // Count=300 reads 256 sections, and a negative Count reads none.
    const int32_t count = std::clamp(ReadIniLong(kMain, QStringLiteral("Count"), 0, file), 0, kMaxHosts);
    for (int k = 0; k < count; ++k) {
        const QString s = Section(k);
        HostEntry h;
        h.Name = ReadIniString(s, QStringLiteral("Name"), QString(), file);
        h.URL = ReadIniString(s, QStringLiteral("URL"), QString(), file).trimmed();
        h.Match = ReadIniString(s, QStringLiteral("Match"), QString(), file).trimmed();
        // A missing key keeps the default of 5000; Interval=50 becomes 100.
        h.Interval =
            std::clamp(ReadIniLong(s, QStringLiteral("Interval"), h.Interval, file), kMinInterval, kMaxInterval);
        for (int g = 0; g < kHostGaugeCount; ++g)
            h.Gauges[size_t(g)] = ReadIniBool(s, QLatin1String(GaugeKeys()[size_t(g)]), true, file);
        h.User = ReadIniString(s, QStringLiteral("User"), QString(), file);
        h.TokenFile = ReadIniString(s, QStringLiteral("TokenFile"), QString(), file).trimmed();
        h.DriveAlert = std::clamp(ReadIniLong(s, kDriveAlert, 0, file), 0, 100);
        h.TemperatureAlert = std::clamp(ReadIniLong(s, kTemperatureAlert, 0, file), 0, kMaxTemperatureAlert);
        hosts << h;
    }
    return hosts;
}

bool Save(const QList<HostEntry>& hosts, const QString& file) {
    IniBatch ini(file);
    // Count never exceeds kMaxHosts, which matches the loop below, so hosts past 256 are not
    // written.
    ini.WriteLong(kMain, QStringLiteral("Count"), int32_t(std::min<qsizetype>(hosts.size(), kMaxHosts)));
    for (int k = 0; k < hosts.size() && k < kMaxHosts; ++k) {
        const HostEntry& h = hosts[k];
        const QString s = Section(k);
        ini.WriteString(s, QStringLiteral("Name"), h.Name);
        ini.WriteString(s, QStringLiteral("URL"), h.URL);
        ini.WriteString(s, QStringLiteral("Match"), h.Match);
        ini.WriteLong(s, QStringLiteral("Interval"), h.Interval);
        for (int g = 0; g < kHostGaugeCount; ++g)
            ini.WriteBool(s, QLatin1String(GaugeKeys()[size_t(g)]), h.Gauges[size_t(g)]);
        ini.WriteString(s, QStringLiteral("User"), h.User);
        ini.WriteString(s, QStringLiteral("TokenFile"), h.TokenFile);
        WriteLevel(ini, s, kDriveAlert, h.DriveAlert, file);
        WriteLevel(ini, s, kTemperatureAlert, h.TemperatureAlert, file);
    }
    // Nothing reaches the file before Commit, and Save returns its result.
    return ini.Commit();
}

QString Problem(const HostEntry& entry) {
    const QString text = entry.URL.trimmed();
    if (text.isEmpty()) return QCoreApplication::translate("HostList", "URL がありません");
    // StrictMode makes malformed text invalid instead of having it corrected.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return QCoreApplication::translate("HostList", "URL が正しくありません");
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return QCoreApplication::translate("HostList", "URL は http:// か https:// で始めてください");
    if (url.host().isEmpty()) return QCoreApplication::translate("HostList", "URL にホスト名がありません");
    if (!url.userInfo().isEmpty())
        return QCoreApplication::translate("HostList",
                                           "URL に利用者名やパスワードを書かないでください（TokenFile を使います）");
    // Only a Prometheus host has a Match to check, and PromQuery's message is returned as it
    // stands.
    if (entry.IsPrometheus())
        if (const QString why = PromQuery::MatchProblem(entry.Match); !why.isEmpty()) return why;
    // A colon would split the user:password pair of basic authentication at the wrong place.
    if (entry.User.contains(QLatin1Char(':')))
        return QCoreApplication::translate("HostList", "ユーザー名に「:」は使えません");
    for (QChar c : entry.User)
        if (c < u' ' || c == QChar(0x7F))
            return QCoreApplication::translate("HostList", "ユーザー名に制御文字があります");
    // A user needs a TokenFile, because the password is taken only from that file.
    if (!entry.User.isEmpty() && entry.TokenFile.isEmpty())
        return QCoreApplication::translate("HostList", "ユーザー名にはパスワードのファイル（TokenFile）が要ります");
    return QString();
}

}  // namespace HostList
