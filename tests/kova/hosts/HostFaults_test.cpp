// A server that answers slowly, with nonsense, with an error, with 100 MiB,
// with a redirect elsewhere, over TLS nobody vouches for, or without the
// token: the host goes down with the reason, says so once, the bar's own
// timer keeps its time meanwhile, memory stays bounded, and the host comes
// back by itself once the server behaves.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTimer>
#include <sstream>

#include "kova/hosts/HostPoller.h"
#include "tests/kova/hosts/ServerProcess.h"
#include "tests/support/ScopedLanguage.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempFolder.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
// Set only under AddressSanitizer, where LiveHeapBytes asks the sanitizer's allocator instead of
// glibc's mallinfo2.
#define KOVA_ASAN_HEAP 1
#endif
#endif

using namespace hosttest;

namespace {

// Runs the fake_exporter.py script through ServerProcess and serves the node_exporter fixture. The
// tests switch its behavior between requests by rewriting the mode file with SetMode. The script's
// stats.json is read back through Stats.
class FakeExporter {
public:
    // The mode file is written as "good" before the server starts, so it exists on the first
    // request. folder_ is a reference, so the TempFolder must outlive this object.
    explicit FakeExporter(const TempFolder& folder, bool tls = false) : folder_(folder) {
        SetMode("good");
        QStringList args{QStringLiteral(KOVA_HOSTS_TESTS "/fake_exporter.py"),
                         QStringLiteral("--port"),
                         QStringLiteral("{port}"),
                         QStringLiteral("--metrics"),
                         QStringLiteral(KOVA_HOSTS_FIXTURES "/node_exporter.txt"),
                         QStringLiteral("--mode-file"),
                         folder.File(QStringLiteral("mode")),
                         QStringLiteral("--stats"),
                         folder.File(QStringLiteral("stats.json"))};
        if (tls) {
            const QString cert = folder.File(QStringLiteral("cert.pem")), key = folder.File(QStringLiteral("key.pem"));
            QProcess openssl;
            openssl.start(
                QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                 QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
            EXPECT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0)
                << "openssl (scripts/install-deps.sh installs it): " << openssl.errorString().toStdString();
            args << QStringLiteral("--tls") << cert << key;
        }
        // started_ keeps Start's result, because each test asserts on Started() and prints
        // Problem() when it is false.
        started_ = server_.Start(QStringLiteral("python3"), args, folder.File(QStringLiteral("fake.log")));
    }
    bool Started() const { return started_; }
    std::string Problem() const { return server_.Problem(); }
    void SetMode(const char* mode) const { folder_.Write(QStringLiteral("mode"), mode); }
    QString Url(bool tls = false) const {
        return QStringLiteral("%1://127.0.0.1:%2/metrics").arg(tls ? "https" : "http").arg(server_.Port());
    }
    int Port() const { return server_.Port(); }
    // Reread on every call. A missing or unparsable stats.json gives an empty object, since
    // fromJson then yields a null document.
    QJsonObject Stats() const { return QJsonDocument::fromJson(folder_.Read(QStringLiteral("stats.json"))).object(); }

private:
    const TempFolder& folder_;
    ServerProcess server_;
    bool started_ = false;
};

// The bytes the program holds on its heap now (under the address sanitizer,
// without what its quarantine keeps of freed blocks).
size_t LiveHeapBytes() {
#ifdef KOVA_ASAN_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    // uordblks is the bytes in use from the main arena, and hblkhd is the bytes in separately
    // mmapped blocks. Their sum is the live heap.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// A 50 ms timer, as the bar's own timers tick: how late it came, and the
// most heap the program held at its ticks.
class TimerWatch {
public:
    TimerWatch() {
        clock_.start();
        // PreciseTimer keeps the measured gaps close to 50 ms, so a long gap shows the event loop
        // was blocked rather than the timer being coarse.
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            // worst_ keeps the largest gap in ms between consecutive ticks, and every tick also
            // samples the heap into heapMost_.
            worst_ = std::max(worst_, now - last_);
            last_ = now;
            heapMost_ = std::max(heapMost_, LiveHeapBytes());
        });
        timer_.start();
    }
    // The longest gap between two ticks since the last call.
    qint64 TakeWorstGap() {
        // last_ is moved to now, so time spent before this call is not counted as a gap in the
        // next measurement.
        last_ = clock_.elapsed();
        return std::exchange(worst_, 0);
    }
    size_t HeapMost() const { return heapMost_; }

private:
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 last_ = 0, worst_ = 0;
    size_t heapMost_ = 0;
};

// The quotes around the name match only the exact host name. For example, host "fake" matches, but
// a name that merely contains fake does not.
std::vector<std::string> LinesAbout(const std::string& all, const std::string& name) {
    std::vector<std::string> out;
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);)
        if (line.find("host \"" + name + "\"") != std::string::npos) out.push_back(line);
    return out;
}

TEST(HostFaults, EveryFaultPutsTheHostDownWithItsReasonAndItComesBack) {
    TempFolder folder;
    FakeExporter fake(folder);
    ASSERT_TRUE(fake.Started()) << fake.Problem();
    HostEntry entry;
    entry.Name = QStringLiteral("fake");
    entry.URL = fake.Url();
    // Time enough for the first 4 MiB of a stream to come in on a loaded machine.
    entry.Interval = 1000;
    QNetworkAccessManager network;
    HostPoller poller(entry, &network, folder.Path());
    TimerWatch timer;
    StderrCapture err;
    poller.Start();
    // The faults start only after a first good round, so each one is a change from Up to Down.
    ASSERT_TRUE(WaitFor([&] { return poller.State().Up(); }, 30000)) << poller.State().Reason.toStdString();

    const struct {
        const char* Mode;
        const char* Says;
        const char* OrSays;
    } faults[] = {
        {"slow", "応答がありません", nullptr},
        {"garbage", "応答を読めません（1 行目", nullptr},
        {"error", "HTTP 500", nullptr},
        {"huge-length", "大きすぎます", nullptr},
        // On a slow machine the first 4 MiB may take longer than a round.
        {"huge-stream", "大きすぎます", "応答がありません"},
        {"redirect-other", "リダイレクト", nullptr},
    };
    // Measured once the poller is up, so the baseline already includes its steady-state buffers.
    const size_t heapBefore = LiveHeapBytes();
    for (const auto& f : faults) {
        SCOPED_TRACE(f.Mode);
        fake.SetMode(f.Mode);
        // Clears the worst gap, so only the time under this fault is judged below.
        timer.TakeWorstGap();
        ASSERT_TRUE(WaitFor([&] { return poller.State().Status == HostStatus::Down; }, 60000));
        const QString& reason = poller.State().Reason;
        EXPECT_TRUE(reason.contains(QString::fromUtf8(f.Says)) ||
                    (f.OrSays && reason.contains(QString::fromUtf8(f.OrSays))))
            << reason.toStdString();
        // While the host is down, the reading carries no memory figure. Once it is back, the
        // figure is present again.
        EXPECT_FALSE(poller.Instances().front().Reading.Figures().Used[size_t(HostGauge::Physical)]);
        // A few more rounds of the fault.
        const int64_t misses = poller.Misses();
        int rounds = 0;
        // Counts three more updated rounds under the same fault. The connection is dropped
        // afterwards because the lambda refers to rounds, which goes out of scope at the end of
        // this iteration.
        const auto c = QObject::connect(&poller, &HostPoller::updated, [&] { ++rounds; });
        ASSERT_TRUE(WaitFor([&] { return rounds >= 3; }, 60000));
        QObject::disconnect(c);
        // Under "slow", each round counts as a miss, so Misses grows by at least the three rounds
        // just waited for.
        if (std::string(f.Mode) == "slow") EXPECT_GE(poller.Misses(), misses + 3);
        // The server's 30 s or 100 MiB never hold the loop: a blocking read
        // would stop the timer for as long.
        EXPECT_LT(timer.TakeWorstGap(), 5000);
        fake.SetMode("good");
        ASSERT_TRUE(WaitFor([&] { return poller.State().Up(); }, 60000)) << poller.State().Reason.toStdString();
        EXPECT_TRUE(poller.Instances().front().Reading.Figures().Used[size_t(HostGauge::Physical)]);
    }
    poller.Stop();

    // Read after Stop, so no further requests change the counters.
    const QJsonObject stats = fake.Stats();
    // The huge answers were left after the cap, not read to their end.
    EXPECT_LT(stats.value(QStringLiteral("huge_sent")).toDouble(), 50.0 * 1024 * 1024);
    // At most the cap, twice over while it grows, and the network's buffers.
    EXPECT_LT(timer.HeapMost(), heapBefore + 24 * 1024 * 1024) << "heap while answers of 100 MiB came";
    EXPECT_LT(LiveHeapBytes(), heapBefore + 4 * 1024 * 1024) << "heap once they went";
    // The redirect to another host name was not followed.
    const QJsonObject byHost = stats.value(QStringLiteral("by_host")).toObject();
    EXPECT_FALSE(byHost.contains(QStringLiteral("localhost:%1").arg(fake.Port())))
        << QJsonDocument(byHost).toJson().toStdString();

    // One line down and one back for each fault; none for the rounds between.
    const std::vector<std::string> lines = LinesAbout(err.Lines(), "fake");
    // With six faults there are twelve lines, alternating between down (even index) and back (odd
    // index). Repeated rounds of the same fault add no lines.
    ASSERT_EQ(lines.size(), 2 * std::size(faults));
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find(i % 2 == 0 ? " is down: " : " is back"), std::string::npos) << lines[i];
}

// The fetch here has a deadline argument of 0, and the result must not be Late, so the failure has
// to come from the size cap rather than from time. Body stays empty when the answer is refused.
TEST(HostFaults, AnAnswerStreamingPastTheCapIsCutOffThere) {
    TempFolder folder;
    FakeExporter fake(folder);
    ASSERT_TRUE(fake.Started()) << fake.Problem();
    fake.SetMode("huge-stream");
    QNetworkAccessManager network;
    TimerWatch timer;
    const size_t heapBefore = LiveHeapBytes();
    std::optional<HttpFetch::Result> result;
    HttpFetch fetch(network, QUrl(fake.Url()), QByteArray(), QByteArray(), 0,
                    [&](const HttpFetch::Result& r) { result = r; });
    ASSERT_TRUE(WaitFor([&] { return result.has_value(); }, 120000));
    EXPECT_FALSE(result->Ok);
    EXPECT_FALSE(result->Late);
    EXPECT_TRUE(result->Problem.contains(QStringLiteral("大きすぎます"))) << result->Problem.toStdString();
    EXPECT_TRUE(result->Body.isEmpty());
    EXPECT_LT(timer.HeapMost(), heapBefore + 24 * 1024 * 1024);
    EXPECT_LT(timer.TakeWorstGap(), 5000);
}

// The 300 ms deadline elapses while the server holds the answer for its 30 s, so the result is
// Late and the reason gives the wait as 0.3 seconds.
TEST(HostFaults, ARequestPastItsDeadlineEndsAsLate) {
    TempFolder folder;
    FakeExporter fake(folder);
    ASSERT_TRUE(fake.Started()) << fake.Problem();
    fake.SetMode("slow");
    QNetworkAccessManager network;
    std::optional<HttpFetch::Result> result;
    HttpFetch fetch(network, QUrl(fake.Url()), QByteArray(), QByteArray(), 300,
                    [&](const HttpFetch::Result& r) { result = r; });
    ASSERT_TRUE(WaitFor([&] { return result.has_value(); }, 20000)) << "the server takes 30 s";
    EXPECT_TRUE(result->Late);
    EXPECT_TRUE(result->Problem.contains(QStringLiteral("0.3 秒待ちました"))) << result->Problem.toStdString();
}

// In "redirect-same" the server redirects to a URL on the same host. Reaching Up shows the fetch
// arrived at the metrics there.
TEST(HostFaults, ARedirectOnTheSameHostIsFollowed) {
    TempFolder folder;
    FakeExporter fake(folder);
    ASSERT_TRUE(fake.Started()) << fake.Problem();
    fake.SetMode("redirect-same");
    HostEntry entry;
    entry.URL = fake.Url();
    entry.Interval = 300;
    QNetworkAccessManager network;
    HostPoller poller(entry, &network, folder.Path());
    poller.SetReportChanges(false);
    poller.Start();
    ASSERT_TRUE(WaitFor([&] { return poller.State().Up(); }, 30000)) << poller.State().Reason.toStdString();
}

// There are three phases. First, a token file readable by others puts the host Down with a
// permission reason. Then, with mode 0600, the host comes Up. Finally, rewriting the file to a
// wrong token makes a fresh poller see the server's 401. Each block destroys its pollers before
// the next phase begins.
TEST(HostFaults, TheTokenOfAPrivateFileIsSentAndAReadableOneIsRefused) {
    TempFolder folder;
    FakeExporter fake(folder);
    ASSERT_TRUE(fake.Started()) << fake.Problem();
    fake.SetMode("auth");
    folder.Write(QStringLiteral("token"), "s3cr3t\n");
    const QByteArray token = QFile::encodeName(folder.File(QStringLiteral("token")));
    // Mode 0644 lets group and others read the file, which is the case the poller must refuse.
    ASSERT_EQ(::chmod(token.constData(), 0644), 0);
    HostEntry entry;
    entry.Name = QStringLiteral("guarded");
    entry.URL = fake.Url();
    entry.Interval = 300;
    entry.TokenFile = QStringLiteral("token");
    QNetworkAccessManager network;
    StderrCapture err;
    {
        HostPoller poller(entry, &network, folder.Path());
        poller.Start();
        ASSERT_TRUE(WaitFor([&] { return poller.State().Status == HostStatus::Down; }, 30000));
        EXPECT_TRUE(poller.State().Reason.contains(QStringLiteral("所有者以外")))
            << poller.State().Reason.toStdString();
    }
    // Mode 0600 leaves only the owner able to read the file.
    ASSERT_EQ(::chmod(token.constData(), 0600), 0);
    {
        HostPoller poller(entry, &network, folder.Path());
        poller.Start();
        ASSERT_TRUE(WaitFor([&] { return poller.State().Up(); }, 30000)) << poller.State().Reason.toStdString();
        // A wrong token is the server's 401.
        folder.Write(QStringLiteral("token"), "wrong\n");
        // A new poller reads the file again when it starts, so it sends the rewritten wrong token.
        HostPoller wrong(entry, &network, folder.Path());
        wrong.Start();
        ASSERT_TRUE(WaitFor([&] { return wrong.State().Status == HostStatus::Down; }, 30000));
        EXPECT_TRUE(wrong.State().Reason.contains(QStringLiteral("HTTP 401"))) << wrong.State().Reason.toStdString();
    }
    const std::string lines = err.Lines();
    // Neither the good nor the wrong token may appear anywhere in what was written to stderr.
    EXPECT_EQ(lines.find("s3cr3t"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("wrong"), std::string::npos) << lines;
}

// A Prometheus server says what was wrong with a query in its answer to it,
// and that goes into the reason, whatever the language shown.
TEST(HostFaults, APrometheusServersOwnErrorIsPartOfTheReason) {
    TempFolder folder;
    FakeExporter fake(folder);
    ASSERT_TRUE(fake.Started()) << fake.Problem();
    fake.SetMode("prom-error");
    HostEntry entry;
    // A base URL with a Match selector instead of a /metrics path. The fake's "prom-error" mode
    // then answers with HTTP 400 and a Prometheus error body.
    entry.URL = QStringLiteral("http://127.0.0.1:%1").arg(fake.Port());
    entry.Match = QStringLiteral("job=\"node\"");
    QNetworkAccessManager network;
    const struct {
        const char* Language;
        const char* Says;
    } cases[] = {{"ja", "Prometheus のエラー: bad_data: 1:6: parse error"},
                 {"en", "Prometheus error: bad_data: 1:6: parse error"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        ScopedLanguage language{QLatin1String(c.Language)};
        HostPoller poller(entry, &network, folder.Path());
        poller.SetReportChanges(false);
        // A single round per language, then a wait until it is Down. The reason must start with
        // the status and carry the server's error type and message in the shown language's
        // wording.
        poller.PollOnce();
        ASSERT_TRUE(WaitFor([&] { return poller.State().Status == HostStatus::Down; }, 30000));
        const QString& reason = poller.State().Reason;
        EXPECT_TRUE(reason.startsWith(QStringLiteral("HTTP 400"))) << reason.toStdString();
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.Says))) << reason.toStdString();
    }
}

TEST(HostFaults, ACertificateNobodyVouchesForIsRefused) {
    TempFolder folder;
    // TLS with the self-signed certificate from the constructor.
    FakeExporter fake(folder, true);
    ASSERT_TRUE(fake.Started()) << fake.Problem();
    HostEntry entry;
    entry.URL = fake.Url(true);
    entry.Interval = 300;
    QNetworkAccessManager network;
    HostPoller poller(entry, &network, folder.Path());
    poller.SetReportChanges(false);
    poller.Start();
    ASSERT_TRUE(WaitFor([&] { return poller.State().Status == HostStatus::Down; }, 30000));
    EXPECT_TRUE(poller.State().Reason.contains(QStringLiteral("接続できません")))
        << poller.State().Reason.toStdString();
    // An empty by_host means no request was recorded by the server, so the connection failed
    // before any HTTP request was made.
    EXPECT_TRUE(fake.Stats().value(QStringLiteral("by_host")).toObject().isEmpty()) << "no request got through";
}

}  // namespace
