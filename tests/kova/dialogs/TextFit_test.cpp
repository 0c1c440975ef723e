// Every settings dialog shows every caption, value and list line whole, at the
// fonts the programs use, and every gauge's title and percentage fit its box,
// for both skin sizes, in Japanese and in English; the English dialogs hold no
// Japanese.
#include "tests/support/TextFit.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "common/JapaneseFont.h"
#include "kova/dialogs/fBattery.h"
#include "kova/dialogs/fCpu.h"
#include "kova/dialogs/fDisk.h"
#include "kova/dialogs/fDrive.h"
#include "kova/dialogs/fHosts.h"
#include "kova/dialogs/fMemory.h"
#include "kova/dialogs/fNetwork.h"
#include "kova/dialogs/fOption.h"
#include "kova/dialogs/fResource.h"
#include "kova/dialogs/fSensor.h"
#include "kova/hosts/SafeText.h"
#include "kova/meters/cBattery.h"
#include "kova/meters/mMeter.h"
#include "platform/linux/LinuxPlatform.h"
#include "tests/kova/dialogs/DialogTestSupport.h"
#include "tests/kova/dialogs/MetricsServer.h"
#include "tests/support/FixtureMachine.h"
#include "tests/support/ScopedLanguage.h"

namespace {

// 0x8000000F, the button-face system colour: eight hexadecimal digits.
const QString kSystemColour = QStringLiteral("-2147483633");

class TextFit : public DialogTest, public ::testing::WithParamInterface<std::tuple<SkinSize, const char*>> {
protected:
    TextFit() : language_(QLatin1String(std::get<1>(GetParam()))) {
        SkinSettings.Size = std::get<0>(GetParam());
        // The bar's metrics for the size: gauge box and text size.
        const bool large = SkinSettings.Size == SkinSize::Large;
        LayoutMetrics.GaugeWidth = large ? 735 : 500;
        LayoutMetrics.GaugeHeight = LayoutMetrics.GaugeWidth;
        LayoutMetrics.GaugeFontSize = large ? 9 : 7;
        for (const char* name : {"Default", "Ghost", "Graphite", "Phantom", "Sakura", "Small"})
            Write(QStringLiteral("Skin/") + QLatin1String(name) + QStringLiteral(".kvs"), QStringLiteral("[Skin]\n"));
    }

    void ExpectWhole(const QWidget* window, const QString& state) const {
        const QList<TextCut> cuts = CutTexts(window);
        EXPECT_TRUE(cuts.isEmpty()) << window->windowTitle().toStdString() << ", " << state.toStdString()
                                    << ", cut texts:\n"
                                    << Describe(cuts);
        if (std::get<1>(GetParam()) == std::string("en"))
            EXPECT_EQ(JapaneseTexts(window), QStringList()) << state.toStdString();
    }

    ScopedRestore<LayoutMetricsRecord> metrics_{LayoutMetrics};
    ScopedLanguage language_;
};

TEST_P(TextFit, OptionDialogOnEveryPage) {
    AppSettings.MeterOrder = QStringLiteral("リソース メモリー CPU ドライブ");
    // Pressed and released command buttons side by side.
    AppSettings.DesktopMenuItems = {true, false, true, false, true};
    AppSettings.CloseMenuItems = {false, true, false};
    QPointer<fOption> f = Open<fOption>();
    for (int k = 0; k < 3; ++k) {
        f->optTab[k]->click();
        ExpectWhole(f, QStringLiteral("page %1").arg(k));
    }
    f->cmdCancel->click();
    // Every kind offered, the ones the order lacks unchecked below it.
    AppSettings.MeterOrder = QStringLiteral("CPU");
    f = Open<fOption>();
    f->optTab[1]->click();
    ExpectWhole(f, QStringLiteral("the kinds offered"));
}

TEST_P(TextFit, MemoryDialogOnEveryPageWithLargeFigures) {
    // A large machine counted in bytes: the widest figures the dialog shows.
    fake->Memory = MemoryStatus{true, 128ull << 30, 100ull << 30, 16ull << 30, 15ull << 30, 144ull << 30, 99ull << 30};
    Write(QStringLiteral("Memory.ini"), QStringLiteral("[Physical]\nForeColor=") + kSystemColour +
                                            QStringLiteral("\n[Main]\nInterval=1000\n[Status]\nByte=0\n"));
    QPointer<fMemory> f = Open<fMemory>();
    f->tmrStatus_Timer();
    for (int k = 0; k < 3; ++k) {
        f->optMemory[k]->click();
        ExpectWhole(f, QStringLiteral("page %1").arg(k));
    }
}

TEST_P(TextFit, CpuDialog) {
    fake->TimeStampCounter = std::nullopt;
    fake->PlayLinuxDevices();  // the gauge per processor offered
    QPointer<fCpu> f = Open<fCpu>();
    ExpectWhole(f, QStringLiteral("loaded"));
}

TEST_P(TextFit, DriveDialogWithLongVolumeInformation) {
    // Every attribute line, labels as long as ext4 allows, and a drive whose
    // serial number and name length are unknown.
    const uint32_t allFlags = FsFlag::CaseSensitiveSearch | FsFlag::CasePreservedNames | FsFlag::UnicodeOnDisk |
                              FsFlag::PersistentAcls | FsFlag::FileCompression | FsFlag::VolumeQuotas |
                              FsFlag::VolumeIsCompressed | FsFlag::SupportsEncryption | FsFlag::NamedStreams;
    fake->Drives = {LogicalDrive{"/", DriveKind::Fixed}, LogicalDrive{"/home", DriveKind::Fixed}};
    fake->Volumes["/"] = VolumeInfo{true, QStringLiteral("Samsung-SSD-990P"), 0xFFFFFFFF, "ext4", 255, allFlags};
    fake->Volumes["/home"] = VolumeInfo{true, QStringLiteral("DATA-BACKUP-2024"), 0, "btrfs", 0, 0};
    // Four terabytes counted in bytes.
    for (const char* root : {"/", "/home"})
        fake->Space[root] = DiskSpace{true, 3900000000000ull, 4000787030016ull, 3990000000000ull};
    Write(QStringLiteral("Drive.ini"), QStringLiteral("[/]\nForeColor=") + kSystemColour +
                                           QStringLiteral("\n[/home]\nEnabled=True\n[Main]\nInterval=1000\n"
                                                          "[Status]\nByte=0\n"));
    QPointer<fDrive> f = Open<fDrive>();
    ASSERT_EQ(f->lstDrive->count(), 2);
    for (int row = 0; row < 2; ++row) {
        f->lstDrive->setCurrentRow(row);
        f->tmrGraph_Timer();
        ExpectWhole(f, f->lstDrive->item(row)->text());
    }
}

TEST_P(TextFit, NetworkDialogWithTheWidestFigures) {
    // Names as long as the kernel allows (15 characters), every kind of
    // interface, and a 400 Gbit/s link at its full rate counted in bytes and
    // in bits.
    const auto link = [](bool up, int32_t speed) { return NetworkLink{true, up, speed}; };
    fake->NetworkInterfaces = {
        NetworkInterface{"enx00e04c680001", link(true, 400000), false, false, {}, "bond-uplink0123"},
        NetworkInterface{"bond-uplink0123", link(true, 800000), false, true, "bond", {}},
        NetworkInterface{"wlp0s20f3", link(false, -1), false, false, "wlan", {}},
        NetworkInterface{"br-3f9c2a7d1e5b", link(true, -1), false, true, "bridge", {}},
        NetworkInterface{"veth4e2d9c1", {}, false, true, {}, "br-3f9c2a7d1e5b"},
        NetworkInterface{"wg-office", link(true, -1), false, true, "wireguard", {}},
    };
    for (int64_t second : {0, 1}) {
        NetworkSample s{true, second * 1'000'000'000, {}};
        for (const NetworkInterface& i : fake->NetworkInterfaces)
            s.Interfaces.push_back(NetworkCounters{i.Name, uint64_t(second) * 50'000'000'000});
        fake->NetworkDefault = s;
        fake->NetworkSamples.push_back(s);
    }
    Write(QStringLiteral("Network.ini"), QStringLiteral("[enx00e04c680001]\nForeColor=") + kSystemColour +
                                             QStringLiteral("\nDirection=0\nMaximum=10000000\n[Main]\nInterval=1000\n"
                                                            "[Status]\nByte=0\n"));
    QPointer<fNetwork> f = Open<fNetwork>();
    ASSERT_EQ(f->lstNetwork->count(), 6);
    for (int unit : {0, 4}) {
        f->cmbByte->setCurrentIndex(unit);
        for (int row = 0; row < f->lstNetwork->count(); ++row) {
            f->lstNetwork->setCurrentRow(row);
            f->tmrGraph_Timer();
            ExpectWhole(f, f->lstNetwork->item(row)->text() + QLatin1Char(' ') + f->cmbByte->currentText());
        }
    }
    f->cmdCancel->click();
}

TEST_P(TextFit, DiskDialogWithALongModelAndTheWidestFigures) {
    // A model as long as the kernel keeps (40 characters), a removable disk,
    // and the fastest disk of today (14 GB/s, 2.5 million requests a second)
    // counted in bytes.
    for (int64_t second : {0, 1}) {
        DiskActivitySample s{true, second * 1'000'000'000, {}};
        DiskActivity nvme;
        nvme.Name = QStringLiteral("nvme10n1");
        nvme.Model = QStringLiteral("Samsung SSD 990 PRO with Heatsink 4TB 01");
        nvme.ReadsCompleted = uint64_t(second) * 2'500'000;
        nvme.SectorsRead = uint64_t(second) * 28'000'000;
        nvme.WritesCompleted = nvme.ReadsCompleted;
        nvme.SectorsWritten = nvme.SectorsRead;
        nvme.BusyMilliseconds = uint32_t(second) * 1000;
        DiskActivity card = nvme;
        card.Name = QStringLiteral("mmcblk0");
        card.Model = QStringLiteral("SD64G");
        card.Removable = true;
        s.Disks = {nvme, card};
        fake->DiskDefault = s;
        fake->DiskSamples.push_back(s);
    }
    Write(QStringLiteral("Disk.ini"), QStringLiteral("[nvme10n1]\nForeColor=") + kSystemColour +
                                          QStringLiteral("\n[Main]\nInterval=1000\n[Status]\nByte=0\n"));
    QPointer<fDisk> f = Open<fDisk>();
    ASSERT_EQ(f->lstDisk->count(), 2);
    for (int row = 0; row < 2; ++row) {
        f->lstDisk->setCurrentRow(row);
        f->tmrGraph_Timer();
        ExpectWhole(f, f->lstDisk->item(row)->text());
    }
    f->cmdCancel->click();
}

TEST_P(TextFit, ResourceDialog) {
    fake->PlayWindows9x();
    PlatformId = PlatformFamily::Windows9x;
    QPointer<fResource> f = Open<fResource>();
    ExpectWhole(f, QStringLiteral("loaded"));
}

TEST_P(TextFit, HostsDialogWithLongSettingsAndEveryTestResult) {
    // Names and addresses as long as the fields are meant for, a reason as
    // long as the test shows, and every figure at "100%".
    MetricsServer server;
    const int closed = ClosedPort();
    Write(QStringLiteral("Hosts.ini"),
          QStringLiteral("[Main]\nCount=3\n"
                         "[Host1]\nName=build-07.example.org\nURL=%1\n"
                         "[Host2]\nURL=https://prometheus.example.org:9090\n"
                         "Match=instance=~\"web[0-9]+.example.org:9100\"\nUser=monitoring\n"
                         "TokenFile=/home/someone/.config/kova/prom.token\n"
                         "[Host3]\nName=down\nURL=http://127.0.0.1:%2/metrics\n")
              .arg(server.Url())
              .arg(closed));
    QPointer<fHosts> f = Open<fHosts>();
    ExpectWhole(f, QStringLiteral("loaded"));
    f->cmdTest->click();
    ASSERT_TRUE(WaitFor([&] { return f->lblTestState->text() == fHosts::tr("読めました"); }));
    for (QLabel* figure : f->lblFigure) figure->setText(QStringLiteral("100%"));
    ExpectWhole(f, QStringLiteral("figures"));
    f->lstHost->setCurrentRow(1);
    ExpectWhole(f, QStringLiteral("a Prometheus host"));
    f->lstHost->setCurrentRow(2);
    f->cmdTest->click();
    const QString cannotRead = fHosts::tr("読めません：%1");
    ASSERT_TRUE(WaitFor([&] { return f->lblTestState->text().startsWith(cannotRead.arg(QString())); }));
    // The dialog shows 70 characters of a reason: full-width ones, or words.
    const QString reason =
        std::get<1>(GetParam()) == std::string("en")
            ? QStringLiteral("Cannot connect: the remote host www.example.org closed the connection before answering")
            : QString(71, QChar(0x3042));
    f->lblTestState->setText(cannotRead.arg(SafeExcerpt(reason, 70)));
    ExpectWhole(f, QStringLiteral("the longest reason"));
    f->cmdCancel->click();
}

// The title and the percentage keep clear of the gauge box's edges: nothing of
// them is cut off. Text is green, the pie red, the background black.
TEST_P(TextFit, GaugeTextsFitTheGauge) {
    SkinSettings.BackColor = 0;
    GaugeBox box;
    box.MoveTwips(0, 0, LayoutMetrics.GaugeWidth, LayoutMetrics.GaugeHeight);
    QFont font = JapaneseUiFont(LayoutMetrics.GaugeFontSize);
    font.setBold(true);
    const QFontMetrics metrics(font);
    // A processor's gauge of a machine with up to a hundred processors.
    for (const QString title : {"Virtual", "Page", "Phys", "CPU", "/home", "CPU15", "CPU99"}) {
        EXPECT_LE(metrics.horizontalAdvance(title), box.width()) << title.toStdString();
        DrawPieGauge(&box, 0x00FF00, 0x0000FF, 0, title, 100);
        const QImage& image = box.Image();
        for (int x : {0, image.width() - 1}) {
            for (int y = 0; y < image.height(); ++y) {
                const QColor c = image.pixelColor(x, y);
                ASSERT_FALSE(c.green() > 64 && c.green() > c.red())
                    << title.toStdString() << " reaches the edge at " << x << "," << y;
            }
        }
    }
}

// The server's dozen sensors with their longest names and a mark, each
// sensor's page with its thresholds and reading.
TEST_P(TextFit, SensorDialogWithAServersSensors) {
    fake->Machine = std::make_shared<LinuxPlatform>(FixtureMachinePath(QStringLiteral("server")));
    Write(QStringLiteral("Sensor.ini"), QStringLiteral("[Main]\nInterval=1000\n"));
    QPointer<fSensor> f = Open<fSensor>();
    ASSERT_EQ(f->lstSensor->count(), 11);
    for (int row = 0; row < f->lstSensor->count(); ++row) {
        f->lstSensor->setCurrentRow(row);
        f->tmrGraph_Timer();
        ExpectWhole(f, f->lstSensor->item(row)->text());
    }
    f->cmdCancel->click();
}

// A battery charging and discharging, counting energy and counting charge,
// with the longest state and a time of tens of hours.
TEST_P(TextFit, BatteryDialogInEveryState) {
    BatteryStatus b;
    b.Name = QStringLiteral("BAT0");
    b.Model = QStringLiteral("Samsung SDI 01AV431");
    b.Ok = true;
    b.Remaining = 99990000;
    b.FullCapacity = 99990000;
    b.Rate = 99990000;
    const struct {
        BatteryState state;
        bool charge;
    } states[] = {{BatteryState::Charging, false},
                  {BatteryState::Discharging, true},
                  {BatteryState::NotCharging, false},
                  {BatteryState::Unknown, true}};
    for (const auto& s : states) {
        b.State = s.state;
        b.CountsCharge = s.charge;
        b.SecondsToFull = s.state == BatteryState::Charging ? std::optional<int64_t>(99 * 3600) : std::nullopt;
        b.SecondsToEmpty = s.state == BatteryState::Discharging ? std::optional<int64_t>(99 * 3600) : std::nullopt;
        b.Percent = 100;
        fake->Batteries = {b};
        QPointer<fBattery> f = Open<fBattery>();
        ExpectWhole(f, cBattery::StateText(s.state));
        f->cmdCancel->click();
    }
    fake->Batteries = {b};
    fake->Batteries[0].Ok = false;
    QPointer<fBattery> f = Open<fBattery>();
    ExpectWhole(f, QStringLiteral("no charge to read"));
    f->cmdCancel->click();
}

// The middles of the temperature and battery gauges, and their default
// titles, keep clear of the box's edges.
TEST_P(TextFit, DeviceGaugeTextsFitTheGauge) {
    SkinSettings.BackColor = 0;
    GaugeBox box;
    box.MoveTwips(0, 0, LayoutMetrics.GaugeWidth, LayoutMetrics.GaugeHeight);
    const struct {
        const char* title;
        const char* text;
    } gauges[] = {
        {"CPU1", "100°C"}, {"Core12", "-40°C"}, {"NVMe", "-128°"}, {"nct677", "65262°"},
        {"BAT0", "100%+"}, {"BAT1", "100%-"},   {"CCD2", "99%+"},  {"WiFi", "—"},
    };
    for (const auto& g : gauges) {
        const QString title = QString::fromUtf8(g.title);
        const QString text = QString::fromUtf8(g.text);
        DrawPieGauge(&box, 0x00FF00, 0x0000FF, 0, title, 100, text);
        const QImage& image = box.Image();
        for (int x : {0, image.width() - 1}) {
            for (int y = 0; y < image.height(); ++y) {
                const QColor c = image.pixelColor(x, y);
                ASSERT_FALSE(c.green() > 64 && c.green() > c.red())
                    << g.title << " " << g.text << " reaches the edge at " << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothSkinSizesBothLanguages, TextFit,
                         ::testing::Combine(::testing::Values(SkinSize::Large, SkinSize::Small),
                                            ::testing::Values("ja", "en")),
                         [](const ::testing::TestParamInfo<std::tuple<SkinSize, const char*>>& info) {
                             return std::string(std::get<0>(info.param) == SkinSize::Large ? "Large" : "Small") + "_" +
                                    std::get<1>(info.param);
                         });

}  // namespace
