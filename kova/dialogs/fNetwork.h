#pragma once
// "KOVA - ネットワークメーター設定": one interface at a time from a working
// copy of the per-interface settings (shown or not, colours, title, which
// way, the maximum where the link does not tell its speed), the interval, the
// unit, and what the interface is with its live rates. Every interface here
// but loopback is listed, those without a gauge unchecked; one that comes
// while the dialog is open is listed at the next tick.

#include <QTimer>
#include <QVector>
#include <array>
#include <memory>
#include <vector>

#include "kova/dialogs/MeterDialogCommon.h"
#include "platform/Platform.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class cNetwork;

struct NetworkSetting {
    QString Name;
    int32_t Gauge = -1;  // its gauge in the meter object; -1: none yet
    bool Enabled = false;
    int32_t GraphColor = 0;
    int32_t ForeColor = 0;
    QString Title;
    int32_t Direction = 0;
    int32_t Maximum = 0;
    bool operator==(const NetworkSetting&) const = default;
};

class fNetwork : public SettingsForm {
    Q_OBJECT
public:
    fNetwork();
    ~fNetwork() override;

    // Form_Load: meter object, working copy, lists, first interface shown.
    void Load();

    void lstNetwork_Click();
    void chkMeter_Click();
    void txtChar_Change();
    void picForeColor_Chosen(int32_t colour);
    void picGraphColor_Chosen(int32_t colour);
    void cmbDirection_Click();
    void txtMaximum_Change();
    void cmbByte_Click();
    void tmrGraph_Timer();
    void cmdOK_Click() override;
    void cmdCancel_Click() override;

    cNetwork* MeterObject() const { return meter_.get(); }
    const QVector<NetworkSetting>& NetworkSettings() const { return settings_; }
    int CurrentInterface() const { return current_; }

    QListWidget* lstNetwork = nullptr;
    QLabel* lblTitle0 = nullptr;
    QComboBox* cmbTimer = nullptr;
    QCheckBox* chkMeter = nullptr;
    QGroupBox* fraMeter0 = nullptr;
    QLabel* lblForeColor = nullptr;
    ColourBox* picForeColor = nullptr;
    QLineEdit* txtHexForeColor = nullptr;
    QLabel* lblGraphColor = nullptr;
    ColourBox* picGraphColor = nullptr;
    QLineEdit* txtHexGraphColor = nullptr;
    QLabel* lblChar = nullptr;
    QLineEdit* txtChar = nullptr;
    QLabel* lblDirection = nullptr;
    QComboBox* cmbDirection = nullptr;
    QLabel* lblMaximum = nullptr;
    QLineEdit* txtMaximum = nullptr;
    QLabel* lblMaximumUnit = nullptr;
    QGroupBox* fraInfo = nullptr;
    std::array<QLabel*, 7> lblInfo{};
    QLabel* lblType = nullptr;
    QLabel* lblState = nullptr;
    QLabel* lblSpeed = nullptr;
    QLabel* lblMaster = nullptr;
    QLabel* lblReceive = nullptr;
    QLabel* lblSend = nullptr;
    QComboBox* cmbByte = nullptr;
    QTimer tmrGraph;

private:
    bool HasInterface(int k) const { return k >= 0 && k < settings_.size(); }
    // Lists the interfaces here now that the list lacks, without a gauge.
    void AddNewInterfaces(const std::vector<NetworkInterface>& here);
    // What the interface shown is: kind, state, speed, master.
    void ShowDescription(const std::vector<NetworkInterface>& here);
    void ShowNoInterface();
    std::array<QWidget*, 6> PerInterfaceControls() const;

    std::unique_ptr<cNetwork> meter_;
    QVector<NetworkSetting> settings_;
    QVector<NetworkSetting> offered_;  // each line as it was listed
    int current_ = -1;
    bool filling_ = false;
};
