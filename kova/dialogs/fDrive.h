#pragma once
// "KOVA - ドライブメーター設定": one drive at a time from a working copy of the
// per-drive settings, the interval, the unit, the drive's volume information
// and live space figures; "再検索" finds the drives again.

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
class cDrive;

using DriveSetting = MeterDialogs::GaugeSetting;

class fDrive : public SettingsForm {
    Q_OBJECT
public:
    fDrive();
    ~fDrive() override;

    // Form_Load: meter object, working copy, lists, first drive shown.
    void Load();

    void lstDrive_Click();
    void chkMeter_Click();
    void txtChar_Change();
    void picForeColor_Chosen(int32_t colour);
    void picGraphColor_Chosen(int32_t colour);
    void cmbAlert_Click();
    void picAlertColor_Chosen(int32_t colour);
    void cmbByte_Click();
    void tmrGraph_Timer();
    void cmdSearch_Click();
    void cmdOK_Click() override;
    void cmdCancel_Click() override;

    cDrive* MeterObject() const { return meter_.get(); }
    const QVector<DriveSetting>& DriveSettings() const { return settings_; }
    int CurrentDrive() const { return currentDrive_; }

    QListWidget* lstDrive = nullptr;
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
    QGroupBox* fraDrvInfo = nullptr;
    std::array<QLabel*, 8> lblInfo{};
    QLabel* lblVolumeLabel = nullptr;
    QLabel* lblSerialNumber = nullptr;
    QLabel* lblFileSystemName = nullptr;
    QLabel* lblMaxLength = nullptr;
    QListWidget* lstAttribute = nullptr;
    QLabel* lblFreeMemory = nullptr;
    QLabel* lblTotalMemory = nullptr;
    QComboBox* cmbByte = nullptr;
    QTimer tmrGraph;

private:
    bool HasDrive(int k) const { return k >= 0 && k < settings_.size(); }
    // Rebuilds the drive list and the working copy from the meter object.
    void FillDrives();
    // No drive is shown: the per-drive controls are empty and cannot be used.
    void ShowNoDrive();
    // The controls that edit the drive shown.
    std::array<QWidget*, 6> PerDriveControls() const;

    std::unique_ptr<cDrive> meter_;
    QVector<DriveSetting> settings_;
    int currentDrive_ = -1;
    bool fillingList_ = false;
};
