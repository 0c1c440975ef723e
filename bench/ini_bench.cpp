// Profile files as the programs meet them: a key of a forty-line KOVA.ini; a
// Drive.ini of 3 000 drives at start (its sections and every drive's keys, as
// the drive meter reads them) and at quit (every key written back); a 50 MB
// KOVA.ini at start; and a quit that saves every file.
//
// A start is a new process, whose kept documents are empty: each start here
// reads a file under a path of its own. Files are left to settle first (older
// than the two seconds in which a change may hide behind a file's stamp),
// as a user's files are when KOVA starts, unless the name says otherwise.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <thread>
#include <vector>

#include "common/mIniFile.h"
#include "common/mSkinFile.h"
#include "kova/core/mKova.h"
#include "kova/meters/cCPU.h"
#include "kova/meters/cDrive.h"
#include "kova/meters/cMemory.h"
#include "platform/fake/FakePlatform.h"

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "ini_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

void Put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

// Long enough for any file's stamp to be trusted.
void LetSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(2100)); }

const QByteArray kKovaIni =
    "[WorkArea]\nTop=0\nBottom=1050\nLeft=0\nRight=1680\n"
    "[Main]\nPosition=3\nTopMost=True\n"
    "[Skin]\nFolder=/home/user/kova/Skin\nFileName=Default\n"
    "[Meter]\nOrder=\xE3\x83\xA1\xE3\x83\xA2\xE3\x83\xAA\xE3\x83\xBC CPU "
    "\xE3\x83\x89\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\x96\n"
    "[Menu]\nDesktop=True\nCascade=True\nHorizon=True\nVertical=True\nMinimized=True\nUndo=True\n"
    "Close=True\nLogOff=True\nReboot=False\nPowerOff=True\n"
    "[Vestamo]\nTop=3000\nLeft=4000\n"
    "; kept as it is\n"
    "[Extra]\nNote1=a\nNote2=b\nNote3=c\nNote4=d\nNote5=e\nNote6=f\nNote7=g\nNote8=h\nNote9=i\n"
    "Note10=j\nNote11=k\n";

struct IniFixture {
    QTemporaryDir dir;
    QString path = dir.filePath("KOVA.ini");
    IniFixture() { Put(path, kKovaIni); }
};

// ---- One key of a forty-line file -----------------------------------------------

void BM_ReadIniString(benchmark::State& state) {
    IniFixture ini;
    for (auto _ : state) benchmark::DoNotOptimize(ReadIniString("Vestamo", "Left", "", ini.path));
}
BENCHMARK(BM_ReadIniString);

// Just written: its stamp could still hide a change, so the content is compared.
void BM_ReadIniLong(benchmark::State& state) {
    IniFixture ini;
    for (auto _ : state) benchmark::DoNotOptimize(ReadIniLong("Main", "Position", 0, ini.path));
}
BENCHMARK(BM_ReadIniLong);

void BM_ReadIniLongSettled(benchmark::State& state) {
    IniFixture ini;
    LetSettle();
    for (auto _ : state) benchmark::DoNotOptimize(ReadIniLong("Main", "Position", 0, ini.path));
}
BENCHMARK(BM_ReadIniLongSettled);

void BM_WriteIniLong(benchmark::State& state) {
    IniFixture ini;
    int32_t value = 0;
    // A new value every time, so each write replaces the file.
    for (auto _ : state) WriteIniLong("Vestamo", "Top", ++value, ini.path);
}
BENCHMARK(BM_WriteIniLong)->Unit(benchmark::kMicrosecond);

void BM_WriteIniLongUnchanged(benchmark::State& state) {
    IniFixture ini;
    for (auto _ : state) WriteIniLong("Main", "Position", 3, ini.path);
}
BENCHMARK(BM_WriteIniLongUnchanged)->Unit(benchmark::kMicrosecond);

// ---- A Drive.ini of 3 000 drives ---------------------------------------------

QByteArray DriveIni(int drives) {
    QByteArray ini;
    for (int i = 0; i < drives; ++i) {
        const QByteArray root = "/mnt/disk" + QByteArray::number(i);
        ini += "[" + root + "]\nEnabled=True\nGraphColor=16000000\nForeColor=16777215\nAlert=90\nTitle=" + root + "\n";
    }
    return ini + "[Main]\nGraph=0\nInterval=1000\n[Status]\nByte=2\n";
}

// Program folders of their own, one per start, holding the same files.
struct Homes {
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    QByteArray previous = qgetenv("KOVA_HOME");
    Homes(int count, const QString& name, const QByteArray& bytes) {
        App();
        for (int i = 0; i < count; ++i) {
            dirs.push_back(std::make_unique<QTemporaryDir>());
            if (i == 0)
                Put(dirs[0]->filePath(name), bytes);
            else  // the same file under another path: nothing kept for it
                QFile::link(dirs[0]->filePath(name), dirs[size_t(i)]->filePath(name));
        }
    }
    ~Homes() { qputenv("KOVA_HOME", previous); }
    void Use(int i) { qputenv("KOVA_HOME", dirs[size_t(i)]->path().toLocal8Bit()); }
    QString File(int i, const QString& name) const { return dirs[size_t(i)]->filePath(name); }
};

constexpr int kDrives = 3000;
constexpr int kStarts = 5;

// Start: the drive meter lists Drive.ini's sections and reads every drive's keys.
void DriveStart(benchmark::State& state, bool settled) {
    Homes homes(kStarts, "Drive.ini", DriveIni(kDrives));
    ScopedFakePlatform fake;
    if (settled) LetSettle();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        homes.Use(i);
        if (!settled) Put(homes.File(0, "Drive.ini"), DriveIni(kDrives));  // just written
        state.ResumeTiming();
        auto* drive = new cDrive();
        state.PauseTiming();
        if (drive->Num() != kDrives) state.SkipWithError("the drives were not read");
        // Left alive, so that its quit (a write of every key) is no part of the start.
        (void)drive;
        ++i;
        state.ResumeTiming();
    }
}

void BM_DriveIniStart3000(benchmark::State& state) { DriveStart(state, true); }
BENCHMARK(BM_DriveIniStart3000)->Unit(benchmark::kMillisecond)->Iterations(kStarts);

void BM_DriveIniStart3000JustWritten(benchmark::State& state) { DriveStart(state, false); }
BENCHMARK(BM_DriveIniStart3000JustWritten)->Unit(benchmark::kMillisecond)->Iterations(kStarts);

// Quit: the drive meter writes every key back, as they were or all changed.
void DriveQuit(benchmark::State& state, bool change) {
    Homes homes(1, "Drive.ini", DriveIni(kDrives));
    ScopedFakePlatform fake;
    homes.Use(0);
    int32_t colour = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto drive = std::make_unique<cDrive>();
        if (drive->Num() != kDrives) state.SkipWithError("the drives were not read");
        if (change) {
            ++colour;
            for (int32_t d = 0; d < drive->Num(); ++d) drive->SetGraphColor(d, colour);
        }
        state.ResumeTiming();
        drive.reset();
    }
    if (ReadIniLong("/mnt/disk0", "GraphColor", 0, homes.File(0, "Drive.ini")) != (change ? colour : 16000000))
        state.SkipWithError("the drives were not written");
}

void BM_DriveIniQuit3000Unchanged(benchmark::State& state) { DriveQuit(state, false); }
BENCHMARK(BM_DriveIniQuit3000Unchanged)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DriveIniQuit3000Changed(benchmark::State& state) { DriveQuit(state, true); }
BENCHMARK(BM_DriveIniQuit3000Changed)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- A 50 MB KOVA.ini -----------------------------------------------------------

QByteArray HugeKovaIni() {
    QByteArray ini = kKovaIni;
    ini.reserve(50 * 1024 * 1024 + 4096);
    for (int s = 0; ini.size() < 50 * 1024 * 1024; ++s) {
        ini += "[Log" + QByteArray::number(s) + "]\n";
        for (int k = 0; k < 20; ++k) ini += "Entry" + QByteArray::number(k) + "=" + QByteArray(100, 'x') + "\n";
    }
    return ini;
}

// Start-up as far as KOVA.ini goes: the work area check and the main settings.
void BM_KovaIni50MBStart(benchmark::State& state) {
    Homes homes(kStarts, "KOVA.ini", HugeKovaIni());
    ScopedFakePlatform fake;
    LetSettle();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        homes.Use(i++);
        state.ResumeTiming();
        if (!MainStartup()) state.SkipWithError("start-up failed");
    }
    if (AppSettings.MeterOrder.isEmpty() || AppSettings.SavedWorkArea.Bottom != 0)
        state.SkipWithError("the main settings were not read");
}
BENCHMARK(BM_KovaIni50MBStart)->Unit(benchmark::kMillisecond)->Iterations(kStarts);

// ---- A quit that saves every file ----------------------------------------------

// KOVA.ini's main keys, Memory.ini, CPU.ini and a Drive.ini of one drive, each
// with a changed value so that every file is written (and synced).
void BM_QuitSavesEveryFile(benchmark::State& state) {
    Homes homes(1, "Drive.ini", "[/]\n");
    ScopedFakePlatform fake;
    homes.Use(0);
    Put(homes.File(0, "KOVA.ini"), kKovaIni);
    if (!MainStartup()) state.SkipWithError("start-up failed");
    int32_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++n;
        AppSettings.Position = static_cast<DockEdge>(n % 4);
        AppSettings.TopMost = n % 2;
        auto memory = std::make_unique<cMemory>();
        auto cpu = std::make_unique<cCPU>();
        auto drive = std::make_unique<cDrive>();
        memory->SetGraphColor(0, n);
        cpu->SetGraphColor(0, n);
        drive->SetGraphColor(0, n);
        state.ResumeTiming();
        SaveMainSettings();
        memory.reset();
        cpu.reset();
        drive.reset();
    }
    if (ReadIniLong("/", "GraphColor", 0, homes.File(0, "Drive.ini")) != n)
        state.SkipWithError("the files were not written");
}
BENCHMARK(BM_QuitSavesEveryFile)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
