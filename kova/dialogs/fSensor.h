#pragma once
// "KOVA - 温度メーター設定": every sensor of the machine with its reading, a
// check mark on those shown on the bar; the chosen sensor's gauge settings
// from a working copy, its warning level in °C, what the sensor is and its
// temperature live; "再検索" looks for sensors that came since.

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
class QListWidgetItem;
class QPushButton;
class cSensor;
struct TemperatureSensor;

class fSensor : public SettingsForm {
    Q_OBJECT
public:
    fSensor();
    ~fSensor() override;

    // Form_Load: meter object, working copy, lists, first sensor shown.
    void Load();

    void lstSensor_Click();
    // A line's check mark: the sensor shown on the bar or not, as chkMeter.
    void lstSensor_ItemChanged(QListWidgetItem* item);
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

    cSensor* MeterObject() const { return meter_.get(); }
    const QVector<MeterDialogs::GaugeSetting>& SensorSettings() const { return settings_; }
    int CurrentSensor() const { return current_; }
    // A line of the list: the sensor's name and reading, marked where the
    // reading is none a sensor could give.
    static QString ListLine(const TemperatureSensor& sensor);

    QListWidget* lstSensor = nullptr;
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
    // "チップ：", "ラベル：", "臨界温度：", "上限温度：", "温度".
    std::array<QLabel*, 5> lblInfo{};
    QLabel* lblChip = nullptr;
    QLabel* lblLabel = nullptr;
    QLabel* lblCritical = nullptr;
    QLabel* lblMax = nullptr;
    QLabel* lblTemperature = nullptr;
    QTimer tmrGraph;

private:
    bool HasSensor(int k) const { return k >= 0 && k < settings_.size(); }
    // The list and the working copy from the meter object; the lines already
    // there keep their edits.
    void FillSensors();
    // Each line's text from the meter object's last readings.
    void ShowReadings();
    // What sensor k is.
    void ShowInfo(int k);
    void ShowNoSensor();
    std::array<QWidget*, 6> PerSensorControls() const;

    std::unique_ptr<cSensor> meter_;
    QVector<MeterDialogs::GaugeSetting> settings_;
    int current_ = -1;
    bool filling_ = false;
};
