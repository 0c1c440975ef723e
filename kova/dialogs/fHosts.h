#pragma once
// "KOVA - ホストメーター設定": the other hosts whose gauges the bar shows, from
// a working copy of Hosts.ini: add, edit and remove hosts, choose each one's
// gauges and interval, and test one (a reading now and one a second later,
// so the processor's share shows too). OK writes Hosts.ini; Cancel writes
// nothing.

#include <QList>
#include <QTimer>
#include <array>
#include <memory>

#include "kova/dialogs/MeterDialogCommon.h"
#include "kova/hosts/HostList.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QNetworkAccessManager;
class QPushButton;
class HostPoller;

class fHosts : public SettingsForm {
    Q_OBJECT
public:
    fHosts();
    ~fHosts() override;

    // Form_Load: the host list is read and the first host shown.
    void Load();

    void lstHost_Click();
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdTest_Click();
    void cmbInstance_Click();
    void cmdOK_Click() override;
    void cmdCancel_Click() override;

    const QList<HostEntry>& Hosts() const { return hosts_; }
    int CurrentHost() const { return current_; }
    // The test's poller while a test runs or after it, else none.
    const HostPoller* TestPoller() const { return test_.get(); }

    QListWidget* lstHost = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdRemove = nullptr;
    QGroupBox* fraHost = nullptr;
    QLabel* lblName = nullptr;
    QLineEdit* txtName = nullptr;
    QLabel* lblURL = nullptr;
    QLineEdit* txtURL = nullptr;
    QLabel* lblMatch = nullptr;
    QLineEdit* txtMatch = nullptr;
    QLabel* lblUser = nullptr;
    QLineEdit* txtUser = nullptr;
    QLabel* lblTokenFile = nullptr;
    QLineEdit* txtTokenFile = nullptr;
    QLabel* lblTitle0 = nullptr;
    QComboBox* cmbTimer = nullptr;
    QGroupBox* fraGauge = nullptr;
    std::array<QCheckBox*, kHostGaugeCount> chkGauge{};
    QGroupBox* fraTest = nullptr;
    QPushButton* cmdTest = nullptr;
    QComboBox* cmbInstance = nullptr;
    QLabel* lblTestState = nullptr;
    std::array<QLabel*, kHostGaugeCount> lblGauge{};
    std::array<QLabel*, kHostGaugeCount> lblFigure{};
    QTimer tmrTest;

private:
    bool HasHost(int k) const { return k >= 0 && k < hosts_.size(); }
    // The current host's controls from the working copy, and back.
    void ShowHost(int k);
    void TakeEdits();
    void FillList();
    void ShowNoHost();
    // The state and the figures of the test's poller.
    void ShowTest();
    void ClearTest();

    QList<HostEntry> hosts_;
    QString file_;
    int current_ = -1;
    bool showing_ = false;  // controls being filled: their signals are not edits
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<HostPoller> test_;
    int testRounds_ = 0;
};
