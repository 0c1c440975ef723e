// What other hosts cost the bar: one tick of 100 instances answered from
// recorded responses of this machine (node_exporter's /metrics, and a
// Prometheus server's query answers), parsed and worked out into figures; and
// the heap each host keeps between ticks. The network's own cost is not in
// it: the answers are handed to the hosts as the network would hand them.
//
// The counters of the recording move on at every tick, so the processor's
// and the network's rates are worked out each time, as on a live machine.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <vector>

#include "kova/hosts/Exposition.h"
#include "kova/hosts/HostPoller.h"
#include "kova/hosts/QueryAnswer.h"

namespace {

constexpr int kHosts = 100;

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "hosts_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

QByteArray Fixture(const char* name) {
    QFile f(QStringLiteral(KOVA_HOSTS_FIXTURES "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

size_t HeapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// How far a counter moves in one tick: a second of a processor (seven tenths
// busy), a little traffic, the clock.
double Step(QByteArrayView metric, QByteArrayView mode) {
    if (metric == "node_cpu_seconds_total") return mode == "idle" ? 0.3 : 0.1;
    if (metric.startsWith("node_network_") && metric.endsWith("_bytes_total")) return 125000;
    if (metric == "node_time_seconds") return 1;
    return 0;
}

// The recorded /metrics with its counters moved on by tick steps.
QByteArray MovedExposition(const QByteArray& text, int tick) {
    QByteArray out;
    out.reserve(text.size() + 4096);
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype brace = line.indexOf('{'), blank = line.lastIndexOf(' ');
        const QByteArray metric = line.left(brace >= 0 ? brace : blank);
        const qsizetype modeAt = line.indexOf("mode=\"");
        const QByteArray mode = modeAt >= 0 ? line.mid(modeAt + 6, line.indexOf('"', modeAt + 6) - modeAt - 6) : "";
        const double step = line.startsWith('#') || blank < 0 ? 0 : Step(metric, mode);
        if (step == 0) {
            out += line;
        } else {
            out += line.left(blank + 1);
            out += QByteArray::number(line.mid(blank + 1).toDouble() + step * tick, 'g', 17);
        }
        out += '\n';
    }
    return out;
}

// One recorded answer for kHosts instances: the series of the first recorded
// instance, once for every one of them, the counters moved on by tick steps.
QByteArray ManyInstances(const QByteArray& recorded, int tick) {
    const QJsonObject top = QJsonDocument::fromJson(recorded).object();
    const QJsonArray series = top[QLatin1String("data")][QLatin1String("result")].toArray();
    QString first;
    QJsonArray result;
    for (int h = 0; h < kHosts; ++h) {
        const QString instance = QStringLiteral("node-%1:9100").arg(h, 3, 10, QLatin1Char('0'));
        for (const QJsonValue& s : series) {
            QJsonObject metric = s[QLatin1String("metric")].toObject();
            if (first.isEmpty()) first = metric.value(QLatin1String("instance")).toString();
            if (metric.value(QLatin1String("instance")).toString() != first) continue;
            metric[QLatin1String("instance")] = instance;
            QJsonArray value = s[QLatin1String("value")].toArray();
            const QString name =
                metric.value(QLatin1String("__name__")).toString(QStringLiteral("node_cpu_seconds_total"));
            const double step = Step(name.toUtf8(), metric.value(QLatin1String("mode")).toString().toUtf8()) *
                                (name == QLatin1String("node_cpu_seconds_total") ? 2 : 1);
            value[1] = QString::number(value[1].toString().toDouble() + step * tick, 'g', 17);
            result.append(QJsonObject{{QStringLiteral("metric"), metric}, {QStringLiteral("value"), value}});
        }
    }
    QJsonObject data = top[QLatin1String("data")].toObject();
    data[QLatin1String("result")] = result;
    QJsonObject out = top;
    out[QLatin1String("data")] = data;
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

std::vector<QByteArray> RoundOfAnswers(int tick) {
    static const char* const files[] = {"prom_up.json",         "prom_physical.json", "prom_pagefile.json",
                                        "prom_cpu.json",        "prom_drive.json",    "prom_network.json",
                                        "prom_temperature.json"};
    std::vector<QByteArray> bodies;
    for (const char* f : files) bodies.push_back(ManyInstances(Fixture(f), tick));
    return bodies;
}

HostEntry Direct(int h) {
    HostEntry e;
    e.URL = QStringLiteral("http://node-%1:9100/metrics").arg(h);
    return e;
}

HostEntry Prometheus() {
    HostEntry e;
    e.URL = QStringLiteral("http://prom:9090");
    e.Match = QStringLiteral("job=\"node\"");
    return e;
}

// 100 node_exporters read directly: one answer each per tick.
void BM_DirectTick(benchmark::State& state) {
    App();
    const QByteArray recorded = Fixture("node_exporter.txt");
    std::vector<std::unique_ptr<HostPoller>> hosts;
    for (int h = 0; h < kHosts; ++h) {
        hosts.push_back(std::make_unique<HostPoller>(Direct(h), nullptr, QString()));
        hosts.back()->SetReportChanges(false);
        hosts.back()->TakeDirectAnswer(MovedExposition(recorded, 0), 0);
    }
    int tick = 1;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray text = MovedExposition(recorded, tick);
        state.ResumeTiming();
        for (auto& h : hosts) h->TakeDirectAnswer(text, tick);
        ++tick;
    }
    const HostFigures& f = hosts.front()->Instances().front().Reading.Figures();
    if (!f.Used[size_t(HostGauge::Cpu)]) state.SkipWithError("no processor share: the rates were not worked out");
    state.counters["answer_bytes"] = double(recorded.size());
}
BENCHMARK(BM_DirectTick)->Unit(benchmark::kMillisecond);

// One Prometheus host standing for 100 instances: a round of seven answers.
void BM_PrometheusTick(benchmark::State& state) {
    App();
    HostPoller host(Prometheus(), nullptr, QString());
    host.SetReportChanges(false);
    host.TakeQueryAnswers(RoundOfAnswers(0), 0);
    int tick = 1;
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<QByteArray> bodies = RoundOfAnswers(tick);
        bytes = 0;
        for (const QByteArray& b : bodies) bytes += size_t(b.size());
        state.ResumeTiming();
        host.TakeQueryAnswers(bodies, tick);
        ++tick;
    }
    if (host.Instances().size() != size_t(kHosts) ||
        !host.Instances().front().Reading.Figures().Used[size_t(HostGauge::Cpu)])
        state.SkipWithError("the instances or their processor shares are missing");
    state.counters["round_bytes"] = double(bytes);
}
BENCHMARK(BM_PrometheusTick)->Unit(benchmark::kMillisecond);

// The parsing alone, of the same answers: what of a tick the text costs.
void BM_ParseOnly(benchmark::State& state) {
    App();
    const bool prometheus = state.range(0) == 1;
    const QByteArray text = MovedExposition(Fixture("node_exporter.txt"), 0);
    const std::vector<QByteArray> round = RoundOfAnswers(0);
    size_t seen = 0;
    for (auto _ : state) {
        if (prometheus) {
            for (const QByteArray& body : round) seen += QueryAnswer::Parse(body).Result.size();
        } else {
            for (int h = 0; h < kHosts; ++h) Exposition::Parse(text, [&](const Exposition::Sample&) { ++seen; });
        }
    }
    benchmark::DoNotOptimize(seen);
    state.SetLabel(prometheus ? "prometheus: the round's seven answers" : "direct: 100 answers");
}
BENCHMARK(BM_ParseOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The heap a host keeps between ticks, once it has figures: its poller, its
// entry and its two readings (the one before, for the rates).
void BM_HeapPerHost(benchmark::State& state) {
    App();
    const QByteArray a = MovedExposition(Fixture("node_exporter.txt"), 0);
    const QByteArray b = MovedExposition(Fixture("node_exporter.txt"), 1);
    const std::vector<QByteArray> roundA = RoundOfAnswers(0), roundB = RoundOfAnswers(1);
    double direct = 0, instance = 0;
    for (auto _ : state) {
        const size_t before = HeapBytes();
        {
            std::vector<std::unique_ptr<HostPoller>> hosts;
            for (int h = 0; h < kHosts; ++h) {
                hosts.push_back(std::make_unique<HostPoller>(Direct(h), nullptr, QString()));
                hosts.back()->SetReportChanges(false);
                hosts.back()->TakeDirectAnswer(a, 0);
                hosts.back()->TakeDirectAnswer(b, 1);
            }
            direct = double(HeapBytes() - before) / kHosts;
        }
        const size_t between = HeapBytes();
        {
            HostPoller host(Prometheus(), nullptr, QString());
            host.SetReportChanges(false);
            host.TakeQueryAnswers(roundA, 0);
            host.TakeQueryAnswers(roundB, 1);
            instance = double(HeapBytes() - between) / kHosts;
        }
    }
    state.counters["direct_host_bytes"] = direct;
    state.counters["prometheus_instance_bytes"] = instance;
}
BENCHMARK(BM_HeapPerHost)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
