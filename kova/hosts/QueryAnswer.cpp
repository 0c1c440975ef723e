/*
 * Parses the JSON of a Prometheus instant query into an Answer of Series, each holding its labels
 * and one value. Every check that fails returns Refused, with Ok false and a message fit to show.
 * One malformed series rejects the whole answer, so a partial result never comes back. An answer
 * whose status is "error" also sets ServerError, which separates the server's own refusal from an
 * answer that could not be read.
 */
#include "kova/hosts/QueryAnswer.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include "kova/hosts/Exposition.h"
#include "kova/hosts/SafeText.h"

namespace QueryAnswer {

namespace {

Answer Refused(const QString& why) {
    Answer a;
    a.Error = why;
    return a;
}

QString Shape(const char* what) {
    // what is source text marked with QT_TRANSLATE_NOOP. It is translated here, when the message
    // is built.
    return QCoreApplication::translate("QueryAnswer", "Prometheus の応答の形が違います（%1）")
        .arg(QCoreApplication::translate("QueryAnswer", what));
}

}  // namespace

QByteArrayView Series::Label(QByteArrayView name) const {
    // Linear search over the labels. An absent label gives an empty view, which matches what
    // NodeSampleBuilder's LabelOf expects.
    for (const auto& [key, value] : Labels)
        if (key == name) return value;
    return {};
}

Answer Parse(QByteArrayView json) {
    // The size is checked before parsing, so an oversized document is never given to
    // QJsonDocument.
    if (json.size() > kMaxBytes)
        return Refused(QCoreApplication::translate("QueryAnswer", "Prometheus の応答が大きすぎます"));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return Refused(QCoreApplication::translate("QueryAnswer", "Prometheus の応答を読めません（%1 バイト目: %2）")
                           .arg(error.offset)
                           .arg(SafeExcerpt(error.errorString(), 60)));
    if (!doc.isObject()) return Refused(Shape(QT_TRANSLATE_NOOP("QueryAnswer", "オブジェクトではありません")));
    const QJsonObject top = doc.object();
    const QJsonValue status = top.value(QLatin1String("status"));
    if (status == QLatin1String("error")) {
        const QString type = top.value(QLatin1String("errorType")).toString();
        const QString text = top.value(QLatin1String("error")).toString();
        Answer a = Refused(QCoreApplication::translate("QueryAnswer", "Prometheus のエラー: %1: %2")
                               .arg(SafeExcerpt(type, 30), SafeExcerpt(text, 160)));
        a.ServerError = true;
        return a;
    }
    if (status != QLatin1String("success"))
        return Refused(Shape(QT_TRANSLATE_NOOP("QueryAnswer", "status がありません")));
    const QJsonValue data = top.value(QLatin1String("data"));
    if (!data.isObject()) return Refused(Shape(QT_TRANSLATE_NOOP("QueryAnswer", "data がありません")));
    // Only the "vector" result type is accepted. Scalar, string and matrix results are refused.
    if (data[QLatin1String("resultType")] != QLatin1String("vector"))
        return Refused(Shape(QT_TRANSLATE_NOOP("QueryAnswer", "ベクトルではありません")));
    const QJsonValue result = data[QLatin1String("result")];
    if (!result.isArray()) return Refused(Shape(QT_TRANSLATE_NOOP("QueryAnswer", "result がありません")));

    Answer a;
    const QJsonArray items = result.toArray();
    a.Result.reserve(size_t(items.size()));
    for (const QJsonValue& item : items) {
        if (!item.isObject())
            return Refused(Shape(QT_TRANSLATE_NOOP("QueryAnswer", "系列がオブジェクトではありません")));
        const QJsonValue metric = item[QLatin1String("metric")];
        const QJsonValue value = item[QLatin1String("value")];
        if (!metric.isObject()) return Refused(Shape(QT_TRANSLATE_NOOP("QueryAnswer", "metric がありません")));
        if (!value.isArray()) return Refused(Shape(QT_TRANSLATE_NOOP("QueryAnswer", "value がありません")));
        const QJsonArray pair = value.toArray();
        // For example, [12.5, "42"] is accepted. A bare number in the second place, or a third
        // element, is refused.
        if (pair.size() != 2 || !pair[0].isDouble() || !pair[1].isString())
            return Refused(Shape(QT_TRANSLATE_NOOP("QueryAnswer", "value が [時刻, \"値\"] ではありません")));
        Series s;
        const QByteArray number = pair[1].toString().toUtf8();
        const std::optional<double> parsed = Exposition::ParseFloat(number);
        if (!parsed) return Refused(Shape(QT_TRANSLATE_NOOP("QueryAnswer", "値が数ではありません")));
        s.Value = *parsed;
        const QJsonObject labels = metric.toObject();
        // kMaxLabels bounds the labels of each series before any are copied.
        if (labels.size() > kMaxLabels) return Refused(Shape(QT_TRANSLATE_NOOP("QueryAnswer", "ラベルが多すぎます")));
        s.Labels.reserve(size_t(labels.size()));
        for (auto it = labels.begin(); it != labels.end(); ++it) {
            if (!it.value().isString())
                return Refused(Shape(QT_TRANSLATE_NOOP("QueryAnswer", "ラベルの値が文字列ではありません")));
            // Keys and values are kept as UTF-8 bytes in the order the object gives them.
            s.Labels.emplace_back(it.key().toUtf8(), it.value().toString().toUtf8());
        }
        a.Result.push_back(std::move(s));
    }
    // Ok is set only after every series has passed its checks. An empty result array still gives
    // Ok with no series.
    a.Ok = true;
    return a;
}

}  // namespace QueryAnswer
