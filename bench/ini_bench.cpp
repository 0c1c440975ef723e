// One profile read and one profile write on a KOVA.ini of forty lines, as the
// programs make them at start-up and at every unload of the bar.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/mIniFile.h"

namespace {

const QByteArray kKovaIni =
    "[WorkArea]\nTop=0\nBottom=1050\nLeft=0\nRight=1680\n"
    "[Main]\nPosition=3\nTopMost=True\n"
    "[Skin]\nFolder=/home/user/kova/Skin\nFileName=Default\n"
    "[Meter]\nOrder=\xE3\x83\xAA\xE3\x82\xBD\xE3\x83\xBC\xE3\x82\xB9 \xE3\x83\xA1\xE3\x83\xA2\xE3\x83\xAA\xE3\x83\xBC "
    "CPU \xE3\x83\x89\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\x96\n"
    "[Menu]\nDesktop=True\nCascade=True\nHorizon=True\nVertical=True\nMinimized=True\nUndo=True\n"
    "Close=True\nLogOff=True\nReboot=False\nPowerOff=True\n"
    "[Vestamo]\nTop=3000\nLeft=4000\n"
    "; kept as it is\n"
    "[Extra]\nNote1=a\nNote2=b\nNote3=c\nNote4=d\nNote5=e\nNote6=f\nNote7=g\nNote8=h\nNote9=i\n"
    "Note10=j\nNote11=k\n";

struct IniFixture {
    QTemporaryDir dir;
    QString path = dir.filePath("KOVA.ini");
    IniFixture() {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(kKovaIni);
    }
};

void BM_ReadIniString(benchmark::State& state) {
    IniFixture ini;
    for (auto _ : state) benchmark::DoNotOptimize(ReadIniString("Vestamo", "Left", "", ini.path));
}
BENCHMARK(BM_ReadIniString);

void BM_ReadIniLong(benchmark::State& state) {
    IniFixture ini;
    for (auto _ : state) benchmark::DoNotOptimize(ReadIniLong("Main", "Position", 0, ini.path));
}
BENCHMARK(BM_ReadIniLong);

void BM_WriteIniLong(benchmark::State& state) {
    IniFixture ini;
    int32_t value = 0;
    // A new value every time, so each write replaces the file.
    for (auto _ : state) WriteIniLong("Vestamo", "Top", ++value, ini.path);
}
BENCHMARK(BM_WriteIniLong);

void BM_WriteIniLongUnchanged(benchmark::State& state) {
    IniFixture ini;
    for (auto _ : state) WriteIniLong("Main", "Position", 3, ini.path);
}
BENCHMARK(BM_WriteIniLongUnchanged);

}  // namespace
