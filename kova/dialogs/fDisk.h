#pragma once
// "KOVA - ディスクメーター設定": one disk at a time from a working copy of the
// per-disk settings (shown or not, colours, title), the interval, the unit,
// and the disk's model with its live activity. Every whole disk here is
// listed, those without a gauge unchecked; one that comes while the dialog is
// open is listed at the next tick.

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
class cDisk;

struct DiskSetting {
    QString Name;
    int32_t Gauge = -1;  // its gauge in the meter object; -1: none yet
    bool Enabled = false;
    int32_t GraphColor = 0;
    int32_t ForeColor = 0;
    QString Title;
    bool operator==(const DiskSetting&) const = default;
};

class fDisk : public SettingsForm {
    Q_OBJECT
public:
    fDisk();
    ~fDisk() override;

    // Form_Load: meter object, working copy, lists, first disk shown.
    void Load();

    void lstDisk_Click();
    void chkMeter_Click();
    void txtChar_Change();
    void picForeColor_Chosen(int32_t colour);
    void picGraphColor_Chosen(int32_t colour);
    void cmbByte_Click();
    void tmrGraph_Timer();
    void cmdOK_Click() override;
    void cmdCancel_Click() override;

    cDisk* MeterObject() const { return meter_.get(); }
    const QVector<DiskSetting>& DiskSettings() const { return settings_; }
    int CurrentDisk() const { return current_; }

    QListWidget* lstDisk = nullptr;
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
    QGroupBox* fraInfo = nullptr;
    std::array<QLabel*, 6> lblInfo{};
    QLabel* lblModel = nullptr;
    QLabel* lblKind = nullptr;
    QLabel* lblBusy = nullptr;
    QLabel* lblRead = nullptr;
    QLabel* lblWrite = nullptr;
    QComboBox* cmbByte = nullptr;
    QTimer tmrGraph;

private:
    bool HasDisk(int k) const { return k >= 0 && k < settings_.size(); }
    // Lists the disks of the last reading that the list lacks, without a gauge.
    void AddNewDisks();
    // The model and kind of the disk shown.
    void ShowDescription();
    void ShowNoDisk();
    std::array<QWidget*, 4> PerDiskControls() const;

    std::unique_ptr<cDisk> meter_;
    QVector<DiskSetting> settings_;
    QVector<DiskSetting> offered_;  // each line as it was listed
    int current_ = -1;
    bool filling_ = false;
};
