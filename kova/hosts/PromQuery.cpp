/*
 * Builds PromQL text and request URLs for a Prometheus host. MatchProblem checks the Match string
 * from the hosts file with a small hand-written scanner. GaugeQuery and UpQuery put fixed matchers
 * and Match inside braces, and QueryUrl places a query on the server's /api/v1/query path.
 * Selector inserts match exactly as written, so only text that MatchProblem accepts is sure to
 * give a well-formed selector.
 */
#include "kova/hosts/PromQuery.h"

#include <QCoreApplication>

namespace PromQuery {

namespace {
bool NameStart(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool NameChar(QChar c) { return NameStart(c) || (c >= u'0' && c <= u'9'); }
bool Blank(QChar c) { return c == u' ' || c == u'\t'; }

// The selector of a query: its own matchers first, then the host's.
QString Selector(const QString& own, const QString& match) {
    const QString m = match.trimmed();
    // own `a="1"` with match ` job="x" ` gives `{a="1",job="x"}`. An empty own gives `{job="x"}`,
    // and both empty give `{}`.
    return QLatin1Char('{') + own + (own.isEmpty() || m.isEmpty() ? QString() : QStringLiteral(",")) + m +
           QLatin1Char('}');
}
}  // namespace

QString MatchProblem(const QString& match) {
    const QString m = match;
    qsizetype i = 0;
    const auto skip = [&] {
        while (i < m.size() && Blank(m[i])) ++i;
    };
    // Characters below space and DEL are refused anywhere, even inside quoted values.
    for (QChar c : m)
        if (c < u' ' || c == QChar(0x7F)) return QCoreApplication::translate("PromQuery", "Match に制御文字があります");
    skip();
    // A Match made only of blanks counts as empty.
    if (i == m.size()) return QCoreApplication::translate("PromQuery", "Match が空です");
    while (i < m.size()) {
        const qsizetype start = i;
        // Positions in the messages are 1-based, hence i + 1.
        if (!NameStart(m[i]))
            return QCoreApplication::translate("PromQuery", "Match の %1 文字目にラベル名がありません").arg(i + 1);
        while (i < m.size() && NameChar(m[i])) ++i;
        if (QStringView(m).sliced(start, i - start) == u"__name__")
            return QCoreApplication::translate("PromQuery", "Match に __name__ は使えません");
        skip();
        // The two-character operators are tested first. Otherwise "=~" would be read as "=", and
        // "~" would then fail as a quote.
        if (m.mid(i, 2) == u"=~" || m.mid(i, 2) == u"!~" || m.mid(i, 2) == u"!=")
            i += 2;
        else if (i < m.size() && m[i] == u'=')
            i += 1;
        else
            return QCoreApplication::translate("PromQuery", "Match の %1 文字目に = != =~ !~ のどれかがありません")
                .arg(i + 1);
        skip();
        if (i == m.size() || (m[i] != u'"' && m[i] != u'\'' && m[i] != u'`'))
            return QCoreApplication::translate("PromQuery", "Match の %1 文字目に引用符で囲んだ値がありません")
                .arg(i + 1);
        const QChar quote = m[i++];
        bool closed = false;
        while (i < m.size()) {
            const QChar c = m[i++];
            if (c == quote) {
                closed = true;
                break;
            }
            // In double or single quotes a backslash skips the next character, so `"a\"b"` stays
            // open past `\"`. Backticks take no escapes.
            if (c == u'\\' && quote != u'`') ++i;
        }
        if (!closed) return QCoreApplication::translate("PromQuery", "Match の値が閉じていません");
        skip();
        // A comma followed only by blanks also ends the loop here, so a trailing comma is
        // accepted.
        if (i == m.size()) break;
        if (m[i] != u',')
            return QCoreApplication::translate("PromQuery", "Match の %1 文字目に「,」がありません").arg(i + 1);
        ++i;
        skip();
    }
    return QString();
}

QString GaugeQuery(HostGauge gauge, const QString& match) {
    switch (gauge) {
        case HostGauge::Physical:
            return Selector(QStringLiteral("__name__=~\"node_memory_MemTotal_bytes|node_memory_MemAvailable_bytes\""),
                            match);
        case HostGauge::PageFile:
            return Selector(QStringLiteral("__name__=~\"node_memory_SwapTotal_bytes|node_memory_SwapFree_bytes\""),
                            match);
        case HostGauge::Cpu:
            // Summing by job, instance and mode drops both the cpu label and the metric name.
            // ImpliedMetric gives the name back, and the absent cpu label makes ProcessorNumber
            // use slot 0.
            return QStringLiteral("sum by (job, instance, mode) (node_cpu_seconds_total") + Selector(QString(), match) +
                   QLatin1Char(')');
        case HostGauge::Drive:
            // The server already limits the file system series to mountpoint "/".
            return Selector(QStringLiteral("__name__=~\"node_filesystem_(size|free|avail)_bytes\",mountpoint=\"/\""),
                            match);
        case HostGauge::Network:
            return Selector(QStringLiteral("__name__=~\"node_network_(receive_bytes_total|transmit_bytes_total|"
                                           "speed_bytes|up)|node_time_seconds\",device!=\"lo\""),
                            match);
        case HostGauge::Temperature:
            return Selector(QStringLiteral("__name__=~\"node_hwmon_temp_(celsius|crit_celsius|max_celsius)|"
                                           "node_thermal_zone_temp\""),
                            match);
    }
    return QString();
}

QString UpQuery(const QString& match) { return QStringLiteral("up") + Selector(QString(), match); }

QByteArray ImpliedMetric(HostGauge gauge) {
    return gauge == HostGauge::Cpu ? QByteArrayLiteral("node_cpu_seconds_total") : QByteArray();
}

QUrl QueryUrl(const QUrl& server, const QString& query) {
    QUrl url = server;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + QStringLiteral("/api/v1/query"));
    // Every byte but the unreserved ones encoded: a "+" of a regular
    // expression must not arrive as a blank.
    url.setQuery(QStringLiteral("query=") + QString::fromLatin1(QUrl::toPercentEncoding(query)), QUrl::StrictMode);
    // Any fragment of the server address is not part of the query address.
    url.setFragment(QString());
    return url;
}

}  // namespace PromQuery
