// Hosts.ini through the profile engine, what makes a host unusable, and the
// queries a Prometheus host sends.
#include "kova/hosts/HostList.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

#include "common/mIniFile.h"
#include "kova/hosts/PromQuery.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(HostList, MissingFileHasNoHosts) {
    TempFolder folder;
    EXPECT_TRUE(HostList::Load(folder.File(QStringLiteral("Hosts.ini"))).isEmpty());
    EXPECT_EQ(HostList::DefaultPath(), folder.File(QStringLiteral("Hosts.ini")));
}

TEST(HostList, ReadsWhatIsWrittenAndDefaultsWhatIsMissing) {
    TempFolder folder;
    const QString file = folder.File(QStringLiteral("Hosts.ini"));
    folder.Write(QStringLiteral("Hosts.ini"),
                 "; my servers\n[Main]\nCount=3\n[Host1]\nName=web1\nURL= http://web1:9100/metrics \n"
                 "Interval=2000\nTemperature=False\nTokenFile=web1.token\n"
                 "[Host2]\nURL=https://prom:9090\nMatch=instance=~\"web.+\"\nInterval=5\nUser=kova\n"
                 "[Host3]\nInterval=99999999\n[Host4]\nName=never read\n");
    const QList<HostEntry> hosts = HostList::Load(file);
    ASSERT_EQ(hosts.size(), 3);
    EXPECT_EQ(hosts[0].Name, QStringLiteral("web1"));
    EXPECT_EQ(hosts[0].URL, QStringLiteral("http://web1:9100/metrics"));
    EXPECT_FALSE(hosts[0].IsPrometheus());
    EXPECT_EQ(hosts[0].Interval, 2000);
    EXPECT_EQ(hosts[0].Gauges, (std::array<bool, kHostGaugeCount>{true, true, true, true, true, false}));
    EXPECT_EQ(hosts[0].TokenFile, QStringLiteral("web1.token"));
    EXPECT_TRUE(hosts[1].IsPrometheus());
    EXPECT_EQ(hosts[1].DisplayName(), QStringLiteral("prom:9090"));
    EXPECT_EQ(hosts[1].Interval, HostList::kMinInterval);
    EXPECT_EQ(hosts[1].User, QStringLiteral("kova"));
    EXPECT_EQ(hosts[2].Interval, HostList::kMaxInterval);
    EXPECT_EQ(hosts[2].Gauges, (std::array<bool, kHostGaugeCount>{true, true, true, true, true, true}));

    // Written back and read again, with the comment kept and a host fewer.
    QList<HostEntry> edited = hosts.mid(0, 2);
    edited[0].Gauges[size_t(HostGauge::Cpu)] = false;
    edited[1].Match.clear();
    ASSERT_TRUE(HostList::Save(edited, file));
    EXPECT_EQ(HostList::Load(file), edited);
    EXPECT_TRUE(folder.Read(QStringLiteral("Hosts.ini")).startsWith("; my servers\n"));
    EXPECT_EQ(ReadIniString(QStringLiteral("Host2"), QStringLiteral("Match"), QStringLiteral("<none>"), file),
              QStringLiteral("<none>"));  // written empty: read as the default
}

// The warning levels are written once set and follow their host: one that
// takes another's place never inherits its level.
TEST(HostList, LevelsAreWrittenOnceSetAndFollowTheirHost) {
    TempFolder folder;
    const QString file = folder.File(QStringLiteral("Hosts.ini"));
    folder.Write(QStringLiteral("Hosts.ini"),
                 "[Main]\nCount=3\n[Host1]\nURL=http://a:9100/metrics\nDriveAlert=10\nTemperatureAlert=80\n"
                 "[Host2]\nURL=http://b:9100/metrics\n[Host3]\nURL=http://c:9100/metrics\nDriveAlert=250\n");
    QList<HostEntry> hosts = HostList::Load(file);
    ASSERT_EQ(hosts.size(), 3);
    EXPECT_EQ(hosts[0].DriveAlert, 10);
    EXPECT_EQ(hosts[0].TemperatureAlert, 80);
    EXPECT_EQ(hosts[1].DriveAlert, 0);
    EXPECT_EQ(hosts[2].DriveAlert, 100) << "a share is at most 100";

    ASSERT_TRUE(HostList::Save(hosts, file));
    const QByteArray saved = folder.Read(QStringLiteral("Hosts.ini"));
    const QByteArray second = saved.mid(saved.indexOf("[Host2]"), saved.indexOf("[Host3]") - saved.indexOf("[Host2]"));
    EXPECT_FALSE(second.contains("Alert")) << "no level, no key:\n" << saved.toStdString();

    // The first host goes: the second takes [Host1], without the first's levels.
    hosts.removeFirst();
    ASSERT_TRUE(HostList::Save(hosts, file));
    const QList<HostEntry> read = HostList::Load(file);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].URL, QStringLiteral("http://b:9100/metrics"));
    EXPECT_EQ(read[0].DriveAlert, 0);
    EXPECT_EQ(read[0].TemperatureAlert, 0);
    EXPECT_EQ(read[1].DriveAlert, 100);
}

TEST(HostList, CountIsBounded) {
    TempFolder folder;
    folder.Write(QStringLiteral("Hosts.ini"), "[Main]\nCount=2000000000\n");
    EXPECT_EQ(HostList::Load(folder.File(QStringLiteral("Hosts.ini"))).size(), HostList::kMaxHosts);
    folder.Write(QStringLiteral("Hosts.ini"), "[Main]\nCount=-4\n");
    EXPECT_TRUE(HostList::Load(folder.File(QStringLiteral("Hosts.ini"))).isEmpty());
}

TEST(HostList, ProblemsOfAHost) {
    const struct {
        const char* Url;
        const char* Match;
        const char* User;
        const char* Token;
        const char* Says;  // empty: usable
    } cases[] = {
        {"http://web1:9100/metrics", "", "", "", ""},
        {"https://prom.example:9090/prometheus", "job=\"node\"", "kova", "pw", ""},
        {"", "", "", "", "URL がありません"},
        {"ftp://web1/metrics", "", "", "", "http:// か https://"},
        {"file:///etc/passwd", "", "", "", "http:// か https://"},
        {"web1:9100/metrics", "", "", "", "http:// か https://"},
        {"http:///metrics", "", "", "", "ホスト名"},
        {"http://user:secret@web1:9100/metrics", "", "", "", "TokenFile を使います"},
        {"http://web1:9100", "instance=~", "", "", "引用符"},
        {"http://web1:9100", "", "a:b", "pw", "「:」"},
        {"http://web1:9100", "", "kova", "", "TokenFile"},
    };
    for (const auto& c : cases) {
        HostEntry h;
        h.URL = QString::fromUtf8(c.Url);
        h.Match = QString::fromUtf8(c.Match);
        h.User = QString::fromUtf8(c.User);
        h.TokenFile = QString::fromUtf8(c.Token);
        const QString why = HostList::Problem(h);
        if (*c.Says == '\0')
            EXPECT_TRUE(why.isEmpty()) << c.Url << ": " << why.toStdString();
        else
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.Says))) << c.Url << ": " << why.toStdString();
    }
}

TEST(PromQuery, MatchIsAListOfLabelMatchersOnly) {
    const struct {
        const char* Match;
        bool Ok;
    } cases[] = {
        {"instance=~\"web.*\"", true},
        {"job=\"node\", instance!~'db.+' ,", true},
        {"a=`raw \\ \"`", true},
        {"a=\"say \\\"}\\\"\"", true},
        {"", false},
        {"   ", false},
        {"instance", false},
        {"instance=web", false},
        {"a=\"b\"} or vector(1) or up{", false},
        {"a=\"b\" b=\"c\"", false},
        {"a=\"open", false},
        {"__name__=~\".+\"", false},
        {"1a=\"b\"", false},
        {"a==\"b\"", false},
        {"a=\"b\"\n,c=\"d\"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PromQuery::MatchProblem(QString::fromUtf8(c.Match)).isEmpty(), c.Ok) << c.Match;
}

TEST(PromQuery, OneQueryPerGaugeForAllInstances) {
    const QString m = QStringLiteral("instance=~\"web.+\"");
    EXPECT_EQ(PromQuery::UpQuery(m), QStringLiteral("up{instance=~\"web.+\"}"));
    EXPECT_EQ(PromQuery::GaugeQuery(HostGauge::Physical, m),
              QStringLiteral("{__name__=~\"node_memory_MemTotal_bytes|node_memory_MemAvailable_bytes\","
                             "instance=~\"web.+\"}"));
    EXPECT_EQ(PromQuery::GaugeQuery(HostGauge::Cpu, m),
              QStringLiteral("sum by (job, instance, mode) (node_cpu_seconds_total{instance=~\"web.+\"})"));
    EXPECT_TRUE(PromQuery::GaugeQuery(HostGauge::Drive, m).contains(QStringLiteral("mountpoint=\"/\"")));
    // The "+" of the expression arrives as a "+", not as a blank.
    const QUrl url = PromQuery::QueryUrl(QUrl(QStringLiteral("https://prom:9090/prefix/")), PromQuery::UpQuery(m));
    EXPECT_EQ(url.path(), QStringLiteral("/prefix/api/v1/query"));
    EXPECT_TRUE(url.toEncoded().contains("%2B"));
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded), PromQuery::UpQuery(m));
}

}  // namespace
