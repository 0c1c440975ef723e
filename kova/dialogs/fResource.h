#pragma once
// "KOVA - ﾘｿｰｽﾒｰﾀｰ設定": the three resource gauges (system, user, GDI) and the
// interval; each gauge's alert level is shown but cannot be changed.

#include <array>
#include <memory>

#include "kova/dialogs/MeterDialogCommon.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class cResource;

class fResource : public SettingsForm {
    Q_OBJECT
public:
    fResource();
    ~fResource() override;

    // Form_Load: lists, meter object (it may report a missing resource
    // library first), controls.
    void Load();

    void cmdOK_Click() override;
    void cmdCancel_Click() override;

    cResource* MeterObject() const { return meter_.get(); }

    std::array<QCheckBox*, 3> chkMeter{};
    std::array<QGroupBox*, 3> fraMeter{};
    std::array<ColourBox*, 3> picForeColor{};
    std::array<QLineEdit*, 3> txtHexForeColor{};
    std::array<ColourBox*, 3> picGraphColor{};
    std::array<QLineEdit*, 3> txtHexGraphColor{};
    std::array<QLineEdit*, 3> txtChar{};
    std::array<QComboBox*, 3> cmbAlert{};
    // lblTitle(0) heads the interval list; 1 to 12 are the frames' labels.
    std::array<QLabel*, 13> lblTitle{};
    QComboBox* cmbTimer = nullptr;

private:
    std::unique_ptr<cResource> meter_;
};
