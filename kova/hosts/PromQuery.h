#pragma once
// What a Prometheus host asks its server at every tick: one instant query per
// gauge it shows, each for all the instances its Match selects, and one for
// the instances' own state (up). The metrics of one gauge come in one query
// so that they are of one scrape, as those of a direct reading are.

#include <QString>
#include <QUrl>

#include "kova/hosts/HostFigures.h"

namespace PromQuery {

// Why match is not a list of PromQL label matchers (name, one of = != =~ !~,
// a quoted string; separated by commas); empty when it is. The metric name
// is the query's own, so "__name__" is refused.
QString MatchProblem(const QString& match);

// The query of a gauge. The processor's counters are summed per instance and
// mode on the server: what is left to do here is what a direct reading does
// after its own sum.
QString GaugeQuery(HostGauge gauge, const QString& match);
// The state of the selected targets: 1 up, 0 down.
QString UpQuery(const QString& match);
// The metric name of the series of a query that drops it (the processor's sum).
QByteArray ImpliedMetric(HostGauge gauge);

// The server's instant-query address for query (the server's own path kept,
// so a server behind a path prefix is reached too).
QUrl QueryUrl(const QUrl& server, const QString& query);

}  // namespace PromQuery
