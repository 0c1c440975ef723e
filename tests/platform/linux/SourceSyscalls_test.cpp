// What the network, temperature, battery, disk-activity and processor sources
// ask of the kernel once they know their devices: the same calls are run in
// a child process that this test traces, and every system call between two
// marks is counted. No file may be opened or closed there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QMap>
#include <QString>
#include <functional>

#include "platform/linux/LinuxPlatform.h"
#include "tests/support/FixtureMachine.h"

namespace {

constexpr int kRounds = 50;
constexpr int kCannotTrace = 77;

// The mark: a write to descriptor -1, which nothing else makes.
void Mark() { (void)!write(-1, "mark", 4); }

struct Trace {
    bool Ran = false;
    QMap<QString, int> Calls;  // between the marks, by name
    int Total = 0;
};

QString CallName(long nr) {
    switch (nr) {
#ifdef SYS_open
        case SYS_open:
            return "open";
#endif
        case SYS_openat:
            return "openat";
#ifdef SYS_openat2
        case SYS_openat2:
            return "openat2";
#endif
        case SYS_close:
            return "close";
        case SYS_pread64:
            return "pread64";
        case SYS_read:
            return "read";
        case SYS_lseek:
            return "lseek";
        case SYS_getdents64:
            return "getdents64";
        case SYS_clock_gettime:
            return "clock_gettime";
        default:
            return QString::number(nr);
    }
}

// Runs work in a traced child: warmUp once, then every round between the marks.
Trace TraceChild(const std::function<void()>& warmUp, const std::function<void()>& round) {
    Trace trace;
    const pid_t child = fork();
    if (child < 0) return trace;
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kCannotTrace);
        raise(SIGSTOP);
        warmUp();
        Mark();
        for (int i = 0; i < kRounds; ++i) round();
        Mark();
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        waitpid(child, &status, 0);
        return trace;
    }
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int marks = 0;
    int signal = 0;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(intptr_t(signal))) != 0) break;
        signal = 0;
        if (waitpid(child, &status, 0) != child) break;
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            trace.Ran = WIFEXITED(status) && WEXITSTATUS(status) == 0 && marks == 2;
            break;
        }
        if (!WIFSTOPPED(status)) continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof info), &info) <= 0) continue;
        if (info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
        const long nr = long(info.entry.nr);
        if (nr == SYS_write && int(info.entry.args[0]) == -1) {
            ++marks;
            continue;
        }
        if (marks == 1) {
            ++trace.Calls[CallName(nr)];
            ++trace.Total;
        }
    }
    return trace;
}

int Opened(const Trace& t) {
    return t.Calls.value("open") + t.Calls.value("openat") + t.Calls.value("openat2") + t.Calls.value("close");
}

QString Listing(const Trace& t) {
    QString s;
    for (auto it = t.Calls.begin(); it != t.Calls.end(); ++it)
        s += QStringLiteral("%1 %2/round  ").arg(it.key()).arg(double(it.value()) / kRounds);
    return s;
}

// Every per-tick call of the sources, for the devices the machine has.
struct Ticker {
    LinuxPlatform& p;
    QString link, sensor;
    void Learn() {
        // What a meter does when it is made: list what there is and choose.
        for (const NetworkInterface& i : p.GetNetworkInterfaces())
            if (i.Link.Up && !i.Loopback) link = i.Name;
        for (const TemperatureSensor& s : p.GetTemperatureSensors())
            if (s.Preferred) sensor = s.Id;
        Tick();
    }
    void Tick() {
        p.GetNetworkSample();
        if (!link.isEmpty()) p.GetNetworkLink(link);
        if (!sensor.isEmpty()) p.ReadTemperature(sensor);
        p.GetBatteries();
        p.GetDiskActivity();
        p.GetProcessorTimes();
        p.GetCpuTimes();
        p.GetMemoryStatus();
    }
};

void ExpectSteady(const QString& root, bool everyKind) {
    LinuxPlatform platform(root);
    Ticker ticker{platform, {}, {}};
    ticker.Learn();
    if (everyKind) {
        EXPECT_FALSE(ticker.link.isEmpty());
        EXPECT_FALSE(ticker.sensor.isEmpty());
    }
    const Trace t = TraceChild([&] { ticker.Tick(); }, [&] { ticker.Tick(); });
    // A sandbox that forbids tracing must show, not pass.
    ASSERT_TRUE(t.Ran) << "the traced child did not run to its end";
    ::testing::Test::RecordProperty("calls", Listing(t).toStdString());
    EXPECT_EQ(Opened(t), 0) << Listing(t).toStdString();
}

TEST(SourceSyscalls, LaptopOpensNothingPerTick) {
    // The laptop has every kind: a link that is up, sensors, a battery, a disk.
    ExpectSteady(FixtureMachinePath("laptop"), true);
}

TEST(SourceSyscalls, ServerOpensNothingPerTick) { ExpectSteady(FixtureMachinePath("server"), true); }

TEST(SourceSyscalls, ThisMachineOpensNothingPerTick) { ExpectSteady(QStringLiteral("/"), false); }

// A configured sensor that is gone (a Sensor.ini from another machine, an
// unplugged drive) is looked for by listing the folders again, without
// opening anything while nothing new has come.
TEST(SourceSyscalls, AnAbsentSensorOpensNothing) {
    LinuxPlatform platform(FixtureMachinePath("laptop"));
    const Trace t = TraceChild([&] { platform.ReadTemperature("nvme@nvme9/Composite"); },
                               [&] { platform.ReadTemperature("nvme@nvme9/Composite"); });
    ASSERT_TRUE(t.Ran);
    EXPECT_EQ(Opened(t), 0) << Listing(t).toStdString();
    EXPECT_GT(t.Calls.value("getdents64"), 0);
}

}  // namespace
