// Start-up up to the bar (single instance, paths, work area, KOVA.ini, version,
// skin) on a program folder as a user's looks after some use.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/mFunction.h"
#include "kova/core/mKova.h"
#include "kova/meters/MeterKinds.h"
#include "platform/fake/FakePlatform.h"

namespace {

// Put creates any missing parent folders, then truncates or creates the file; when it cannot be
// opened nothing is written and nothing is reported.
void Put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

// A KOVA.ini as KOVA and Vestamo leave it: about forty lines.
QByteArray TypicalIni(const QString& folder) {
    // The skin folder is written as a path inside the temporary folder, so start-up looks for
    // Default.kvs there.
    return "[WorkArea]\nTop=0\nBottom=1050\nLeft=0\nRight=1680\n"
           "[Main]\nPosition=3\nTopMost=True\n"
           "[Skin]\nFolder=" +
           (folder + "/Skin").toUtf8() +
           "\nFileName=Default\n"
           "[Meter]\nOrder=" +
           DefaultMeterOrder(PlatformFamily::NT).toUtf8() +
           "\n"
           "[Menu]\nDesktop=True\nCascade=True\nHorizon=True\nVertical=True\nMinimized=True\nUndo=True\n"
           "Close=True\nLogOff=True\nReboot=False\nPowerOff=True\n"
           "[Vestamo]\nTop=3000\nLeft=4000\n"
           "; programs and meters keep their own files\n"
           "[Extra]\nNote1=kept as it is\nNote2=kept as it is\nNote3=kept as it is\nNote4=kept as it is\n"
           "Note5=kept as it is\nNote6=kept as it is\nNote7=kept as it is\n";
}

const QByteArray DefaultSkin =
    "[Main]\nSize=0\nMode=0\nFader=True\nTransparency=128\nClear=True\n"
    "[TitleBar]\nTitle=True\nBackColor=14898176\nForeColor=16777215\n"
    "[BackGround]\nBackColor=0\n[Outer]\nFrame=True\nColor=14898176\n[Version]\nSkinVer=0.20\n";

struct Folder {
    // Members are built before this body runs, so the temporary folder exists before KOVA_HOME
    // points at it; the destructor restores the old value before the folder is removed.
    Folder() {
        previous = qgetenv("KOVA_HOME");
        qputenv("KOVA_HOME", dir.path().toLocal8Bit());
        Put(dir.filePath("KOVA.ini"), TypicalIni(dir.path()));
        Put(dir.filePath("Skin/Default.kvs"), DefaultSkin);
    }
    ~Folder() { qputenv("KOVA_HOME", previous); }
    QTemporaryDir dir;
    QByteArray previous;
};

void BM_MainStartup(benchmark::State& state) {
    Folder folder;
    ScopedFakePlatform fake;
    for (auto _ : state) {
        // Every iteration starts up again on the same folder, so each call after the first finds
        // the state the one before it left.
        bool ok = MainStartup();
        benchmark::DoNotOptimize(ok);
    }
    // Checked once, after the loop: a skin name other than Default means start-up did not read
    // this folder's KOVA.ini.
    if (AppSettings.SkinName != QStringLiteral("Default")) state.SkipWithError("start-up did not read the folder");
}
BENCHMARK(BM_MainStartup)->Unit(benchmark::kMicrosecond);

// The very first start also records the work area: four writes.
void BM_MainStartupFirstRun(benchmark::State& state) {
    Folder folder;
    ScopedFakePlatform fake;
    const QString ini = folder.dir.filePath("KOVA.ini");
    for (auto _ : state) {
        // The removal is kept out of the timing, so each timed call meets a folder with no
        // KOVA.ini.
        state.PauseTiming();
        QFile::remove(ini);
        state.ResumeTiming();
        bool ok = MainStartup();
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_MainStartupFirstRun)->Unit(benchmark::kMicrosecond);

}  // namespace
