// cCPU's second half: what processor the machine has and its clock rate.
#include <QApplication>
#include <QCursor>
#include <QHash>
#include <chrono>
#include <limits>

#include "kova/meters/cCPU.h"
#include "kova/meters/cCpuClk.h"
#include "platform/Platform.h"

namespace {

// Chooses by family first, then by model, so family 6 with model 8 passes the tests for 2, 5 and 6
// and stops at the test for 9, giving "Pentium Ⅲ". Families other than 3, 4, 5, 6 and 15 get the
// translated catch-all.
QString IntelName(int32_t family, int32_t model) {
    switch (family) {
        case 3:
            return QStringLiteral("386");
        case 4:
            // Family 4 lists models 0 to 5, 7 and 8 by name; model 6 and any model above 8 reach
            // the default.
            switch (model) {
                case 0:
                case 1:
                    return QStringLiteral("486DX");
                case 2:
                    return QStringLiteral("486SX");
                case 3:
                    return QStringLiteral("487 or DX2");
                case 4:
                    return QStringLiteral("486SL");
                case 5:
                    return QStringLiteral("SX2");
                case 7:
                    return QStringLiteral("Write-Back Enhanced DX2");
                case 8:
                    return QStringLiteral("DX4");
                default:
                    return QCoreApplication::translate("cCpuInfo", "486系？");
            }
        case 5:
            // Every model from 4 upward gives the same name, because nothing after the test for 3
            // checks the model again.
            if (model <= 1) return QStringLiteral("Pentium 60 / 66");
            if (model == 2) return QStringLiteral("Pentium");
            if (model == 3) return QStringLiteral("Pentium OverDrive for 486");
            return QStringLiteral("MMX Pentium");
        case 6:
            if (model <= 2) return QStringLiteral("Pentium Pro");
            if (model <= 5) return QStringLiteral("Pentium Ⅱ");
            if (model == 6) return QStringLiteral("Celeron");
            if (model <= 9) return QStringLiteral("Pentium Ⅲ");
            if (model == 10) return QStringLiteral("Petium Ⅲ Xeon");
            if (model == 11) return QStringLiteral("Pentium Ⅱ OverDrive");
            return QCoreApplication::translate("cCpuInfo", "Pentium系？");
        // Family 15 ignores the model entirely.
        case 15:
            return QStringLiteral("Pentium 4");
        default:
            return QCoreApplication::translate("cCpuInfo", "Intel系?");
    }
}

// Fallback for a level the caller does not name; for example "MIPS" with level 3 gives "MIPS
// ProcessorLebel 3".
QString LevelName(const char* prefix, int32_t level) {
    return QLatin1String(prefix) + QStringLiteral(" ProcessorLebel ") + QString::number(level);
}

// Shows the hourglass for the life of one measurement.
class BusyCursor {
public:
    // The events are processed here so the new cursor is painted before CpuClock's polling loop
    // keeps the event loop from running.
    BusyCursor() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
    }
    // Restoring in the destructor means every return path of CpuClock puts the cursor back,
    // including the early ones.
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// Fills the fields that the Cpu getters return; until this runs they keep their initial values, an
// empty name and zero figures.
void cCPU::GetCpuInfo() {
    const SystemInfo info = CurrentPlatform().GetSystemInfo();
    cpuFamily_ = info.ProcessorLevel;
    // The revision's bits above the low eight are the model, and the low eight are the stepping,
    // so 0x0803 gives model 8 and stepping 3.
    cpuModel_ = info.ProcessorRevision >> 8;
    cpuStepping_ = info.ProcessorRevision & 0xFF;
    cpuNumber_ = static_cast<int32_t>(info.NumberOfProcessors);
    const int32_t level = cpuFamily_;
    // An architecture value that no case lists leaves name and architecture as they were, which is
    // empty on the first call.
    switch (info.ProcessorArchitecture) {
        case 0:
            cpuArchitecture_ = QStringLiteral("INTEL");
            cpuName_ = IntelName(cpuFamily_, cpuModel_);
            break;
        case 1:
            cpuArchitecture_ = QStringLiteral("MIPS");
            cpuName_ = level == 4 ? QStringLiteral("MIPS R4000") : LevelName("MIPS", level);
            break;
        case 2:
            cpuArchitecture_ = QStringLiteral("ALPHA");
            // Only these three Alpha levels are printed as plain numbers; every other level goes
            // through LevelName.
            if (level == 21064 || level == 21066 || level == 21164)
                cpuName_ = QStringLiteral("Alpha ") + QString::number(level);
            else
                cpuName_ = LevelName("Alpha", level);
            break;
        case 3: {
            cpuArchitecture_ = QStringLiteral("PPC");
            // The table is built once; value() falls back to the LevelName text for any level it
            // does not hold.
            static const QHash<int32_t, QString> names = {
                {1, QStringLiteral("PPC 601")},  {3, QStringLiteral("PPC 603")},  {4, QStringLiteral("PPC 604")},
                {6, QStringLiteral("PPC 603+")}, {9, QStringLiteral("PPC 604+")}, {20, QStringLiteral("PPC 620")}};
            cpuName_ = names.value(level, LevelName("PPC", level));
            break;
        }
        case 4:
            // The chained assignment gives both fields the same text.
            cpuArchitecture_ = cpuName_ = QStringLiteral("SHX");
            break;
        case 5:
            cpuArchitecture_ = cpuName_ = QStringLiteral("ARM");
            break;
        case 6:
            cpuArchitecture_ = cpuName_ = QStringLiteral("IA64");
            break;
        case 7:
            cpuArchitecture_ = cpuName_ = QStringLiteral("ALPHA64");
            break;
        case 8:
            cpuArchitecture_ = cpuName_ = QStringLiteral("MSIL");
            break;
        // The code maps this value to its unknown entry, which is distinct from the unlisted
        // values that reach default.
        case 0xFFFF:
            cpuArchitecture_ = QStringLiteral("UNKNOWN");
            cpuName_ = QStringLiteral("Unknown CPU");
            break;
        default:
            break;
    }
}

QString cCPU::CpuName() const { return cpuName_; }
int32_t cCPU::CpuFamily() const { return cpuFamily_; }
int32_t cCPU::CpuModel() const { return cpuModel_; }
int32_t cCPU::CpuStepping() const { return cpuStepping_; }
int32_t cCPU::CpuNumber() const { return cpuNumber_; }
QString cCPU::CpuArchitecture() const { return cpuArchitecture_; }

// Counts time-stamp cycles over one second of the performance counter. Without
// a time-stamp counter or a counter frequency the answer is 0 MHz.
int32_t cCPU::CpuClock() {
    Platform& platform = CurrentPlatform();
    cCpuClk clock;
    const BusyCursor busy;

    int64_t a = 0;
    int64_t b = 0;
    // The short-circuit stops at the first failed read; the second a/b pair overwrites the first,
    // so overhead is the gap between two back-to-back reads taken after the first pair.
    const bool hasCounter = clock.CpuClk(a) && clock.CpuClk(b) && clock.CpuClk(a) && clock.CpuClk(b);
    const int64_t overhead = b - a;
    const int64_t frequency = platform.PerformanceFrequency();
    // Reset first, so that every early return reports 0 instead of an older measurement.
    cpuClock_ = 0;
    if (!hasCounter || frequency <= 0) return cpuClock_;

    int64_t t0 = 0;
    clock.CpuClk(t0);
    const int64_t p0 = platform.PerformanceCounter();
    int64_t p = p0;
    // A counter that does not move must not hold the program: give up when it
    // has stood still for a tenth of a second, and after two seconds in any case.
    const auto start = std::chrono::steady_clock::now();
    const auto stillLimit = start + std::chrono::milliseconds(100);
    const auto deadline = start + std::chrono::seconds(2);
    for (;;) {
        p = platform.PerformanceCounter();
        // One second is frequency ticks of the performance counter; with a frequency of
        // 10,000,000, the loop ends once p reaches p0 + 10,000,000.
        if (p >= p0 + frequency) break;
        const auto now = std::chrono::steady_clock::now();
        // The stillness limit applies only while p still equals p0; a counter that has moved but
        // runs slowly is polled until the two-second deadline.
        if (now >= deadline || (p == p0 && now >= stillLimit)) break;
    }
    int64_t t1 = 0;
    clock.CpuClk(t1);

    // The cost of reading the counter is subtracted, so the span counts only the cycles that
    // passed.
    const int64_t cycles = (t1 - t0) - overhead;
    // Uses the ticks that actually passed, so a loop that ended early still yields a rate over the
    // real span rather than over a full second.
    const double seconds = static_cast<double>(p - p0) / static_cast<double>(frequency);
    // A counter that never moved, or a cycle span that is not positive, leaves the result at 0.
    if (seconds <= 0.0 || cycles <= 0) return cpuClock_;
    // Rounds twice: first to whole cycles a second, then to whole MHz, so 2,400,000,000 cycles
    // over 1.0 s gives 2400.
    const double rate = RoundHalfEven(static_cast<double>(cycles) / seconds);
    const double mhz = RoundHalfEven(rate / 1000000.0);
    // A result beyond the 32-bit range leaves the 0 set above.
    if (mhz <= std::numeric_limits<int32_t>::max()) cpuClock_ = static_cast<int32_t>(mhz);
    return cpuClock_;
}
