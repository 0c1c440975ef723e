#pragma once
// "KOVA - バッテリーメーター設定": one battery at a time from a working copy of
// the per-battery settings, the interval, the warning level in percent, and
// the battery's state, charge, time and energy live; "再検索" looks for
// batteries that came since.

#include <QTimer>
#include <QVector>
#include <array>
#include <memory>

#include "kova/dialogs/MeterDialogCommon.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class cBattery;

class fBattery : public SettingsForm {
    Q_OBJECT
public:
    fBattery();
    ~fBattery() override;

    // Form_Load: meter object, working copy, lists, first battery shown.
    void Load();

    void lstBattery_Click();
    void chkMeter_Click();
    void txtChar_Change();
    void picForeColor_Chosen(int32_t colour);
    void picGraphColor_Chosen(int32_t colour);
    void cmbAlert_Click();
    void picAlertColor_Chosen(int32_t colour);
    void tmrGraph_Timer();
    void cmdSearch_Click();
    void cmdOK_Click() override;
    void cmdCancel_Click() override;

    cBattery* MeterObject() const { return meter_.get(); }
    const QVector<MeterDialogs::GaugeSetting>& BatterySettings() const { return settings_; }
    int CurrentBattery() const { return current_; }

    QListWidget* lstBattery = nullptr;
    QPushButton* cmdSearch = nullptr;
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
    QLabel* lblAlert = nullptr;
    QComboBox* cmbAlert = nullptr;
    QLabel* lblAlertColor = nullptr;
    ColourBox* picAlertColor = nullptr;
    QLineEdit* txtHexAlertColor = nullptr;
    QGroupBox* fraInfo = nullptr;
    // "型番：", "状態：", "残量：", "電力：" (or "電流："), "充電量", "残り時間"
    // (or "満充電まで").
    std::array<QLabel*, 6> lblInfo{};
    QLabel* lblModel = nullptr;
    QLabel* lblState = nullptr;
    QLabel* lblEnergy = nullptr;
    QLabel* lblRate = nullptr;
    QLabel* lblCharge = nullptr;
    QLabel* lblTime = nullptr;
    QTimer tmrGraph;

private:
    bool HasBattery(int k) const { return k >= 0 && k < settings_.size(); }
    // The list and the working copy from the meter object; the lines already
    // there keep their edits.
    void FillBatteries();
    // The figures of battery k at the meter object's last reading.
    void ShowFigures(int k);
    void ShowNoBattery();
    std::array<QWidget*, 6> PerBatteryControls() const;

    std::unique_ptr<cBattery> meter_;
    QVector<MeterDialogs::GaugeSetting> settings_;
    int current_ = -1;
    bool filling_ = false;
};
