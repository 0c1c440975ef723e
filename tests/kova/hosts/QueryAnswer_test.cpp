// The instant-query answer: a vector as Prometheus sends it, the server's own
// errors, and every shape that is not what a vector answer must be.
#include "kova/hosts/QueryAnswer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

namespace {

// Reads a fixture from the KOVA_HOSTS_FIXTURES folder. A file that cannot be opened gives an empty
// byte array, so a missing fixture reaches Parse as empty input and fails as a refusal instead of
// crashing the test.
QByteArray Fixture(const char* name) {
    QFile f(QStringLiteral(KOVA_HOSTS_FIXTURES "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(QueryAnswer, ReadsARealVectorAnswer) {
    const QueryAnswer::Answer a = QueryAnswer::Parse(Fixture("prom_physical.json"));
    ASSERT_TRUE(a.Ok) << a.Error.toStdString();
    // The physical fixture holds four series. Each must carry job "node" and a loopback instance,
    // and exactly two must be MemTotal with the same exact byte count.
    ASSERT_EQ(a.Result.size(), 4u);
    int totals = 0;
    for (const QueryAnswer::Series& s : a.Result) {
        EXPECT_EQ(s.Label("job"), "node");
        EXPECT_TRUE(s.Label("instance").startsWith("127.0.0.1:"));
        if (s.Label("__name__") == "node_memory_MemTotal_bytes") {
            ++totals;
            EXPECT_EQ(s.Value, 25275899904.0);
        }
    }
    EXPECT_EQ(totals, 2);
    // Asking for a label the series lacks gives an empty value, not an error.
    EXPECT_TRUE(a.Result.front().Label("absent").isEmpty());
}

TEST(QueryAnswer, ReadsSpecialValuesAndAnEmptyVector) {
    const QueryAnswer::Answer a =
        QueryAnswer::Parse(R"({"status":"success","warnings":["w"],"data":{"resultType":"vector","result":[)"
                           R"({"metric":{},"value":[1,"NaN"]},{"metric":{"a":"\u00e9\"x"},"value":[1.5,"-Inf"]},)"
                           R"({"metric":{"__name__":"m"},"value":[2,"8.559999999999999"]}]}})");
    ASSERT_TRUE(a.Ok) << a.Error.toStdString();
    ASSERT_EQ(a.Result.size(), 3u);
    EXPECT_TRUE(std::isnan(a.Result[0].Value));
    EXPECT_EQ(a.Result[1].Label("a"), QByteArray("\xc3\xa9\"x"));
    EXPECT_TRUE(std::isinf(a.Result[1].Value));
    // The decimal string must convert to the very same double as the literal, so exact equality is
    // the right check.
    EXPECT_EQ(a.Result[2].Value, 8.559999999999999);
    EXPECT_TRUE(QueryAnswer::Parse(Fixture("prom_temperature.json")).Ok);
}

TEST(QueryAnswer, GivesTheServersOwnError) {
    // A status of "error" is not Ok. Error must carry both the server's errorType and its error
    // text.
    const QueryAnswer::Answer a = QueryAnswer::Parse(Fixture("prom_error.json"));
    ASSERT_FALSE(a.Ok);
    EXPECT_TRUE(a.Error.contains(QStringLiteral("bad_data"))) << a.Error.toStdString();
    EXPECT_TRUE(a.Error.contains(QStringLiteral("parse error"))) << a.Error.toStdString();
}

TEST(QueryAnswer, RefusesEveryOtherShape) {
    // Each case breaks one rule. Empty or non-JSON text, a bare array, or an object without status
    // fail first. An unknown status, data that is not an object, a matrix or scalar result type,
    // or a result that is not an array fail next. A result element can also fail: no metric, a
    // number where the value string belongs, a string timestamp, three value items, an unparseable
    // value, a non-string label, or an array metric. Text trailing the JSON fails as well.
    const char* cases[] = {
        "",
        "garbage",
        "[]",
        "{}",
        R"({"status":"success"})",
        R"({"status":"maybe","data":{"resultType":"vector","result":[]}})",
        R"({"status":"success","data":[]})",
        R"({"status":"success","data":{"resultType":"matrix","result":[]}})",
        R"({"status":"success","data":{"resultType":"scalar","result":[1,"2"]}})",
        R"({"status":"success","data":{"resultType":"vector","result":{}}})",
        R"({"status":"success","data":{"resultType":"vector","result":[1]}})",
        R"({"status":"success","data":{"resultType":"vector","result":[{"value":[1,"2"]}]}})",
        R"({"status":"success","data":{"resultType":"vector","result":[{"metric":{},"value":[1,2]}]}})",
        R"({"status":"success","data":{"resultType":"vector","result":[{"metric":{},"value":["1","2"]}]}})",
        R"({"status":"success","data":{"resultType":"vector","result":[{"metric":{},"value":[1,"2",3]}]}})",
        R"({"status":"success","data":{"resultType":"vector","result":[{"metric":{},"value":[1,"two"]}]}})",
        R"({"status":"success","data":{"resultType":"vector","result":[{"metric":{"a":1},"value":[1,"2"]}]}})",
        R"({"status":"success","data":{"resultType":"vector","result":[{"metric":[],"value":[1,"2"]}]}})",
        R"({"status":"success","data":{"resultType":"vector","result":[]}} trailing)",
    };
    for (const char* text : cases) {
        const QueryAnswer::Answer a = QueryAnswer::Parse(QByteArrayView(text));
        // Every refusal must give Ok false, the shared message prefix and no partial result.
        EXPECT_FALSE(a.Ok) << text;
        EXPECT_TRUE(a.Error.startsWith(QStringLiteral("Prometheus の応答"))) << text << ": " << a.Error.toStdString();
        EXPECT_TRUE(a.Result.empty()) << text;
    }
    // The reason says what was wrong, in words that read.
    EXPECT_EQ(QueryAnswer::Parse(cases[7]).Error,
              QStringLiteral("Prometheus の応答の形が違います（ベクトルではありません）"));
}

TEST(QueryAnswer, RefusesDeepNestingAndTooManyLabels) {
    // Nesting 5000 arrays deep must be refused rather than followed.
    const QByteArray deep = QByteArray(5000, '[') + QByteArray(5000, ']');
    EXPECT_FALSE(QueryAnswer::Parse(deep).Ok);
    QByteArray labels;
    // The loop runs kMaxLabels + 1 times, from i = 0 to kMaxLabels inclusive, so the metric has
    // one label over the cap. Each entry ends in a comma, and chop(1) drops the last one.
    for (int i = 0; i <= QueryAnswer::kMaxLabels; ++i) labels += "\"l" + QByteArray::number(i) + "\":\"v\",";
    labels.chop(1);
    const QByteArray many = R"({"status":"success","data":{"resultType":"vector","result":[{"metric":{)" + labels +
                            R"(},"value":[1,"2"]}]}})";
    EXPECT_FALSE(QueryAnswer::Parse(many).Ok);
}

TEST(QueryAnswer, RefusesMoreThanTheCapUnread) {
    // kMaxBytes + 1 spaces follow a valid answer. Whitespace alone pushes the input past the cap,
    // so the refusal can only come from the size check.
    QByteArray big(QueryAnswer::kMaxBytes + 1, ' ');
    big.prepend(R"({"status":"success","data":{"resultType":"vector","result":[]}})");
    const QueryAnswer::Answer a = QueryAnswer::Parse(big);
    EXPECT_FALSE(a.Ok);
    EXPECT_TRUE(a.Error.contains(QStringLiteral("大きすぎます")));
}

TEST(QueryAnswer, AnErrorOfTheServerIsShownWithoutItsControlCharacters) {
    // errorType carries an escape sequence, and error carries a newline and U+202E.
    const QueryAnswer::Answer a =
        QueryAnswer::Parse(R"({"status":"error","errorType":"x\u001b[2J","error":"line\nbreak\u202eevil"})");
    ASSERT_FALSE(a.Ok);
    // No character of the shown Error may be a control below 0x20 or U+202E.
    for (QChar c : a.Error) {
        EXPECT_FALSE(c.unicode() < 0x20) << a.Error.toStdString();
        EXPECT_NE(c.unicode(), 0x202E);
    }
}

}  // namespace
