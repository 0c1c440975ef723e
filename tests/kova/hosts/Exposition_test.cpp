// The text exposition parser: what node_exporter and other exporters write,
// and the lines Prometheus itself would refuse.
#include "kova/hosts/Exposition.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Each sample is copied into plain std::string and owned vectors, so the tests can compare names
// and labels with ordinary equality after Parse has returned.
struct Taken {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Labels;
    double Value;
    std::optional<int64_t> Timestamp;
};

// Runs Exposition::Parse over the text and keeps every sample the callback receives, in arrival
// order. Samples that came before a refused line stay in the result, and the error checks below
// count them. Parse's result is stored in error only when a pointer is given, and the tests read
// an empty optional as success.
std::vector<Taken> TakeAll(QByteArrayView text, std::optional<Exposition::ParseError>* error = nullptr) {
    std::vector<Taken> out;
    const auto e = Exposition::Parse(text, [&](const Exposition::Sample& s) {
        // TimestampMs is copied as an optional, so a line without a timestamp stays nullopt rather
        // than becoming 0.
        Taken t{s.Name.toByteArray().toStdString(), {}, s.Value, s.TimestampMs};
        for (const Exposition::Label& l : s.Labels)
            t.Labels.emplace_back(l.Name.toByteArray().toStdString(), l.Value.toByteArray().toStdString());
        out.push_back(t);
    });
    if (error) *error = e;
    return out;
}

// Only five lines here are samples: the HELP, TYPE, bare "#", free-comment and "#HELP" lines, and
// the blank line, must all pass without a sample or an error.
TEST(Exposition, ReadsHelpTypeLabelsEscapesAndTimestamps) {
    const QByteArray text =
        "# HELP node_memory_MemTotal_bytes Memory information field MemTotal_bytes.\n"
        "# TYPE node_memory_MemTotal_bytes gauge\n"
        "node_memory_MemTotal_bytes 2.5275899904e+10\n"
        "#\n"
        "# a free comment { with \" anything\n"
        "#HELP not a help line\n"
        "\n"
        "esc{path=\"C:\\\\dir\",say=\"\\\"hi\\\"\",nl=\"a\\nb\",tab=\"\\t\"} 1\n"
        "  spaced { a = \"b\" , } \t 3  \t 1700000000000 \r\n"
        "neg_time -1 -5\n"
        "last_line_without_end{le=\"+Inf\"} +Inf";
    std::optional<Exposition::ParseError> error;
    const std::vector<Taken> got = TakeAll(text, &error);
    // error->Line is streamed only when the assertion fails, which is exactly when error holds a
    // value.
    ASSERT_FALSE(error) << error->Line << ": " << error->What.toStdString();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].Name, "node_memory_MemTotal_bytes");
    // 2.5275899904e+10 is 25275899904, an exact double.
    EXPECT_EQ(got[0].Value, 25275899904.0);
    EXPECT_TRUE(got[0].Labels.empty());
    // Labels come out in the order they were written: path, say, nl, tab.
    ASSERT_EQ(got[1].Labels.size(), 4u);
    EXPECT_EQ(got[1].Labels[0], std::make_pair(std::string("path"), std::string("C:\\dir")));
    EXPECT_EQ(got[1].Labels[1].second, "\"hi\"");
    EXPECT_EQ(got[1].Labels[2].second, "a\nb");
    // An escape Prometheus does not know keeps its backslash.
    EXPECT_EQ(got[1].Labels[3].second, "\\t");
    // Spaces and tabs around the name, braces, '=', the trailing comma, the value and the
    // timestamp, and a CR before the LF, are all accepted.
    EXPECT_EQ(got[2].Name, "spaced");
    EXPECT_EQ(got[2].Labels, (std::vector<std::pair<std::string, std::string>>{{"a", "b"}}));
    EXPECT_EQ(got[2].Timestamp, 1700000000000);
    EXPECT_EQ(got[3].Value, -1);
    // A negative value and a negative timestamp are both accepted: -1 and -5.
    EXPECT_EQ(got[3].Timestamp, -5);
    // The last line has no newline, and it is still read. Its label text "+Inf" stays text, while
    // the value "+Inf" becomes positive infinity.
    EXPECT_EQ(got[4].Labels[0].second, "+Inf");
    EXPECT_TRUE(std::isinf(got[4].Value) && got[4].Value > 0);
}

TEST(Exposition, PassesRepeatedSeriesOnAsTheyCome) {
    // Counting a series once is the reader's business (NodeSampleBuilder).
    const std::vector<Taken> got = TakeAll("a{x=\"1\"} 1\na{x=\"1\"} 2\n");
    // Both identical lines arrive as separate samples, and the second carries value 2.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].Value, 2);
}

TEST(Exposition, ReadsVeryLongLinesAndEscapesInThem) {
    // Each value is 1 MiB of 'v' with a \" escape at 5000 and 5001. Unescaped, it is one byte
    // shorter (2^20 - 1), with the quote at index 5000. The line after it must still parse.
    QByteArray value(1 << 20, 'v');
    value[5000] = '\\';
    value[5001] = '"';
    const QByteArray text = "long{a=\"" + value + "\",b=\"" + value + "\"} 7\nnext 8\n";
    const std::vector<Taken> got = TakeAll(text);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].Labels[0].second.size(), size_t(1 << 20) - 1);
    EXPECT_EQ(got[0].Labels[0].second[5000], '"');
    EXPECT_EQ(got[0].Labels[1].second, got[0].Labels[0].second);
    EXPECT_EQ(got[1].Value, 8);
}

TEST(Exposition, ReadsARealNodeExporterAnswerWhole) {
    QFile f(QStringLiteral(KOVA_HOSTS_FIXTURES "/node_exporter.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    std::optional<Exposition::ParseError> error;
    const std::vector<Taken> got = TakeAll(text, &error);
    ASSERT_FALSE(error) << error->Line << ": " << error->What.toStdString();
    // One sample for every line that is not a comment.
    size_t samples = 0;
    // Splitting on '\n' leaves an empty last piece after the final newline, and that piece is
    // skipped like a blank line.
    for (const QByteArray& line : text.split('\n'))
        if (!line.isEmpty() && !line.startsWith('#')) ++samples;
    EXPECT_EQ(got.size(), samples);
}

// Line is the 1-based line the parser must name, and Says is a piece that must appear in its
// reason.
struct Broken {
    const char* Text;
    int64_t Line;
    const char* Says;  // a piece of the reason
};

TEST(Exposition, RefusesTheFirstBrokenLineAndTakesNothingAfterIt) {
    const Broken cases[] = {
        {"m\n", 1, "値がありません"},
        {"m{a=\"b\"}\n", 1, "値がありません"},
        {"ok 1\nm abc\n", 2, "数ではありません"},
        {"m 1 2 3\n", 1, "余分な文字"},
        {"m 1 1.5\n", 1, "整数ではありません"},
        {"m{a=\"b} 1\n", 1, "閉じていません"},
        {"m{a=\"b\\", 1, "閉じていません"},
        {"m{a=b} 1\n", 1, "\" で始まりません"},
        {"m{a=\"1\",a=\"2\"} 1\n", 1, "重複"},
        {"m{1a=\"x\"} 1\n", 1, "ラベル名がありません"},
        {"m{a=\"b\" c=\"d\"} 1\n", 1, "\",\" か \"}\""},
        {"m{a=\"b\"}1\n", 1, "空白がありません"},
        {"m-x 1\n", 1, "空白がありません"},
        {"9m 1\n", 1, "メトリクス名で始まりません"},
        {"{a=\"b\"} 1\n", 1, "メトリクス名で始まりません"},
        {"# TYPE m\n", 1, "型がありません"},
        {"# TYPE m weird\n", 1, "知られていません"},
        {"# TYPE m gauge extra\n", 1, "余分な文字"},
        {"# HELP\n", 1, "メトリクス名がありません"},
        {"m +-1\n", 1, "数ではありません"},
        {"m -nan\n", 1, "数ではありません"},
        {"m 1e999\n", 1, "数ではありません"},
        {"m 0x10\n", 1, "数ではありません"},
        {"<html><body>Not Found</body></html>\n", 1, "メトリクス名で始まりません"},
        {"a 1\nb 2\n\xff\xfe\n", 3, "メトリクス名で始まりません"},
    };
    for (const Broken& c : cases) {
        std::optional<Exposition::ParseError> error;
        const std::vector<Taken> got = TakeAll(QByteArrayView(c.Text), &error);
        ASSERT_TRUE(error) << c.Text;
        EXPECT_EQ(error->Line, c.Line) << c.Text;
        EXPECT_TRUE(error->What.contains(QString::fromUtf8(c.Says))) << c.Text << " -> " << error->What.toStdString();
        // Line - 1 samples means every good line before the broken one was delivered and nothing
        // after it. For "ok 1\nm abc\n", that is one sample.
        EXPECT_EQ(got.size(), size_t(c.Line - 1)) << c.Text;
    }
}

TEST(Exposition, RefusesMoreLabelsThanItKeeps) {
    QByteArray line = "m{";
    // i runs from 0 to kMaxLabels inclusive, which makes kMaxLabels + 1 distinct labels, one more
    // than allowed. The trailing comma before '}' is accepted syntax, so the count is what gets
    // refused.
    for (int i = 0; i <= Exposition::kMaxLabels; ++i) line += "l" + QByteArray::number(i) + "=\"v\",";
    line += "} 1\n";
    std::optional<Exposition::ParseError> error;
    TakeAll(line, &error);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->What.contains(QStringLiteral("多すぎます")));
}

TEST(Exposition, ReasonsShowNoControlCharactersOfTheAnswer) {
    std::optional<Exposition::ParseError> error;
    // The value holds an ESC sequence and a BEL. Whatever part of the line the reason quotes, no
    // character below 0x20 may reach it.
    TakeAll("m \x1b[31mred\x07\n", &error);
    ASSERT_TRUE(error);
    for (QChar c : error->What) EXPECT_FALSE(c.unicode() < 0x20) << error->What.toStdString();
}

TEST(Exposition, FloatsAsPrometheusReadsThem) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* Text;
        std::optional<double> Value;
    } cases[] = {
        {"0", 0},
        {"-0.25E-3", -0.00025},
        {"1.5e+09", 1.5e9},
        {"+7", 7},
        {".5", 0.5},
        {"5.", 5},
        {"+Inf", inf},
        {"-Inf", -inf},
        {"inf", inf},
        {"Infinity", inf},
        {"1e-400", 0},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"--1", std::nullopt},
        {"1e", std::nullopt},
        {"1,5", std::nullopt},
        {"0x1p-2", std::nullopt},
        {"1e999", std::nullopt},
        {"+NaN", std::nullopt},
        {" 1", std::nullopt},
        {"1_000", std::nullopt},
    };
    // nullopt means refused. "1e-400" underflows to 0 and is taken, while "1e999" overflows and is
    // refused. Hex floats, signs without digits, separators and leading spaces are refused too.
    for (const auto& c : cases) EXPECT_EQ(Exposition::ParseFloat(c.Text), c.Value) << c.Text;
    // NaN is checked apart from the table, because NaN never compares equal to itself and
    // EXPECT_EQ would fail.
    const std::optional<double> nan = Exposition::ParseFloat("NaN");
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(*nan));
}

}  // namespace
