// Against the real servers, started here on loopback: a node_exporter read
// directly gives this machine's own figures; a Prometheus server scraping two
// exporters shows both through one host, at one query per gauge and round;
// an exporter killed and started again goes down once and comes back once.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <algorithm>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "common/mFunction.h"
#include "kova/hosts/Exposition.h"
#include "kova/hosts/HostPoller.h"
#include "kova/hosts/HostWatch.h"
#include "kova/meters/cCPU.h"
#include "kova/meters/cDrive.h"
#include "kova/meters/cMemory.h"
#include "platform/Platform.h"
#include "tests/kova/hosts/ServerProcess.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempFolder.h"

using namespace hosttest;

namespace {

constexpr int kStartMs = 90000;

// This machine as the local meters see it: the real platform, a program
// folder of the test's own.
class ThisMachine {
public:
    ThisMachine() : platform_(CreateSystemPlatform()) {
        SetCurrentPlatform(platform_.get());
        PlatformId = PlatformFamily::NT;
        folder.Write(QStringLiteral("Drive.ini"), "[/]\n");
        memory = std::make_unique<cMemory>();
        cpu = std::make_unique<cCPU>();
        drive = std::make_unique<cDrive>();
    }
    ~ThisMachine() {
        memory.reset();
        cpu.reset();
        drive.reset();
        SetCurrentPlatform(nullptr);
        PlatformId = savedId_;
    }
    TempFolder folder;
    std::unique_ptr<cMemory> memory;
    std::unique_ptr<cCPU> cpu;
    std::unique_ptr<cDrive> drive;

private:
    std::unique_ptr<Platform> platform_;
    PlatformFamily savedId_ = PlatformId;
};

bool StartExporter(ServerProcess& server, const QString& folder) {
    return server.Start(QStringLiteral("prometheus-node-exporter"),
                        {QStringLiteral("--web.listen-address=127.0.0.1:{port}")},
                        folder + QStringLiteral("/exporter-%1.log").arg(FreePort()), kStartMs);
}

// A process that keeps one processor busy half of the time, in 50 ms steps.
class SteadyLoad {
public:
    SteadyLoad() {
        process_.start(QStringLiteral("python3"),
                       {QStringLiteral("-c"), QStringLiteral("import time\n"
                                                             "while True:\n"
                                                             "    t = time.monotonic()\n"
                                                             "    while time.monotonic() - t < 0.05: pass\n"
                                                             "    time.sleep(0.05)\n")});
        process_.waitForStarted(10000);
    }
    ~SteadyLoad() {
        process_.kill();
        process_.waitForFinished(10000);
    }

private:
    QProcess process_;
};

std::string Shown(std::optional<int32_t> v) { return v ? std::to_string(*v) : std::string("—"); }

int32_t Median(std::vector<int32_t> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 1000 : v[v.size() / 2];
}

TEST(RealNodeExporter, FiguresEqualThisMachinesOwnWithinOnePoint) {
    ThisMachine local;
    ServerProcess exporter;
    ASSERT_TRUE(StartExporter(exporter, local.folder.Path())) << exporter.Problem();
    SteadyLoad load;

    HostEntry entry;
    entry.Name = QStringLiteral("self");
    entry.URL = exporter.Url(QStringLiteral("/metrics"));
    entry.Interval = 2000;
    QNetworkAccessManager network;
    HostPoller poller(entry, &network, local.folder.Path());
    poller.SetReportChanges(false);

    struct Pair {
        std::optional<int32_t> Local, Host;
    };
    std::vector<std::array<Pair, 4>> rounds;  // physical, page file, root, processor
    QObject::connect(&poller, &HostPoller::updated, [&] {
        // The local readings at once, over the same interval as the exporter's.
        const int32_t cpu = local.cpu->NTGetCPUUsage();
        if (!poller.State().Up()) return;
        const HostFigures& f = poller.Instances().front().Reading.Figures();
        rounds.push_back({Pair{local.memory->Used(0), f.Used[size_t(HostGauge::Physical)]},
                          Pair{local.memory->Used(1), f.Used[size_t(HostGauge::PageFile)]},
                          Pair{local.drive->Used(0), f.Used[size_t(HostGauge::Drive)]},
                          Pair{cpu, f.Used[size_t(HostGauge::Cpu)]}});
    });
    poller.Start();
    ASSERT_TRUE(WaitFor([&] { return rounds.size() >= 7; }, 120000))
        << "rounds: " << rounds.size() << ", state: " << poller.State().Reason.toStdString() << "\n"
        << exporter.LogTail();
    poller.Stop();

    const char* names[] = {"physical memory", "page file", "root file system", "processor"};
    std::vector<int32_t> cpuDifferences;
    std::ostringstream table;
    table << "round  local/node_exporter: physical  page  root  cpu\n";
    for (size_t r = 0; r < rounds.size(); ++r) {
        table << std::setw(5) << r;
        for (const Pair& p : rounds[r]) table << "  " << Shown(p.Local) << "/" << Shown(p.Host);
        table << "\n";
        for (int g = 0; g < 3; ++g) {
            const Pair& p = rounds[r][size_t(g)];
            ASSERT_TRUE(p.Local && p.Host) << names[g];
            EXPECT_LE(std::abs(*p.Local - *p.Host), 1) << names[g] << " in round " << r;
        }
        // The first two rounds have no earlier reading on one side or the other.
        if (r >= 2) {
            const Pair& p = rounds[r][3];
            ASSERT_TRUE(p.Host) << "round " << r;
            cpuDifferences.push_back(std::abs(*p.Local - *p.Host));
        }
    }
    std::cout << table.str();
    // Each side samples when the answer is in; on a machine others load too,
    // a round's figures may differ by a point or two, most of them by none.
    EXPECT_LE(Median(cpuDifferences), 1) << table.str();
}

TEST(RealNodeExporter, KilledAndStartedAgainGoesDownOnceAndComesBackOnce) {
    TempFolder folder;
    ServerProcess exporter;
    ASSERT_TRUE(StartExporter(exporter, folder.Path())) << exporter.Problem();
    HostEntry entry;
    entry.Name = QStringLiteral("killed");
    entry.URL = exporter.Url(QStringLiteral("/metrics"));
    entry.Interval = 300;
    QNetworkAccessManager network;
    HostPoller poller(entry, &network, folder.Path());

    StderrCapture err;
    poller.Start();
    ASSERT_TRUE(WaitFor([&] { return poller.State().Up(); }, 60000)) << poller.State().Reason.toStdString();
    exporter.Kill();
    ASSERT_TRUE(WaitFor([&] { return poller.State().Status == HostStatus::Down; }, 60000));
    EXPECT_TRUE(poller.State().Reason.contains(QStringLiteral("接続できません")))
        << poller.State().Reason.toStdString();
    // Down for a good many rounds, which say nothing more.
    const int64_t downAt = poller.Misses();
    int rounds = 0;
    QObject::connect(&poller, &HostPoller::updated, [&] { ++rounds; });
    ASSERT_TRUE(WaitFor([&] { return rounds >= 5; }, 60000));
    EXPECT_EQ(poller.Misses(), downAt) << "a refused connection is an answer, not a miss";
    ASSERT_TRUE(exporter.Restart(kStartMs)) << exporter.Problem();
    ASSERT_TRUE(WaitFor([&] { return poller.State().Up(); }, 60000)) << poller.State().Reason.toStdString();
    ASSERT_TRUE(WaitFor([&] { return rounds >= 12; }, 60000));
    poller.Stop();

    const std::string lines = err.Lines();
    std::vector<std::string> ours;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);)
        if (line.find("host \"killed\"") != std::string::npos) ours.push_back(line);
    ASSERT_EQ(ours.size(), 2u) << lines;
    EXPECT_NE(ours[0].find(" is down: "), std::string::npos) << ours[0];
    EXPECT_NE(ours[1].find(" is back"), std::string::npos) << ours[1];
    EXPECT_NE(ours[0].find(entry.URL.toStdString()), std::string::npos) << ours[0];
}

// The server's own count of instant queries answered.
std::optional<int64_t> QueriesAnswered(const ServerProcess& prometheus) {
    const std::optional<QByteArray> text = Get(QUrl(prometheus.Url(QStringLiteral("/metrics"))));
    if (!text) return std::nullopt;
    double sum = 0;
    bool seen = false;
    Exposition::Parse(*text, [&](const Exposition::Sample& s) {
        if (s.Name == "prometheus_http_requests_total" && s.LabelValue("handler") == "/api/v1/query") {
            sum += s.Value;
            seen = true;
        }
    });
    return seen ? std::optional<int64_t>(int64_t(sum)) : std::optional<int64_t>(0);
}

TEST(RealPrometheus, BothInstancesThroughOneHostAtOneQueryPerGaugeAndRound) {
    ThisMachine local;
    const QString data = local.folder.Path();
    ServerProcess first, second, prometheus;
    ASSERT_TRUE(StartExporter(first, data)) << first.Problem();
    ASSERT_TRUE(StartExporter(second, data)) << second.Problem();
    const QString config = data + QStringLiteral("/prometheus.yml");
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
                               "scrape_configs:\n  - job_name: node\n    static_configs:\n"
                               "      - targets: ['127.0.0.1:%1', '127.0.0.1:%2']\n")
                    .arg(first.Port())
                    .arg(second.Port())
                    .toUtf8());
    }
    ASSERT_TRUE(
        prometheus.Start(QStringLiteral("prometheus"),
                         {QStringLiteral("--config.file=") + config,
                          QStringLiteral("--storage.tsdb.path=") + data + QStringLiteral("/tsdb"),
                          QStringLiteral("--web.listen-address=127.0.0.1:{port}"), QStringLiteral("--log.level=warn")},
                         data + QStringLiteral("/prometheus.log"), kStartMs))
        << prometheus.Problem();

    HostEntry entry;
    entry.Name = QStringLiteral("farm");
    entry.URL = prometheus.Url(QString());
    // A "+" in the selector must reach the server as one.
    entry.Match = QStringLiteral("job=~\"no.+\"");
    entry.Interval = 1000;
    QNetworkAccessManager network;
    HostPoller poller(entry, &network, data);
    poller.SetReportChanges(false);
    int rounds = 0;
    QObject::connect(&poller, &HostPoller::updated, [&] { ++rounds; });
    const auto allFigures = [&] {
        if (poller.Instances().size() != 2 || !poller.State().Up()) return false;
        for (const HostInstance& i : poller.Instances()) {
            const HostFigures& f = i.Reading.Figures();
            if (!i.State.Up() || !f.Used[size_t(HostGauge::Physical)] || !f.Used[size_t(HostGauge::Cpu)] ||
                !f.Used[size_t(HostGauge::Drive)])
                return false;
        }
        return true;
    };
    poller.Start();
    ASSERT_TRUE(WaitFor(allFigures, kStartMs))
        << "instances: " << poller.Instances().size() << ", state: " << poller.State().Reason.toStdString() << "\n"
        << prometheus.LogTail();
    poller.Stop();
    EXPECT_EQ(poller.Instances()[0].Name, QStringLiteral("127.0.0.1:%1").arg(std::min(first.Port(), second.Port())))
        << "the first by name";

    // The count settles once the answers are out; from here on the rounds
    // are made by hand, each waited for, so the count covers exactly them.
    std::optional<int64_t> before;
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::optional<int64_t> a = QueriesAnswered(prometheus);
            const bool settled = a && before && *a == *before;
            before = a;
            return settled;
        },
        30000));
    const int made = 4;
    for (int r = 0; r < made; ++r) {
        const int at = rounds;
        poller.PollOnce();
        ASSERT_TRUE(WaitFor([&] { return rounds > at; }, 30000));
        ASSERT_TRUE(poller.State().Up()) << poller.State().Reason.toStdString();
    }
    const int64_t perRound = 1 + kHostGaugeCount;  // the instances' state, and each gauge
    std::optional<int64_t> after;
    WaitFor(
        [&] {
            after = QueriesAnswered(prometheus);
            return after && *after >= *before + made * perRound;
        },
        30000);
    ASSERT_TRUE(after);
    EXPECT_EQ(*after - *before, made * perRound);

    // Side by side, for the same machine: its own meters, node_exporter read
    // directly, and the two instances through the server.
    HostEntry direct;
    direct.URL = first.Url(QStringLiteral("/metrics"));
    HostPoller directPoller(direct, &network, data);
    directPoller.SetReportChanges(false);
    int directRounds = 0;
    QObject::connect(&directPoller, &HostPoller::updated, [&] { ++directRounds; });
    int32_t localCpu = 0;
    for (int r = 0; r < 2; ++r) {
        directPoller.PollOnce();
        ASSERT_TRUE(WaitFor([&] { return directRounds > r; }, 30000));
        // Over the same span as the direct reading's.
        localCpu = local.cpu->NTGetCPUUsage();
    }
    const int32_t localValues[] = {local.memory->Used(0), local.memory->Used(1), local.drive->Used(0), localCpu};
    const HostFigures& d = directPoller.Instances().front().Reading.Figures();
    const HostFigures& p0 = poller.Instances()[0].Reading.Figures();
    const HostFigures& p1 = poller.Instances()[1].Reading.Figures();
    std::ostringstream table;
    table << "gauge      local  node_exporter  prometheus(1)  prometheus(2)\n";
    const char* names[] = {"physical", "page file", "root", "cpu"};
    const HostGauge gauges[] = {HostGauge::Physical, HostGauge::PageFile, HostGauge::Drive, HostGauge::Cpu};
    for (int g = 0; g < 4; ++g) {
        const size_t k = size_t(gauges[g]);
        table << std::left << std::setw(10) << names[g] << " " << std::setw(6) << localValues[g] << " " << std::setw(14)
              << Shown(d.Used[k]) << " " << std::setw(14) << Shown(p0.Used[k]) << " " << Shown(p1.Used[k]) << "\n";
        if (gauges[g] == HostGauge::Cpu) continue;  // each side over its own span
        for (const HostFigures* f : {&d, &p0, &p1}) {
            ASSERT_TRUE(f->Used[k]) << names[g];
            EXPECT_LE(std::abs(*f->Used[k] - localValues[g]), 1) << names[g] << "\n" << table.str();
        }
    }
    std::cout << table.str();
}

}  // namespace
