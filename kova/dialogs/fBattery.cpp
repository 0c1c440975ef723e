/*
 * Shows the batteries a cBattery object finds in a list on the left, with a page on the right
 * holding the selected battery's gauge settings and live figures. Edits go into settings_, a
 * working copy with one GaugeSetting per list row. Only OK writes that copy into the meter, and
 * Cancel drops it. filling_ mutes the list and check-box handlers while the code changes those
 * controls itself. current_ is the row the page shows, or -1 when there is none. tmrGraph rereads
 * the batteries at the meter's interval to keep the figures current.
 */
#include "kova/dialogs/fBattery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "kova/meters/MeterBase.h"
#include "kova/meters/cBattery.h"

using namespace MeterDialogs;

namespace {
constexpr int kListWidthTw = 1575;
// The page starts at 1860 twips, so the whole form is 7320 twips wide.
constexpr int kPageLeftTw = 120 + kListWidthTw + 165;
constexpr int kPageWidthTw = 5340;
constexpr int kWidthTw = kPageLeftTw + kPageWidthTw + 120;
constexpr int kHeightTw = 5130;

// µWh or µAh, µW or µA in whole units, two decimals.
QString Units(int64_t micro) { return FormatFigure(static_cast<double>(micro) / 1e6); }
}  // namespace

// Only the controls are built here; the meter and the list contents come from Load, which must run
// before the form is shown.
fBattery::fBattery() : SettingsForm(tr("KOVA - バッテリーメーター設定"), kWidthTw, kHeightTw, tr("O   K")) {
    setFont(JapaneseUiFont(9.75));

    lstBattery = new QListWidget(this);
    PlaceTw(lstBattery, 120, 120, kListWidthTw, 2895);
    connect(lstBattery, &QListWidget::currentRowChanged, this, [this] {
        if (!filling_) lstBattery_Click();
    });
    cmdSearch = new QPushButton(tr("再検索"), this);
    cmdSearch->setAutoDefault(false);
    PlaceTw(cmdSearch, 120, 3090, 1575, 375);
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    lblTitle0 = new QLabel(tr("更新間隔："), this);
    PlaceTw(lblTitle0, 120, 3570, 1575, 255);
    cmbTimer = new QComboBox(this);
    PlaceTw(cmbTimer, 120, 3840, 1575, 315);

    chkMeter = new QCheckBox(this);
    PlaceTw(chkMeter, kPageLeftTw, 120, kPageWidthTw, 300);
    connect(chkMeter, &QCheckBox::toggled, this, [this] {
        if (!filling_) chkMeter_Click();
    });

    fraMeter0 = new QGroupBox(this);
    PlaceTw(fraMeter0, kPageLeftTw, 420, kPageWidthTw, 1455);
    const ColourRow fore = MakeColourRow(fraMeter0, tr("文字色"), 120, 735, 870, 180);
    lblForeColor = fore.Caption;
    picForeColor = fore.Box;
    txtHexForeColor = fore.Hex;
    connect(picForeColor, &ColourBox::colourChosen, this, [this](int32_t c) { picForeColor_Chosen(c); });
    const ColourRow graph = MakeColourRow(fraMeter0, tr("ｸﾞﾗﾌ色"), 2460, 735, 3210, 180);
    lblGraphColor = graph.Caption;
    picGraphColor = graph.Box;
    txtHexGraphColor = graph.Hex;
    connect(picGraphColor, &ColourBox::colourChosen, this, [this](int32_t c) { picGraphColor_Chosen(c); });
    lblChar = new QLabel(tr("表示文字"), fraMeter0);
    PlaceTw(lblChar, 120, 645, 885, 255);
    txtChar = new QLineEdit(fraMeter0);
    PlaceTw(txtChar, 1005, 600, 1200, 315);
    connect(txtChar, &QLineEdit::textChanged, this, [this] { txtChar_Change(); });
    lblAlert = new QLabel(tr("警告"), fraMeter0);
    PlaceTw(lblAlert, 2460, 645, 735, 255);
    cmbAlert = new QComboBox(fraMeter0);
    PlaceTw(cmbAlert, 3210, 600, 1470, 315);
    // activated fires only on a user's choice, so SelectByValue on a change of row does not write
    // an alert back.
    connect(cmbAlert, &QComboBox::activated, this, [this] { cmbAlert_Click(); });
    // A battery running low is drawn in this colour.
    const ColourRow alert = MakeColourRow(fraMeter0, tr("警告色"), 2460, 735, 3210, 1020);
    lblAlertColor = alert.Caption;
    picAlertColor = alert.Box;
    txtHexAlertColor = alert.Hex;
    connect(picAlertColor, &ColourBox::colourChosen, this, [this](int32_t c) { picAlertColor_Chosen(c); });

    fraInfo = new QGroupBox(tr("バッテリー情報"), this);
    PlaceTw(fraInfo, kPageLeftTw, 1950, kPageWidthTw, 2520);
    const QString captions[] = {tr("型番："), tr("状態："), tr("残量："), tr("電力："), tr("充電量"), tr("残り時間")};
    // Captions 0 to 3 go with the bordered value boxes and 4 and 5 with the large figures;
    // ShowFigures retitles 3 and 5.
    for (size_t k = 0; k < lblInfo.size(); ++k) lblInfo[k] = new QLabel(captions[k], fraInfo);
    QLabel** values[] = {&lblModel, &lblState, &lblEnergy, &lblRate};
    // Rows sit 345 twips apart; for example, row 3 has its caption at 315 + 1035 = 1350.
    for (int r = 0; r < 4; ++r) {
        PlaceTw(lblInfo[r], 120, 315 + r * 345, 1335, 255);
        *values[r] = MakeValueBox(fraInfo);
        PlaceTw(*values[r], 1455, 285 + r * 345, 3705, 285);
    }
    const QFont figureFont = JapaneseUiFont(12);
    PlaceTw(lblInfo[4], 120, 1740, 1335, 255);
    lblCharge = new QLabel(fraInfo);
    PlaceTw(lblCharge, 1455, 1695, 2670, 330);
    PlaceTw(lblInfo[5], 120, 2100, 1335, 255);
    lblTime = new QLabel(fraInfo);
    PlaceTw(lblTime, 1455, 2055, 2670, 330);
    for (QLabel* figure : {lblCharge, lblTime}) {
        figure->setFont(figureFont);
        figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    PlaceButtons(kWidthTw - 120 - 2580, kWidthTw - 120 - 1215, 4620, 1215, 375);
    connect(&tmrGraph, &QTimer::timeout, this, [this] { tmrGraph_Timer(); });
}

fBattery::~fBattery() = default;

// The lists are filled before the meter exists. A meter interval of 0 or less leaves the timer
// off, so the figures refresh only on a new search.
void fBattery::Load() {
    CentreForm();
    FillAlertList(cmbAlert);
    cmbAlert->setCurrentIndex(-1);
    FillIntervalList(cmbTimer);

    meter_ = std::make_unique<cBattery>();
    FillBatteries();
    SelectByValue(cmbTimer, meter_->Interval());
    if (meter_->Interval() > 0) {
        tmrGraph.setInterval(meter_->Interval());
        tmrGraph.start();
    }

    if (lstBattery->count() == 0) {
        ShowNoBattery();
        return;
    }
    // The row change is muted and the handler is then called once by hand, after current_ and the
    // page are ready to be filled.
    filling_ = true;
    lstBattery->setCurrentRow(0);
    filling_ = false;
    lstBattery_Click();
}

void fBattery::FillBatteries() {
    // Only rows past settings_.size() are added, so a new search keeps edits already made. For
    // example, with 1 battery known and 2 now found, only index 1 is appended. A negative count
    // counts as none.
    const int n = std::max(0, meter_->Num());
    filling_ = true;
    for (int i = settings_.size(); i < n; ++i) {
        settings_.push_back(GaugeSettingOf(*meter_, i));
        lstBattery->addItem(meter_->BatteryName(i));
    }
    filling_ = false;
}

void fBattery::ShowNoBattery() {
    // With current_ at -1, every edit handler leaves settings_ alone.
    current_ = -1;
    filling_ = true;
    chkMeter->setText(QString());
    chkMeter->setChecked(false);
    filling_ = false;
    txtChar->clear();
    txtHexForeColor->clear();
    txtHexGraphColor->clear();
    txtHexAlertColor->clear();
    cmbAlert->setCurrentIndex(-1);
    for (QLabel* value : {lblModel, lblState, lblEnergy, lblRate, lblCharge, lblTime}) value->clear();
    for (QWidget* w : PerBatteryControls()) w->setEnabled(false);
}

std::array<QWidget*, 6> fBattery::PerBatteryControls() const {
    return {chkMeter, picForeColor, picGraphColor, txtChar, cmbAlert, picAlertColor};
}

// CountsCharge switches the labels and units between energy (Wh, W) and charge (Ah, A). When
// reading failed, only the model and the state text are shown.
void fBattery::ShowFigures(int k) {
    const BatteryStatus& b = meter_->Status(k);
    lblModel->setText(b.Model);
    const bool charging = b.State == BatteryState::Charging;
    lblInfo[3]->setText(b.CountsCharge ? tr("電流：") : tr("電力："));
    lblInfo[5]->setText(charging ? tr("満充電まで") : tr("残り時間"));
    if (!b.Ok) {
        lblState->setText(tr("取得できませんでした"));
        for (QLabel* value : {lblEnergy, lblRate, lblCharge, lblTime}) value->clear();
        return;
    }
    lblState->setText(cBattery::StateText(b.State));
    const QString unit = b.CountsCharge ? QStringLiteral("Ah") : QStringLiteral("Wh");
    // For example, 45,000,000 and 50,000,000 µWh show as "45.00 / 50.00 Wh"; a full capacity of 0
    // leaves the box blank.
    lblEnergy->setText(b.FullCapacity > 0
                           ? QStringLiteral("%1 / %2 %3").arg(Units(b.Remaining), Units(b.FullCapacity), unit)
                           : QString());
    lblRate->setText(b.Rate > 0 ? Units(b.Rate) + (b.CountsCharge ? QStringLiteral(" A") : QStringLiteral(" W"))
                                : QString());
    lblCharge->setText(QStringLiteral("%1%").arg(b.Percent));
    // While charging, the time until full is shown; otherwise the time until empty. Either may be
    // absent, which leaves the box blank.
    const std::optional<int64_t> time = charging ? b.SecondsToFull : b.SecondsToEmpty;
    lblTime->setText(time ? cBattery::Duration(*time) : QString());
}

void fBattery::lstBattery_Click() {
    const int k = lstBattery->currentRow();
    if (!HasBattery(k)) return;
    // current_ is set before the controls are filled. txtChar's textChanged is not muted, so
    // txtChar_Change runs and writes the same title back to the new row.
    current_ = k;
    for (QWidget* w : PerBatteryControls()) w->setEnabled(true);
    const GaugeSetting s = settings_[k];
    filling_ = true;
    chkMeter->setText(tr("%1  ﾊﾞｯﾃﾘｰ残量表示").arg(meter_->BatteryName(k)));
    chkMeter->setChecked(s.Enabled);
    filling_ = false;
    picForeColor->SetColour(s.ForeColor);
    picGraphColor->SetColour(s.GraphColor);
    picAlertColor->SetColour(s.AlertColor);
    txtChar->setText(s.Title);
    SelectByValue(cmbAlert, s.Alert);
    ShowFigures(k);
}

void fBattery::chkMeter_Click() {
    if (HasBattery(current_)) settings_[current_].Enabled = chkMeter->isChecked();
}

void fBattery::txtChar_Change() {
    if (HasBattery(current_)) settings_[current_].Title = txtChar->text();
}

void fBattery::picForeColor_Chosen(int32_t colour) {
    if (HasBattery(current_)) settings_[current_].ForeColor = colour;
}

void fBattery::picGraphColor_Chosen(int32_t colour) {
    if (HasBattery(current_)) settings_[current_].GraphColor = colour;
}

void fBattery::cmbAlert_Click() {
    // A blank alert selection leaves the stored level as it was.
    const std::optional<int32_t> level = SelectedValue(cmbAlert);
    if (HasBattery(current_) && level) settings_[current_].Alert = *level;
}

void fBattery::picAlertColor_Chosen(int32_t colour) {
    if (HasBattery(current_)) settings_[current_].AlertColor = colour;
}

void fBattery::tmrGraph_Timer() {
    if (!meter_) return;
    meter_->ReadBatteries();
    // The count is checked again because the meter may now report fewer batteries than the row
    // that is shown.
    if (HasBattery(current_) && current_ < meter_->Num()) ShowFigures(current_);
}

void fBattery::cmdSearch_Click() {
    if (!meter_) return;
    // The count is taken before the search: if the list was empty, the first battery found is
    // selected and the page enabled; otherwise only the figures refresh.
    const bool none = lstBattery->count() == 0;
    meter_->FindBatteries();
    meter_->ReadBatteries();
    FillBatteries();
    if (none && lstBattery->count() > 0) {
        filling_ = true;
        lstBattery->setCurrentRow(0);
        filling_ = false;
        lstBattery_Click();
    } else if (HasBattery(current_)) {
        ShowFigures(current_);
    }
}

void fBattery::cmdOK_Click() {
    // The timer stops first so that no tick reaches the meter after it is released.
    tmrGraph.stop();
    if (meter_) {
        // The smaller of the two counts guards against the meter and the working copy disagreeing
        // in size.
        const int n = std::min<int>(meter_->Num(), settings_.size());
        for (int i = 0; i < n; ++i) AssignGaugeSetting(*meter_, i, settings_[i]);
        meter_->SetInterval(SelectedValueOr(cmbTimer, meter_->Interval()));
    }
    // Releasing the meter is what writes its file, so the settings are assigned to it first.
    meter_.reset();
    Finish();
}

void fBattery::cmdCancel_Click() {
    tmrGraph.stop();
    // The working copy is never assigned, so the meter is released with the settings it was loaded
    // with.
    meter_.reset();
    Finish();
}
