#pragma once
// "KOVA - メモリーメーター設定": the three memory gauges, the interval and the
// unit, with the live free and total amounts.

#include <QTimer>
#include <array>
#include <memory>

#include "kova/dialogs/MeterDialogCommon.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class cMemory;

class fMemory : public SettingsForm {
    Q_OBJECT
public:
    fMemory();
    ~fMemory() override;

    // Form_Load: the meter object is created here and read into the controls.
    void Load();

    void optMemory_Click(int k);
    void chkMeter_Click(int k);
    void cmbByte_Click();
    void tmrStatus_Timer();
    void cmdOK_Click() override;
    void cmdCancel_Click() override;

    cMemory* MeterObject() const { return meter_.get(); }

    std::array<QPushButton*, 3> optMemory{};
    std::array<QCheckBox*, 3> chkMeter{};
    std::array<QGroupBox*, 3> fraMeter{};
    std::array<QLabel*, 3> lblForeColor{};
    std::array<ColourBox*, 3> picForeColor{};
    std::array<QLineEdit*, 3> txtHexForeColor{};
    std::array<QLabel*, 3> lblGraphColor{};
    std::array<ColourBox*, 3> picGraphColor{};
    std::array<QLineEdit*, 3> txtHexGraphColor{};
    std::array<QLabel*, 3> lblText{};
    std::array<QLineEdit*, 3> txtChar{};
    std::array<QLabel*, 3> lblMemFree{};
    std::array<QLabel*, 3> lblFreeMemory{};
    std::array<QLabel*, 3> lblMemTotal{};
    std::array<QLabel*, 3> lblTotalMemory{};
    QLabel* lblTitle0 = nullptr;
    QComboBox* cmbTimer = nullptr;
    QLabel* lblInfo5 = nullptr;
    QComboBox* cmbByte = nullptr;
    QTimer tmrStatus;

    // The width the form takes once loaded; it is centred at its design width.
    static constexpr int kLoadedWidthTw = 4290;

private:
    std::unique_ptr<cMemory> meter_;
};
