#pragma once
// "KOVA - CPUメーター設定": the usage gauge, the interval and what is known
// about the processor (the clock is measured while the dialog loads).

#include <QList>
#include <QStyledItemDelegate>
#include <memory>

#include "kova/dialogs/MeterDialogCommon.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class cCPU;

// Draws list lines with left tab stops (pixels from the text's left edge).
class TabStopDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void SetTabStops(const QList<int>& stops) { stops_ = stops; }
    const QList<int>& TabStops() const { return stops_; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QList<int> stops_;
};

class fCpu : public SettingsForm {
    Q_OBJECT
public:
    fCpu();
    ~fCpu() override;

    // Form_Load: meter object, controls, processor information and the clock
    // measurement (about one second).
    void Load();

    void cmdOK_Click() override;
    void cmdCancel_Click() override;

    cCPU* MeterObject() const { return meter_.get(); }
    TabStopDelegate* CpuInfoDelegate() const { return tabs_; }

    QCheckBox* chkMeter = nullptr;
    // One gauge per processor rather than one for all.
    QCheckBox* chkPerProcessor = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* lblTitle1 = nullptr;
    ColourBox* picForeColor = nullptr;
    QLineEdit* txtHexForeColor = nullptr;
    QLabel* lblTitle2 = nullptr;
    ColourBox* picGraphColor = nullptr;
    QLineEdit* txtHexGraphColor = nullptr;
    QLabel* lblTitle3 = nullptr;
    QLineEdit* txtChar = nullptr;
    QLabel* lblTitle0 = nullptr;
    QComboBox* cmbTimer = nullptr;
    QGroupBox* Frame2 = nullptr;
    QListWidget* lstCpuInfo = nullptr;
    QLabel* lblTitle4 = nullptr;

private:
    void SetCpuInfoTabStops();

    std::unique_ptr<cCPU> meter_;
    TabStopDelegate* tabs_ = nullptr;
};
