#include "kova/hosts/QueryAnswer.h"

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
    return QStringLiteral("Prometheus の応答の形が違います（%1）").arg(QString::fromUtf8(what));
}

}  // namespace

QByteArrayView Series::Label(QByteArrayView name) const {
    for (const auto& [key, value] : Labels)
        if (key == name) return value;
    return {};
}

Answer Parse(QByteArrayView json) {
    if (json.size() > kMaxBytes) return Refused(QStringLiteral("Prometheus の応答が大きすぎます"));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return Refused(QStringLiteral("Prometheus の応答を読めません（%1 バイト目: %2）")
                           .arg(error.offset)
                           .arg(SafeExcerpt(error.errorString(), 60)));
    if (!doc.isObject()) return Refused(Shape("オブジェクトではありません"));
    const QJsonObject top = doc.object();
    const QJsonValue status = top.value(QLatin1String("status"));
    if (status == QLatin1String("error")) {
        const QString type = top.value(QLatin1String("errorType")).toString();
        const QString text = top.value(QLatin1String("error")).toString();
        return Refused(
            QStringLiteral("Prometheus のエラー: %1: %2").arg(SafeExcerpt(type, 30), SafeExcerpt(text, 160)));
    }
    if (status != QLatin1String("success")) return Refused(Shape("status がありません"));
    const QJsonValue data = top.value(QLatin1String("data"));
    if (!data.isObject()) return Refused(Shape("data がありません"));
    if (data[QLatin1String("resultType")] != QLatin1String("vector")) return Refused(Shape("ベクトルではありません"));
    const QJsonValue result = data[QLatin1String("result")];
    if (!result.isArray()) return Refused(Shape("result がありません"));

    Answer a;
    const QJsonArray items = result.toArray();
    a.Result.reserve(size_t(items.size()));
    for (const QJsonValue& item : items) {
        if (!item.isObject()) return Refused(Shape("系列がオブジェクトではありません"));
        const QJsonValue metric = item[QLatin1String("metric")];
        const QJsonValue value = item[QLatin1String("value")];
        if (!metric.isObject()) return Refused(Shape("metric がありません"));
        if (!value.isArray()) return Refused(Shape("value がありません"));
        const QJsonArray pair = value.toArray();
        if (pair.size() != 2 || !pair[0].isDouble() || !pair[1].isString())
            return Refused(Shape("value が [時刻, \"値\"] ではありません"));
        Series s;
        const QByteArray number = pair[1].toString().toUtf8();
        const std::optional<double> parsed = Exposition::ParseFloat(number);
        if (!parsed) return Refused(Shape("値が数ではありません"));
        s.Value = *parsed;
        const QJsonObject labels = metric.toObject();
        if (labels.size() > kMaxLabels) return Refused(Shape("ラベルが多すぎます"));
        s.Labels.reserve(size_t(labels.size()));
        for (auto it = labels.begin(); it != labels.end(); ++it) {
            if (!it.value().isString()) return Refused(Shape("ラベルの値が文字列ではありません"));
            s.Labels.emplace_back(it.key().toUtf8(), it.value().toString().toUtf8());
        }
        a.Result.push_back(std::move(s));
    }
    a.Ok = true;
    return a;
}

}  // namespace QueryAnswer
