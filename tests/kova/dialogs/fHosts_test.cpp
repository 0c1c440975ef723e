/*
 * Tests the host-meter settings dialog fHosts, which edits the list of hosts kept in Hosts.ini and
 * can test-read one host's metrics. WriteTwoHosts writes two host sections under a hand-written
 * comment line. Tests then edit through typed text, check boxes and list selection, and check the
 * result with HostList::Load or with the file's raw bytes. Edits to each host survive switching
 * between hosts; OK writes them all only when every host can be polled, and Cancel leaves the file
 * byte for byte as it was. The Test button starts a poller, and its figures and state are dropped
 * when another host is shown.
 */
#include "kova/dialogs/fHosts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "kova/dialogs/Dialogs.h"
#include "kova/hosts/HostPoller.h"
#include "tests/kova/dialogs/DialogTestSupport.h"
#include "tests/kova/dialogs/MetricsServer.h"

namespace {

const QString kFile = QStringLiteral("Hosts.ini");

class HostsDialog : public DialogTest {
protected:
    // Host1 sets Interval=2000 and Temperature=False; Host2 leaves both out, so defaults show, and
    // adds Match and TokenFile.
    void WriteTwoHosts() {
        Write(kFile,
              QStringLiteral("; hand-written\n[Main]\nCount=2\n"
                             "[Host1]\nName=web1\nURL=http://web1:9100/metrics\nInterval=2000\nTemperature=False\n"
                             "[Host2]\nName=farm\nURL=http://prom:9090\nMatch=job=\"node\"\nTokenFile=prom.token\n"));
    }
    static QStringList Lines(const QListWidget* list) {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
        return lines;
    }
    // Selecting all first makes the typed keys replace the whole text, and typing sends the same
    // key events a user makes, which the list name follows.
    static void Type(QLineEdit* e, const QString& text) {
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Raw file bytes, used to show that Cancel or a refused OK left the file untouched and that
    // the leading comment line survives a write.
    QByteArray Bytes() const { return folder.Read(kFile); }
};

TEST_F(HostsDialog, ShowsTheHostsOfTheFileOneAtATime) {
    WriteTwoHosts();
    QPointer<fHosts> f = Open<fHosts>();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("KOVA - ホストメーター設定"));
    EXPECT_EQ(Lines(f->lstHost), (QStringList{"web1", "farm"}));
    EXPECT_EQ(f->CurrentHost(), 0);
    EXPECT_EQ(f->txtURL->text(), QStringLiteral("http://web1:9100/metrics"));
    EXPECT_TRUE(f->txtMatch->text().isEmpty());
    // Interval=2000 is shown as 2 seconds.
    EXPECT_EQ(f->cmbTimer->currentText(), QStringLiteral("2　秒"));
    EXPECT_TRUE(f->chkGauge[size_t(HostGauge::Cpu)]->isChecked());
    EXPECT_FALSE(f->chkGauge[size_t(HostGauge::Temperature)]->isChecked());
    f->lstHost->setCurrentRow(1);
    EXPECT_EQ(f->CurrentHost(), 1);
    EXPECT_EQ(f->txtMatch->text(), QStringLiteral("job=\"node\""));
    EXPECT_EQ(f->txtTokenFile->text(), QStringLiteral("prom.token"));
    EXPECT_EQ(f->cmbTimer->currentText(), QStringLiteral("5　秒"));  // the default
    EXPECT_TRUE(f->chkGauge[size_t(HostGauge::Temperature)]->isChecked());
}

TEST_F(HostsDialog, OkWritesTheEditsOfEveryHostAndCancelWritesNothing) {
    WriteTwoHosts();
    // Snapshot compared after Cancel and after a refused OK.
    const QByteArray before = Bytes();
    {
        QPointer<fHosts> f = Open<fHosts>();
        Type(f->txtName, QStringLiteral("edited"));
        ClickBox(f->chkGauge[size_t(HostGauge::Drive)]);
        // Cancel reports done yet writes nothing: the bytes still match the snapshot.
        f->cmdCancel->click();
        EXPECT_TRUE(TakeDone());
        Flush();
        EXPECT_TRUE(f.isNull());
    }
    EXPECT_EQ(Bytes(), before);

    QPointer<fHosts> f = Open<fHosts>();
    Type(f->txtName, QStringLiteral("www"));
    EXPECT_EQ(f->lstHost->item(0)->text(), QStringLiteral("www"));  // the list follows the name
    ClickBox(f->chkGauge[size_t(HostGauge::Drive)]);
    // Index 0 of the interval list is stored as Interval 100.
    f->cmbTimer->setCurrentIndex(0);
    f->lstHost->setCurrentRow(1);
    Type(f->txtMatch, QStringLiteral("instance=~\"web.+\""));
    // Back to the first: its edits were kept.
    f->lstHost->setCurrentRow(0);
    EXPECT_EQ(f->txtName->text(), QStringLiteral("www"));
    EXPECT_FALSE(f->chkGauge[size_t(HostGauge::Drive)]->isChecked());
    f->cmdOK->click();
    EXPECT_TRUE(TakeDone());

    const QList<HostEntry> hosts = HostList::Load(File(kFile));
    ASSERT_EQ(hosts.size(), 2);
    EXPECT_EQ(hosts[0].Name, QStringLiteral("www"));
    EXPECT_EQ(hosts[0].Interval, 100);
    // The Drive box was clicked off, and Temperature stays off as the file had it.
    EXPECT_FALSE(hosts[0].Gauges[size_t(HostGauge::Drive)]);
    EXPECT_FALSE(hosts[0].Gauges[size_t(HostGauge::Temperature)]);
    EXPECT_EQ(hosts[1].Match, QStringLiteral("instance=~\"web.+\""));
    EXPECT_EQ(hosts[1].TokenFile, QStringLiteral("prom.token"));
    // Writing keeps the hand-written comment line at the top of the file.
    EXPECT_TRUE(Bytes().startsWith("; hand-written\n"));
}

TEST_F(HostsDialog, AddAndRemoveHosts) {
    QPointer<fHosts> f = Open<fHosts>();
    // No file: nothing to edit until a host is added.
    EXPECT_EQ(f->lstHost->count(), 0);
    // With no hosts, the edit frame and Remove are disabled; the first Add enables the frame and
    // selects the new host.
    EXPECT_FALSE(f->fraHost->isEnabled());
    EXPECT_FALSE(f->cmdRemove->isEnabled());
    f->cmdAdd->click();
    EXPECT_TRUE(f->fraHost->isEnabled());
    EXPECT_EQ(f->CurrentHost(), 0);
    Type(f->txtURL, QStringLiteral("http://a:9100/metrics"));
    f->cmdAdd->click();
    Type(f->txtURL, QStringLiteral("http://b:9100/metrics"));
    f->cmdAdd->click();
    Type(f->txtURL, QStringLiteral("http://c:9100/metrics"));
    EXPECT_EQ(f->lstHost->count(), 3);
    f->lstHost->setCurrentRow(1);
    // Removing row 1 of three selects the host that moves into row 1, here the c URL.
    f->cmdRemove->click();
    EXPECT_EQ(f->CurrentHost(), 1);
    EXPECT_EQ(f->txtURL->text(), QStringLiteral("http://c:9100/metrics"));
    f->cmdOK->click();
    EXPECT_TRUE(TakeDone());
    const QList<HostEntry> hosts = HostList::Load(File(kFile));
    ASSERT_EQ(hosts.size(), 2);
    EXPECT_EQ(hosts[0].URL, QStringLiteral("http://a:9100/metrics"));
    EXPECT_EQ(hosts[1].URL, QStringLiteral("http://c:9100/metrics"));
    // A host added without an interval is stored with the 5000 default.
    EXPECT_EQ(hosts[1].Interval, 5000);
}

TEST_F(HostsDialog, OkRefusesAHostThatCannotBePolledAndShowsIt) {
    WriteTwoHosts();
    const QByteArray before = Bytes();
    QPointer<fHosts> f = Open<fHosts>();
    f->lstHost->setCurrentRow(1);
    // An ftp URL cannot be polled.
    Type(f->txtURL, QStringLiteral("ftp://prom/"));
    f->lstHost->setCurrentRow(0);
    // OK is clicked while the good host is shown; the dialog must switch to the faulty one.
    f->cmdOK->click();
    EXPECT_FALSE(TakeDone());
    ASSERT_EQ(ui.Messages.size(), 1);
    EXPECT_TRUE(ui.Messages[0].Text.startsWith(QStringLiteral("farm："))) << ui.Messages[0].Text.toStdString();
    EXPECT_TRUE(ui.Messages[0].Text.contains(QStringLiteral("http://")));
    EXPECT_EQ(f->CurrentHost(), 1);
    EXPECT_EQ(Bytes(), before);
    f->cmdCancel->click();
    EXPECT_TRUE(TakeDone());
}

TEST_F(HostsDialog, TheTestReadsTheHostTwiceAndShowsItsFigures) {
    // Serves recorded metrics over local HTTP and counts the requests it gets.
    MetricsServer server;
    ASSERT_TRUE(server.isListening());
    Write(kFile, QStringLiteral("[Main]\nCount=1\n[Host1]\nURL=") + server.Url() + QStringLiteral("\n"));
    QPointer<fHosts> f = Open<fHosts>();
    EXPECT_TRUE(f->lblTestState->text().isEmpty());
    f->cmdTest->click();
    // The test reads the host twice, so at least two requests must reach the server before the
    // state shows the success text.
    ASSERT_TRUE(WaitFor([&] {
        return server.Requests() >= 2 && f->lblTestState->text() == QStringLiteral("読めました");
    })) << f->lblTestState->text().toStdString();
    // The recorded machine: 23684403200 of 25275899904 bytes available (93.7 %) is 6 % used.
    EXPECT_EQ(f->lblFigure[size_t(HostGauge::Physical)]->text(), QStringLiteral("6%"));
    EXPECT_EQ(f->lblFigure[size_t(HostGauge::PageFile)]->text(), QStringLiteral("0%"));
    // The same counters twice: no time passed on that machine, no share.
    EXPECT_EQ(f->lblFigure[size_t(HostGauge::Cpu)]->text(), QStringLiteral("—"));
    EXPECT_EQ(f->lblFigure[size_t(HostGauge::Temperature)]->text(), QStringLiteral("—"));
    // The instance list shows the server's address and port, and it is disabled.
    EXPECT_EQ(f->cmbInstance->currentText(), QStringLiteral("127.0.0.1:%1").arg(server.serverPort()));
    EXPECT_FALSE(f->cmbInstance->isEnabled());
    // Another host shown: the test's figures go.
    f->cmdAdd->click();
    EXPECT_TRUE(f->lblTestState->text().isEmpty());
    // Showing another host discards the test poller, so TestPoller becomes null.
    EXPECT_EQ(f->TestPoller(), nullptr);
    f->cmdCancel->click();
}

TEST_F(HostsDialog, TheTestSaysWhyAHostCannotBeRead) {
    // A port with nothing listening, so the test read fails to connect.
    const int closed = ClosedPort();
    Write(kFile,
          QStringLiteral("[Main]\nCount=2\n[Host1]\nURL=http://127.0.0.1:%1/metrics\n[Host2]\nName=x\n").arg(closed));
    QPointer<fHosts> f = Open<fHosts>();
    f->cmdTest->click();
    ASSERT_TRUE(WaitFor([&] { return f->lblTestState->text().startsWith(QStringLiteral("読めません：")); }))
        << f->lblTestState->text().toStdString();
    EXPECT_TRUE(f->lblTestState->text().contains(QStringLiteral("接続できません")));
    // After a failed read, the Physical figure shows the dash for no figure.
    EXPECT_EQ(f->lblFigure[size_t(HostGauge::Physical)]->text(), QStringLiteral("—"));
    f->lstHost->setCurrentRow(1);
    f->cmdTest->click();
    // Host2 has no URL, so the test fails at once with a fixed text and starts no poller.
    EXPECT_EQ(f->lblTestState->text(), QStringLiteral("使えません：URL がありません"));
    EXPECT_EQ(f->TestPoller(), nullptr);
    f->cmdCancel->click();
}

TEST_F(HostsDialog, TheMenuOpensItThroughTheSettingsDialogs) {
    bool done = false;
    // The leading :: picks the global HostsDialog, not this fixture class of the same name; the
    // callback records that the dialog reported done.
    ShowSettingsDialog(::HostsDialog, [&] { done = true; });
    fHosts* f = nullptr;
    // The opened dialog is found by its type among the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<fHosts*>(w)) f = h;
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    f->cmdCancel->click();
    // Cancel runs the callback given to ShowSettingsDialog.
    EXPECT_TRUE(done);
}

}  // namespace
