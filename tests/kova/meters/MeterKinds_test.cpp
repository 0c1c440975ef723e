// The one table of meter kinds: what each row says, the default order of a new
// folder on machines with and without each kind's hardware, and the bar's slots.
#include "kova/meters/MeterKinds.h"

#include <QSet>
#include <array>
#include <memory>

#include "kova/meters/Meter.h"
#include "kova/meters/cCPU.h"
#include "kova/meters/cDrive.h"
#include "kova/meters/cMemory.h"
#include "kova/meters/cResource.h"
#include "platform/linux/LinuxPlatform.h"
#include "tests/kova/meters/MeterTestSupport.h"
#include "tests/support/FixtureMachine.h"

namespace {

class MeterKindsTest : public MeterTest {};

const QString kMemory = QStringLiteral("メモリー");
const QString kCpu = QStringLiteral("CPU");
const QString kDrive = QStringLiteral("ドライブ");
const QString kNetwork = QStringLiteral("ネットワーク");
const QString kSensor = QStringLiteral("温度");
const QString kBattery = QStringLiteral("バッテリー");
const QString kDisk = QStringLiteral("ディスク");

// The table as it is once every later kind has its class: the factory of a
// built kind stands in for them, since nothing here creates a meter.
std::array<MeterKindInfo, kMeterKindCount> EveryKindBuilt() {
    std::array<MeterKindInfo, kMeterKindCount> kinds;
    std::copy(MeterKinds().begin(), MeterKinds().end(), kinds.begin());
    for (MeterKindInfo& kind : kinds)
        if (!kind.Create) kind.Create = &MakeMeter<cMemory>;
    return kinds;
}

TEST_F(MeterKindsTest, EveryRowNamesItsOwnFileItemAndTimer) {
    QSet<QString> names, files, items, timers;
    for (const MeterKindInfo& kind : MeterKinds()) {
        names << QString::fromUtf8(kind.Name);
        files << QString::fromUtf8(kind.FileName);
        items << QString::fromLatin1(kind.MenuName);
        timers << QString::fromLatin1(kind.TimerName);
        EXPECT_FALSE(kind.Gauges.empty()) << kind.FileName;
    }
    for (const QSet<QString>& set : {names, files, items, timers}) EXPECT_EQ(set.size(), int(kMeterKindCount));
    EXPECT_EQ(names,
              (QSet<QString>{QStringLiteral("リソース"), kMemory, kCpu, kDrive, kNetwork, kSensor, kBattery, kDisk}));
    EXPECT_EQ(files, (QSet<QString>{"Resource.ini", "Memory.ini", "CPU.ini", "Drive.ini", "Network.ini", "Sensor.ini",
                                    "Battery.ini", "Disk.ini"}));
    EXPECT_EQ(MeterKindOf(MeterKind::Sensor).Alert, AlertRule::AtOrAbove);
    EXPECT_EQ(MeterKindOf(MeterKind::Battery).Alert, AlertRule::AtOrBelow);
    EXPECT_EQ(MeterKindOf(MeterKind::Drive).Alert, AlertRule::AtOrBelow);
    EXPECT_EQ(MeterKindOf(MeterKind::Memory).Alert, AlertRule::None);
}

// Each built kind makes its own class; the meter it makes names its kind.
// A kind without its class yet makes nothing and is not offered.
TEST_F(MeterKindsTest, KindNamesMakeTheirClasses) {
    const std::unique_ptr<Meter> resource(CreateMeter(QStringLiteral("リソース")));
    const std::unique_ptr<Meter> memory(CreateMeter(kMemory));
    const std::unique_ptr<Meter> cpu(CreateMeter(kCpu));
    const std::unique_ptr<Meter> drive(CreateMeter(kDrive));
    EXPECT_NE(dynamic_cast<cResource*>(resource.get()), nullptr);
    EXPECT_NE(dynamic_cast<cMemory*>(memory.get()), nullptr);
    EXPECT_NE(dynamic_cast<cCPU*>(cpu.get()), nullptr);
    EXPECT_NE(dynamic_cast<cDrive*>(drive.get()), nullptr);
    for (const QString bad : {"cpu", "メモリ", ""}) EXPECT_EQ(CreateMeter(bad), nullptr) << bad.toStdString();
    for (const MeterKindInfo& kind : MeterKinds()) {
        const std::unique_ptr<Meter> meter(CreateMeter(QString::fromUtf8(kind.Name)));
        EXPECT_EQ(meter != nullptr, kind.Create != nullptr) << kind.FileName;
        if (!meter) continue;
        EXPECT_EQ(meter->Kind(), kind.Kind);
        EXPECT_EQ(meter->Name(), QString::fromUtf8(kind.Name));
    }
}

struct OrderCase {
    const char* machine;
    std::function<void(FakePlatform&)> play;
    PlatformFamily platform;
    QStringList order;
};

// A new folder's order: the older kinds as they always were, then the later
// ones the machine has something for. The 95/98/Me family never has them.
TEST_F(MeterKindsTest, ANewFolderTakesTheLaterKindsTheMachineHas) {
    const auto machine = [](const char* name) {
        return [name](FakePlatform& fake) {
            fake.Machine = std::make_shared<LinuxPlatform>(FixtureMachinePath(QString::fromLatin1(name)));
        };
    };
    const QStringList older = {kMemory, kCpu, kDrive};
    const OrderCase cases[] = {
        {"no devices", [](FakePlatform&) {}, PlatformFamily::NT, older},
        {"the fake's laptop", [](FakePlatform& f) { f.PlayLinuxDevices(); }, PlatformFamily::NT,
         older + QStringList{kNetwork, kSensor, kBattery, kDisk}},
        {"laptop", machine("laptop"), PlatformFamily::NT, older + QStringList{kNetwork, kSensor, kBattery, kDisk}},
        // Bonded and bridged interfaces, disks; no battery.
        {"server", machine("server"), PlatformFamily::NT, older + QStringList{kNetwork, kSensor, kDisk}},
        // Thermal zones stand in for hwmon.
        {"nohwmon", machine("nohwmon"), PlatformFamily::NT, older + QStringList{kNetwork, kSensor, kDisk}},
        {"only loopback, a bond's members and a bridge",
         [](FakePlatform& f) {
             const NetworkLink up{true, true, 1000};
             f.NetworkInterfaces = {NetworkInterface{"lo", up, true, true, {}, {}},
                                    NetworkInterface{"eth0", up, false, false, {}, "bond0"},
                                    NetworkInterface{"docker0", up, false, true, "bridge", {}}};
         },
         PlatformFamily::NT, older},
        {"a battery alone", [](FakePlatform& f) { f.Batteries.emplace_back().Name = "BAT1"; }, PlatformFamily::NT,
         older + QStringList{kBattery}},
        {"laptop on the 95/98/Me family", machine("laptop"), PlatformFamily::Windows9x,
         QStringList{QStringLiteral("リソース")} + older},
        {"laptop on another platform", machine("laptop"), PlatformFamily::CE, {}},
    };
    const auto built = EveryKindBuilt();
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.machine);
        FakePlatform& platform = *fake;
        platform = FakePlatform{};
        c.play(platform);
        EXPECT_EQ(DefaultMeterOrderNames(c.platform, built), c.order);
        EXPECT_EQ(DefaultMeterOrder(c.platform, built), c.order.join(' '));
        // Until their classes exist, the later kinds stay out.
        QStringList today = c.order;
        for (const QString& later : {kNetwork, kSensor, kBattery, kDisk})
            if (!FindMeterKind(later)->Create) today.removeAll(later);
        EXPECT_EQ(DefaultMeterOrderNames(c.platform), today);
    }
}

// The slots of the bar: an order of the older kinds gets as many as it always
// did, whatever it names; each name of a later kind adds one.
TEST_F(MeterKindsTest, TheBarsSlotsGrowOnlyWithTheLaterKindsNamed) {
    const auto built = EveryKindBuilt();
    const struct {
        PlatformFamily platform;
        QString order;
        int32_t count;
    } cases[] = {
        {PlatformFamily::NT, "メモリー CPU ドライブ", 3},
        {PlatformFamily::NT, "メモリー Disk CPU ドライブ", 3},
        {PlatformFamily::NT, "リソース メモリー CPU ドライブ", 3},
        {PlatformFamily::Windows9x, "リソース メモリー CPU ドライブ", 4},
        {PlatformFamily::Win32s, "", 4},
        {PlatformFamily::NT, "メモリー CPU ドライブ ネットワーク 温度 バッテリー ディスク", 7},
        {PlatformFamily::NT, "ネットワーク メモリー ネットワーク", 5},
        {PlatformFamily::Windows9x, "リソース ディスク メモリー CPU ドライブ", 5},
        {PlatformFamily::CE, "メモリー CPU ドライブ ネットワーク", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MeterSlotCount(c.platform, c.order.split(' '), built), c.count) << c.order.toStdString();
        // With the later kinds not built, their names are unknown ones.
        const QStringList named = c.order.split(' ');
        int32_t later = 0;
        for (const QString& name : named)
            if (const MeterKindInfo* kind = FindMeterKind(name);
                kind && kind->Platforms == MeterPlatforms::LinuxOnly && !kind->Create)
                ++later;
        EXPECT_EQ(MeterSlotCount(c.platform, named), c.platform == PlatformFamily::CE ? 0 : c.count - later)
            << c.order.toStdString();
    }
}

TEST_F(MeterKindsTest, EachKindRunsOnItsPlatforms) {
    const auto built = EveryKindBuilt();
    const auto runs = [&](MeterKind kind, PlatformFamily platform) {
        return MeterKindRunsOn(built[static_cast<size_t>(kind)], platform);
    };
    for (PlatformFamily p : {PlatformFamily::Win32s, PlatformFamily::Windows9x, PlatformFamily::NT, PlatformFamily::CE})
        EXPECT_TRUE(runs(MeterKind::Memory, p));
    EXPECT_TRUE(runs(MeterKind::Resource, PlatformFamily::Windows9x));
    EXPECT_FALSE(runs(MeterKind::Resource, PlatformFamily::NT));
    EXPECT_TRUE(runs(MeterKind::Network, PlatformFamily::NT));
    EXPECT_FALSE(runs(MeterKind::Network, PlatformFamily::Windows9x));
    // A kind without its class runs nowhere.
    for (const MeterKindInfo& kind : MeterKinds())
        if (!kind.Create) EXPECT_FALSE(MeterKindRunsOn(kind, PlatformFamily::NT)) << kind.FileName;
}

}  // namespace
