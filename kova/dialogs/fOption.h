#pragma once
// "KOVA　設定": the docking edge, the skin, always-on-top, the meter order and
// the menu's desktop and exit groups. Changes AppSettings in memory only; the
// bar writes KOVA.ini when it next closes.

#include <QStringList>
#include <array>

#include "kova/dialogs/MeterDialogCommon.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

class fOption : public SettingsForm {
    Q_OBJECT
public:
    fOption();

    // Form_Load: fills the controls from AppSettings.
    void Load();

    void optTab_Click(int index);
    void lstMeterOrder_Click();
    void UpdateOrderButtons();
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdDefault_Click();
    void chkDesktop_Click();
    void chkCommand_Click();
    void cmdOK_Click() override;
    void cmdCancel_Click() override;

    int SelectedOrderIndex() const { return selectedOrderIndex_; }
    // The names of the checked lines, in order: what OK stores as the meter order.
    QStringList MeterOrderNames() const;

    std::array<QPushButton*, 3> optTab{};
    QGroupBox* fraMain = nullptr;
    QFrame* picPosition = nullptr;
    std::array<QLabel*, 2> lblTitle{};
    std::array<QRadioButton*, 4> optPos{};
    QComboBox* cmbSkinList = nullptr;
    QCheckBox* chkTopMost = nullptr;
    QGroupBox* fraMeter = nullptr;
    QLabel* lblMeter = nullptr;
    QListWidget* lstMeterOrder = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    QPushButton* cmdDefault = nullptr;
    QGroupBox* fraMenu = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* chkDesktop = nullptr;
    QGroupBox* fraDesktop = nullptr;
    std::array<QPushButton*, 5> chkWindow{};
    QCheckBox* chkCommand = nullptr;
    QGroupBox* fraClose = nullptr;
    std::array<QPushButton*, 3> chkClose{};

private:
    void FillOrderList(const QStringList& names);
    void MoveOrderLine(int from, int to);

    QButtonGroup* tabGroup_ = nullptr;
    QButtonGroup* posGroup_ = nullptr;
    int selectedOrderIndex_ = -1;
    bool fillingOrder_ = false;
};
