// What the bar sees: nothing at all without Hosts.ini, not even the network;
// a group per direct host, and per instance of a Prometheus host once its
// server has named them, greyed with the server's reason when it is away.
#include "kova/hosts/HostWatch.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include "tests/kova/hosts/ServerProcess.h"
#include "tests/support/TempFolder.h"

using namespace hosttest;

namespace {

QByteArray Fixture(const char* name) {
    QFile f(QStringLiteral(KOVA_HOSTS_FIXTURES "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(HostWatch, WithoutHostsNothingIsMade) {
    TempFolder folder;
    HostWatch watch;
    EXPECT_TRUE(watch.Empty());
    watch.Start();
    EXPECT_FALSE(watch.Networking());
    EXPECT_TRUE(watch.Groups().empty());
    folder.Write(QStringLiteral("Hosts.ini"), "[Main]\nCount=0\n[Host1]\nURL=http://web1:9100/metrics\n");
    HostWatch counted;
    counted.Start();
    EXPECT_FALSE(counted.Networking());
}

TEST(HostWatch, GroupsOfDirectAndPrometheusHosts) {
    TempFolder folder;
    const int closed = FreePort();
    folder.Write(QStringLiteral("Hosts.ini"),
                 QStringLiteral("[Main]\nCount=2\n[Host1]\nName=web1\nURL=http://127.0.0.1:%1/metrics\nNetwork=False\n"
                                "[Host2]\nName=farm\nURL=http://127.0.0.1:%1\nMatch=job=\"node\"\n")
                     .arg(closed)
                     .toUtf8());
    HostWatch watch;
    QSignalSpy layout(&watch, &HostWatch::groupsChanged);
    QSignalSpy drawn(&watch, &HostWatch::figuresChanged);
    ASSERT_FALSE(watch.Empty());
    watch.Start();
    ASSERT_TRUE(watch.Networking());
    // Nobody listens: both go down, each with its reason.
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::vector<HostGroup> g = watch.Groups();
            return g.size() == 2 && g[0].State.Status == HostStatus::Down && g[1].State.Status == HostStatus::Down;
        },
        30000));
    watch.Stop();
    std::vector<HostGroup> groups = watch.Groups();
    EXPECT_EQ(groups[0].Title, QStringLiteral("web1"));
    EXPECT_TRUE(groups[0].Instance.isEmpty());
    EXPECT_FALSE(groups[0].Shown[size_t(HostGauge::Network)]);
    EXPECT_TRUE(groups[0].State.Reason.contains(QStringLiteral("接続できません")));
    EXPECT_EQ(groups[1].Host, 1);
    EXPECT_EQ(groups[1].Title, QStringLiteral("farm"));  // no instance known yet
    EXPECT_GE(drawn.count(), 2);
    EXPECT_EQ(layout.count(), 0);

    // The server answers: a group per instance, in the order of their names.
    HostPoller& farm = *watch.Pollers()[1];
    const char* files[] = {"prom_up.json",    "prom_physical.json", "prom_pagefile.json",   "prom_cpu.json",
                           "prom_drive.json", "prom_network.json",  "prom_temperature.json"};
    std::vector<QByteArray> round;
    for (const char* f : files) round.push_back(Fixture(f));
    farm.TakeQueryAnswers(round, 1);
    EXPECT_EQ(layout.count(), 1);
    groups = watch.Groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[1].Instance, QStringLiteral("127.0.0.1:19100"));
    EXPECT_EQ(groups[2].Title, QStringLiteral("127.0.0.1:19101"));
    EXPECT_TRUE(groups[1].State.Up());
    // 23704846336 of 25275899904 bytes available (93.8 %) is 6 % used.
    EXPECT_EQ(groups[1].Figures.Used[size_t(HostGauge::Physical)], 6);
    EXPECT_FALSE(groups[1].Figures.Used[size_t(HostGauge::Temperature)]);  // no sensors there

    // The server sends nonsense: its instances stay, grey, with its reason.
    farm.TakeQueryAnswers(std::vector<QByteArray>(round.size(), "<html>"), 2);
    groups = watch.Groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(layout.count(), 1);
    for (size_t g = 1; g < 3; ++g) {
        EXPECT_EQ(groups[g].State.Status, HostStatus::Down);
        EXPECT_TRUE(groups[g].State.Reason.contains(QStringLiteral("Prometheus の応答を読めません")));
        EXPECT_FALSE(groups[g].Figures.Used[size_t(HostGauge::Physical)]);
    }
    // An instance the server cannot scrape is down alone.
    QByteArray up = round[0];
    up.replace("\"1\"]}]", "\"0\"]}]");
    round[0] = up;
    farm.TakeQueryAnswers(round, 3);
    groups = watch.Groups();
    EXPECT_TRUE(groups[1].State.Up());
    EXPECT_EQ(groups[2].State.Status, HostStatus::Down);
    EXPECT_TRUE(groups[2].State.Reason.contains(QStringLiteral("up が 1 ではありません")));
    // A Match that selects nothing: one group again, down with the reason.
    farm.TakeQueryAnswers(std::vector<QByteArray>(round.size(), Fixture("prom_temperature.json")), 4);
    EXPECT_EQ(layout.count(), 2);
    groups = watch.Groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1].Title, QStringLiteral("farm"));
    EXPECT_EQ(groups[1].State.Reason, QStringLiteral("ラベル条件に合うターゲットがありません"));
}

}  // namespace
