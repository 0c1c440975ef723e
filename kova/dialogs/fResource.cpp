/*
 * Builds the resource meter settings dialog with three like frames, one per gauge 0 to 2, and
 * moves values between them and a cResource created in Load. Load fills the alert and interval
 * lists before reading each gauge into its frame, since selecting by value needs the items. There
 * is no working copy: the controls hold the edits until cmdOK_Click writes every frame back; both
 * OK and Cancel release the meter object.
 */
#include "kova/dialogs/fResource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "kova/meters/cResource.h"

using namespace MeterDialogs;

namespace {
constexpr int kWidthTw = 5820;
constexpr int kHeightTw = 5085;
constexpr int kFrameStepTw = 1515;
}  // namespace

fResource::fResource() : SettingsForm(tr("KOVA - ﾘｿｰｽﾒｰﾀｰ設定"), kWidthTw, kHeightTw, tr("O   K")) {
    setFont(JapaneseUiFont(9.75));

    const QString checkCaptions[] = {tr("ｼｽﾃﾑﾘｿｰｽ使用率表示"), tr("ﾕｰｻﾞｰﾘｿｰｽ使用率表示"), tr("GDI ﾘｿｰｽ使用率表示")};
    // Label numbers of each frame, for text colour, graph colour, gauge text, alert.
    const int labelNumbers[3][4] = {{1, 2, 3, 4}, {6, 7, 5, 8}, {10, 11, 9, 12}};
    const QString labelCaptions[] = {tr("表示文字"), tr("警告")};
    for (int k = 0; k < 3; ++k) {
        // Frame tops are 150, 1665 and 3180.
        const int top = 150 + k * kFrameStepTw;
        QGroupBox* fra = fraMeter[k] = new QGroupBox(this);
        PlaceTw(fra, 120, top, 5580, 1380);
        // The check box heads its frame, standing on the frame's top edge.
        chkMeter[k] = new QCheckBox(checkCaptions[k], this);
        PlaceTw(chkMeter[k], 240, top - 135, 3000, 270);
        chkMeter[k]->resize(chkMeter[k]->sizeHint().width() + TwipsToPixels(60), chkMeter[k]->height());
        chkMeter[k]->setAutoFillBackground(true);
        chkMeter[k]->raise();

        const int* n = labelNumbers[k];
        const ColourRow fore = MakeColourRow(fra, tr("文字色"), 120, 735, 870, 390);
        lblTitle[n[0]] = fore.Caption;
        picForeColor[k] = fore.Box;
        txtHexForeColor[k] = fore.Hex;
        const ColourRow graph = MakeColourRow(fra, tr("ｸﾞﾗﾌ色"), 2460, 735, 3210, 390);
        lblTitle[n[1]] = graph.Caption;
        picGraphColor[k] = graph.Box;
        txtHexGraphColor[k] = graph.Hex;
        // j 2 and 3 take captions 0 and 1.
        for (int j = 2; j < 4; ++j) lblTitle[n[j]] = new QLabel(labelCaptions[j - 2], fra);
        PlaceTw(lblTitle[n[2]], 120, 885, 885, 255);
        txtChar[k] = new QLineEdit(fra);
        PlaceTw(txtChar[k], 1005, 840, 1200, 315);
        PlaceTw(lblTitle[n[3]], 2460, 885, 735, 255);
        cmbAlert[k] = new QComboBox(fra);
        // The level acts: a gauge with no more than that share free is drawn in
        // the warning colour. 135 twips wider than laid out, for the alert items in English.
        PlaceTw(cmbAlert[k], 3210, 840, 1470, 315);
    }

    lblTitle[0] = new QLabel(tr("更新間隔"), this);
    PlaceTw(lblTitle[0], 120, 4665, 780, 255);
    cmbTimer = new QComboBox(this);
    PlaceTw(cmbTimer, 960, 4620, 1380, 315);
    PlaceButtons(3060, 4485, 4590, 1215, 375);
}

fResource::~fResource() = default;

void fResource::Load() {
    CentreForm();
    for (QComboBox* list : cmbAlert) FillAlertList(list);
    FillIntervalList(cmbTimer);

    meter_ = std::make_unique<cResource>();
    for (int i = 0; i < 3; ++i) {
        chkMeter[i]->setChecked(meter_->Enabled(i));
        picForeColor[i]->SetColour(meter_->ForeColor(i));
        picGraphColor[i]->SetColour(meter_->GraphColor(i));
        txtChar[i]->setText(meter_->Title(i));
        SelectByValue(cmbAlert[i], meter_->Alert(i));
    }
    SelectByValue(cmbTimer, meter_->Interval());
}

void fResource::cmdOK_Click() {
    if (meter_) {
        for (int i = 0; i < 3; ++i) {
            meter_->SetEnabled(i, chkMeter[i]->isChecked());
            meter_->SetForeColor(i, picForeColor[i]->Colour());
            meter_->SetGraphColor(i, picGraphColor[i]->Colour());
            meter_->SetTitle(i, txtChar[i]->text());
            // With no selection the stored alert and interval are kept.
            meter_->SetAlert(i, SelectedValueOr(cmbAlert[i], meter_->Alert(i)));
        }
        meter_->SetInterval(SelectedValueOr(cmbTimer, meter_->Interval()));
    }
    meter_.reset();
    Finish();
}

void fResource::cmdCancel_Click() {
    meter_.reset();
    Finish();
}
