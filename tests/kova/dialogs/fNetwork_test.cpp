/*
 * Tests the network-meter settings dialog fNetwork against a fake list of interfaces and queued
 * counter samples. The fixture sets up five interfaces: loopback, a disconnected eth0, wlan0, a
 * bridge, and a veth whose master is the bridge. WriteProfile stores settings for wlan0 only, with
 * Mbit/s as the unit. Queue adds one sample holding counters for every interface, where only
 * wlan0's bytes are nonzero; tests call tmrGraph_Timer by hand to turn successive samples into
 * rates. The tests check the list order, per-interface defaults and details, that an interface
 * never edited gets no section, and that Cancel writes only the unit.
 */
#include "kova/dialogs/fNetwork.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "kova/meters/mMeter.h"
#include "tests/kova/dialogs/DialogTestSupport.h"

namespace {

const QString kFile = QStringLiteral("Network.ini");
const QString kCaption = QStringLiteral("  ﾈｯﾄﾜｰｸ使用率表示");
// Sample times are in nanoseconds, so seconds are scaled by this.
constexpr int64_t kSecond = 1'000'000'000;

class NetworkDialog : public DialogTest {
protected:
    NetworkDialog() {
        // The first NetworkLink field is true for every interface here; only up and speed vary,
        // and a speed of -1 shows as unknown.
        const auto link = [](bool up, int32_t speed) { return NetworkLink{true, up, speed}; };
        fake->NetworkInterfaces = {
            NetworkInterface{"lo", link(true, -1), true, true, {}, {}},
            NetworkInterface{"eth0", link(false, -1), false, false, {}, {}},
            NetworkInterface{"wlan0", link(true, -1), false, false, "wlan", {}},
            NetworkInterface{"docker0", link(true, 10000), false, true, "bridge", {}},
            NetworkInterface{"vethd3adb33", link(true, 10000), false, true, {}, "docker0"},
        };
    }
    void WriteProfile() {
        Write(kFile, QStringLiteral("[wlan0]\nEnabled=True\nGraphColor=100\nForeColor=200\nTitle=WiFi\n"
                                    "Direction=1\nMaximum=300\n[Main]\nInterval=3000\n[Status]\nByte=2\nBits=True\n"));
    }
    void Queue(double seconds, uint64_t wlanReceived, uint64_t wlanSent) {
        // Timestamp of the sample: seconds times kSecond.
        NetworkSample s{true, static_cast<int64_t>(seconds * kSecond), {}};
        for (const char* name : {"lo", "eth0", "wlan0", "docker0", "vethd3adb33"}) {
            NetworkCounters c;
            c.Name = QString::fromUtf8(name);
            // Only wlan0 carries traffic; every other interface stays at zero, which is what eth0
            // shows after switching.
            if (c.Name == QLatin1String("wlan0")) {
                c.ReceivedBytes = wlanReceived;
                c.SentBytes = wlanSent;
            }
            s.Interfaces.push_back(c);
        }
        fake->NetworkSamples.push_back(s);
    }
    QString Key(const QString& section, const QString& key) const { return IniText(kFile, section, key); }
    static QStringList Lines(const QListWidget* list) {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
        return lines;
    }
    static void ClickRow(fNetwork* f, int row) {
        QListWidget* list = f->lstNetwork;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
};

TEST_F(NetworkDialog, ListsEveryInterfaceButLoopbackAndShowsTheFirst) {
    WriteProfile();
    QPointer<fNetwork> f = Open<fNetwork>();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("KOVA - ネットワークメーター設定"));
    // The interface with a gauge first, then those without, unchecked.
    EXPECT_EQ(Lines(f->lstNetwork), (QStringList{"wlan0", "eth0", "docker0", "vethd3adb33"}));
    EXPECT_EQ(f->CurrentInterface(), 0);
    EXPECT_EQ(f->chkMeter->text(), "wlan0" + kCaption);
    EXPECT_TRUE(f->chkMeter->isChecked());
    EXPECT_EQ(f->picForeColor->Colour(), 200);
    EXPECT_EQ(f->picGraphColor->Colour(), 100);
    EXPECT_EQ(f->txtHexGraphColor->text(), QStringLiteral("000064"));
    EXPECT_EQ(f->txtChar->text(), "WiFi");
    // Direction=1 selects this item, and Maximum=300 is shown as stored.
    EXPECT_EQ(f->cmbDirection->currentText(), QStringLiteral("受信"));
    EXPECT_EQ(f->txtMaximum->text(), "300");
    EXPECT_EQ(f->cmbTimer->currentText(), QStringLiteral("3　秒"));
    // Byte=2 with Bits=True shows Mbit/s.
    EXPECT_EQ(f->cmbByte->currentText(), "Mbit/s");
    EXPECT_EQ(f->lblType->text(), QStringLiteral("無線LAN"));
    EXPECT_EQ(f->lblState->text(), QStringLiteral("接続"));
    // Speed -1 shows the unknown text, and the empty master shows the none text.
    EXPECT_EQ(f->lblSpeed->text(), QStringLiteral("不明"));
    EXPECT_EQ(f->lblMaster->text(), QStringLiteral("なし"));
    // The figures come at the first tick.
    EXPECT_TRUE(f->lblReceive->text().isEmpty());
    EXPECT_TRUE(f->lblSend->text().isEmpty());

    ClickRow(f, 1);
    EXPECT_EQ(f->chkMeter->text(), "eth0" + kCaption);
    EXPECT_FALSE(f->chkMeter->isChecked());
    // eth0 has no section, so it shows defaults: its name as title, graph colour 65280, both
    // directions and a maximum of 100.
    EXPECT_EQ(f->txtChar->text(), "eth0");
    EXPECT_EQ(f->picGraphColor->Colour(), 65280);
    EXPECT_EQ(f->cmbDirection->currentText(), QStringLiteral("受信＋送信"));
    EXPECT_EQ(f->txtMaximum->text(), "100");
    EXPECT_EQ(f->lblType->text(), QStringLiteral("ｲｰｻﾈｯﾄ"));
    EXPECT_EQ(f->lblState->text(), QStringLiteral("切断"));
    ClickRow(f, 3);
    EXPECT_EQ(f->lblType->text(), QStringLiteral("仮想"));
    // The veth's speed of 10000 is printed with a thousands separator, and its master is docker0.
    EXPECT_EQ(f->lblSpeed->text(), QStringLiteral("10,000 Mbit/s"));
    EXPECT_EQ(f->lblMaster->text(), QStringLiteral("docker0"));
}

TEST_F(NetworkDialog, OkStoresEveryInterfaceEditedAndNoneLeftAlone) {
    WriteProfile();
    QPointer<fNetwork> f = Open<fNetwork>();
    ui.ColourAnswers = {std::optional<uint32_t>(0x00010203u)};
    f->txtChar->setText("W");
    f->txtMaximum->setText("54");
    ClickRow(f, 1);  // eth0: shown from now on, sending only
    ClickBox(f->chkMeter);
    QTest::keyClick(f->cmbDirection, Qt::Key_Down);
    // Two Down steps leave eth0 on the item stored as Direction 2.
    QTest::keyClick(f->cmbDirection, Qt::Key_Down);
    ClickRow(f, 2);  // docker0: only its colour
    QTest::mouseClick(f->picForeColor, Qt::LeftButton);
    ClickRow(f, 0);
    EXPECT_EQ(f->txtChar->text(), "W");
    EXPECT_EQ(f->txtMaximum->text(), "54");
    f->cmbTimer->setCurrentIndex(0);

    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(TakeDone());
    EXPECT_EQ(Key("wlan0", "Title"), "W");
    EXPECT_EQ(Key("wlan0", "Maximum"), "54");
    // wlan0's direction was not edited and stays 1.
    EXPECT_EQ(Key("wlan0", "Direction"), "1");
    EXPECT_EQ(Key("eth0", "Enabled"), "True");
    EXPECT_EQ(Key("eth0", "Direction"), "2");
    // docker0 had only its colour changed, yet it is written with its box still off.
    EXPECT_EQ(Key("docker0", "Enabled"), "False");
    EXPECT_EQ(Key("docker0", "ForeColor"), QString::number(0x00010203));
    // vethd3adb33 was listed but never edited, so no section is written for it.
    EXPECT_EQ(Key("vethd3adb33", "Enabled"), "<none>");
    EXPECT_EQ(Key("Main", "Interval"), "100");
}

TEST_F(NetworkDialog, CancelKeepsOnlyTheUnit) {
    WriteProfile();
    QPointer<fNetwork> f = Open<fNetwork>();
    f->txtChar->setText("Changed");
    ClickRow(f, 1);
    ClickBox(f->chkMeter);
    f->cmbByte->setCurrentIndex(1);  // KB/s
    f->cmdCancel->click();
    Flush();
    EXPECT_TRUE(TakeDone());
    EXPECT_EQ(Key("wlan0", "Title"), "WiFi");
    // eth0 was edited only before Cancel, so it gets no section.
    EXPECT_EQ(Key("eth0", "Enabled"), "<none>");
    EXPECT_EQ(Key("Status", "Byte"), "1");
    // KB/s is a byte unit, so Bits is written False along with Byte=1.
    EXPECT_EQ(Key("Status", "Bits"), "False");
}

TEST_F(NetworkDialog, TheFiguresFollowTheInterfaceAndTheUnit) {
    WriteProfile();
    // Samples one second apart: wlan0 receives 1,250,000 bytes and sends 125,000 in each of the
    // first two seconds, then nothing.
    Queue(0, 0, 0);
    Queue(1, 1250000, 125000);
    Queue(2, 2500000, 250000);
    Queue(3, 2500000, 250000);
    QPointer<fNetwork> f = Open<fNetwork>();
    f->tmrGraph_Timer();
    // 1,250,000 bytes in 1 s × 8 = 10,000,000 bit/s = 10.00 Mbit/s; 125,000 bytes give 1.00.
    EXPECT_EQ(f->lblReceive->text(), "10.00");  // Mbit/s
    EXPECT_EQ(f->lblSend->text(), "1.00");
    f->cmbByte->setCurrentIndex(0);  // Byte/s
    f->tmrGraph_Timer();
    // In Byte/s the same rate shows as 1,250,000.00.
    EXPECT_EQ(f->lblReceive->text(), "1,250,000.00");
    ClickRow(f, 1);
    // Switching interface clears the figures until the next tick, which shows eth0's zero traffic
    // as 0.00.
    EXPECT_TRUE(f->lblReceive->text().isEmpty());
    f->tmrGraph_Timer();
    EXPECT_EQ(f->lblReceive->text(), "0.00");
}

// Plugged in while the dialog is open: listed at the next tick. Gone: it
// stays listed and says so.
TEST_F(NetworkDialog, InterfacesThatComeAndGoWhileItIsOpen) {
    // Only lo is left and loopback is never listed, so the list starts empty with its controls
    // disabled.
    fake->NetworkInterfaces.resize(1);  // loopback alone
    QPointer<fNetwork> f = Open<fNetwork>();
    EXPECT_EQ(f->lstNetwork->count(), 0);
    EXPECT_FALSE(f->chkMeter->isEnabled());
    EXPECT_FALSE(f->picForeColor->isEnabled());
    EXPECT_TRUE(f->chkMeter->text().isEmpty());

    fake->NetworkInterfaces.push_back(NetworkInterface{"usb0", NetworkLink{true, true, 100}, false, false, {}, {}});
    fake->NetworkSamples.push_back(NetworkSample{true, 0, {NetworkCounters{"lo"}, NetworkCounters{"usb0"}}});
    // The new interface is listed at this tick, from the interface list and its sample.
    f->tmrGraph_Timer();
    EXPECT_EQ(Lines(f->lstNetwork), QStringList{"usb0"});
    EXPECT_EQ(f->CurrentInterface(), 0);
    EXPECT_TRUE(f->chkMeter->isEnabled());
    // Checked: the bar would give it a gauge by itself at its next load.
    EXPECT_TRUE(f->chkMeter->isChecked());
    // A speed of 100 is shown in Mbit/s.
    EXPECT_EQ(f->lblSpeed->text(), QStringLiteral("100 Mbit/s"));

    fake->NetworkInterfaces.resize(1);
    // This sample no longer carries usb0.
    fake->NetworkSamples.push_back(NetworkSample{true, kSecond, {NetworkCounters{"lo"}}});
    f->tmrGraph_Timer();
    EXPECT_EQ(Lines(f->lstNetwork), QStringList{"usb0"});
    // The row stays, its state switches to the not-found text, and its receive figure to
    // NoFigureText.
    EXPECT_EQ(f->lblState->text(), QStringLiteral("見つかりません"));
    EXPECT_EQ(f->lblReceive->text(), NoFigureText());
    f->cmdOK->click();
    Flush();
    // OK writes the new interface with its box checked, as it was shown.
    EXPECT_EQ(Key("usb0", "Enabled"), "True");
}

}  // namespace
