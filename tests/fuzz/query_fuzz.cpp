// libFuzzer target for the instant-query answer: any bytes as a Prometheus
// server's answer. An answer is read whole or refused with a reason, never
// half; what is read, written out as JSON again, reads back the same; and a
// Prometheus host given it for every query of a round stays whole: its
// instances are those the answer names, their shares within 0 to 100.
#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kova/hosts/HostPoller.h"
#include "kova/hosts/QueryAnswer.h"

namespace {

std::string gText;

#define Check(cond)                                                                                     \
    do {                                                                                                \
        if (!(cond)) {                                                                                  \
            std::fprintf(stderr, "query_fuzz: %s failed (line %d)\n", #cond, __LINE__);                 \
            std::fprintf(stderr, "text %s\n", QByteArray::fromStdString(gText).toHex(' ').constData()); \
            std::abort();                                                                               \
        }                                                                                               \
    } while (false)

QByteArray Written(const QueryAnswer::Answer& a) {
    QJsonArray result;
    for (const QueryAnswer::Series& s : a.Result) {
        QJsonObject metric;
        for (const auto& [name, value] : s.Labels) metric.insert(QString::fromUtf8(name), QString::fromUtf8(value));
        QString value;
        if (std::isnan(s.Value))
            value = QStringLiteral("NaN");
        else if (std::isinf(s.Value))
            value = s.Value > 0 ? QStringLiteral("+Inf") : QStringLiteral("-Inf");
        else
            value = QString::number(s.Value, 'g', 17);
        result.append(
            QJsonObject{{QStringLiteral("metric"), metric}, {QStringLiteral("value"), QJsonArray{1.5, value}}});
    }
    const QJsonObject data{{QStringLiteral("resultType"), QStringLiteral("vector")},
                           {QStringLiteral("result"), result}};
    return QJsonDocument(
               QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

bool Same(const QueryAnswer::Answer& a, const QueryAnswer::Answer& b) {
    if (a.Result.size() != b.Result.size()) return false;
    for (size_t i = 0; i < a.Result.size(); ++i) {
        const QueryAnswer::Series &x = a.Result[i], &y = b.Result[i];
        if (x.Labels != y.Labels) return false;
        if (!(x.Value == y.Value || (std::isnan(x.Value) && std::isnan(y.Value)))) return false;
    }
    return true;
}

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "query_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    App();
    gText.assign(reinterpret_cast<const char*>(data), size);
    const QByteArray bytes(gText.data(), qsizetype(gText.size()));
    const QueryAnswer::Answer a = QueryAnswer::Parse(bytes);
    Check(a.Ok == a.Error.isEmpty());
    if (!a.Ok) {
        Check(a.Result.empty());
        for (QChar c : a.Error) Check(c.unicode() >= 0x20);
        return 0;
    }
    for (const QueryAnswer::Series& s : a.Result) Check(s.Labels.size() <= size_t(QueryAnswer::kMaxLabels));
    const QueryAnswer::Answer again = QueryAnswer::Parse(Written(a));
    Check(again.Ok);
    Check(Same(a, again));

    // Every query of a round answered with it, twice.
    HostEntry entry;
    entry.URL = QStringLiteral("http://prom:9090");
    entry.Match = QStringLiteral("job=\"node\"");
    HostPoller poller(entry, nullptr, QString());
    poller.SetReportChanges(false);
    const std::vector<QByteArray> bodies(size_t(poller.Queries().size()), bytes);
    poller.TakeQueryAnswers(bodies, 1.0);
    poller.TakeQueryAnswers(bodies, 2.0);
    // Up whenever the answer names an instance; a Match that selects none is said.
    Check(poller.State().Up() == !a.Result.empty());
    Check(poller.Instances().size() <= a.Result.size());
    for (const HostInstance& i : poller.Instances())
        for (const std::optional<int32_t>& used : i.Reading.Figures().Used)
            if (used) Check(*used >= 0 && *used <= 100);
    return 0;
}
