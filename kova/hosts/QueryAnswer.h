#pragma once
// The answer of a Prometheus server's instant query (/api/v1/query), JSON:
// {"status":"success","data":{"resultType":"vector","result":[{"metric":{...},
// "value":[time,"value"]}]}}, or {"status":"error","errorType":..,"error":..}.
// Nothing about its shape is taken on trust: anything else is refused with a
// reason, never half read.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <utility>
#include <vector>

namespace QueryAnswer {

// Answers are capped before they are parsed; this is the parser's own bound.
constexpr qsizetype kMaxBytes = 4 * 1024 * 1024;
// A series with more labels than this is refused.
constexpr int kMaxLabels = 64;

struct Series {
    // By name; "__name__" among them where the query keeps it.
    std::vector<std::pair<QByteArray, QByteArray>> Labels;
    double Value = 0;
    // The label's value; empty when the series has no such label.
    QByteArrayView Label(QByteArrayView name) const;
};

struct Answer {
    bool Ok = false;
    QString Error;             // why not, fit to show
    bool ServerError = false;  // Error is the server's own, from an answer of the right shape
    std::vector<Series> Result;
};

// An instant vector, or the server's own error, or why the text is neither.
Answer Parse(QByteArrayView json);

}  // namespace QueryAnswer
