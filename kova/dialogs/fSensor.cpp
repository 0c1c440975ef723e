/*
 * Builds the temperature-meter settings dialog and keeps a working copy of every sensor's gauge
 * settings in settings_, which reaches the meter object only on OK. Load creates the meter, fills
 * the list and the copy through FillSensors, then selects a sensor. Selecting a row loads that
 * row's settings into the one set of shared controls, and each control's handler writes back into
 * settings_[current_]. filling_ is raised around every programmatic change to the list or check
 * box, so the connected lambdas don't take it for a user edit. tmrGraph rereads the sensors at the
 * chosen interval; OK stores the copy and interval, Cancel drops the meter without storing.
 */
#include "kova/dialogs/fSensor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "kova/meters/cSensor.h"

using namespace MeterDialogs;

namespace {
// The list holds a line as long as "coretemp coretemp.1 Package id 1  66°C"
// beside its check mark, with the scroll bar of a server's dozen sensors.
constexpr int kListWidthTw = 4500;
// The page sits right of the list with margins on both sides: 120 + 4500 + 165 = 4785, and the
// form width is 4785 + 5340 + 120 = 10245.
constexpr int kPageLeftTw = 120 + kListWidthTw + 165;
constexpr int kPageWidthTw = 5340;
constexpr int kWidthTw = kPageLeftTw + kPageWidthTw + 120;
constexpr int kHeightTw = 5130;

// The chip and the device it sits on, from an Id "coretemp@coretemp.0/Package id 0".
QString ChipText(const TemperatureSensor& sensor, const QString& id) {
    const QString at = id.section(QLatin1Char('/'), 0, 0);
    const qsizetype mark = at.indexOf(QLatin1Char('@'));
    const QString device = mark >= 0 ? at.mid(mark + 1) : QString();
    if (device.isEmpty() || device == sensor.Chip) return sensor.Chip;
    return fSensor::tr("%1（%2）").arg(sensor.Chip, device);
}
}  // namespace

fSensor::fSensor() : SettingsForm(tr("KOVA - 温度メーター設定"), kWidthTw, kHeightTw, tr("O   K")) {
    setFont(JapaneseUiFont(9.75));

    lstSensor = new QListWidget(this);
    PlaceTw(lstSensor, 120, 120, kListWidthTw, 2895);
    // currentRowChanged also fires when code sets the row; the guard lets Load and cmdSearch_Click
    // set it under filling_ and then call lstSensor_Click once themselves.
    connect(lstSensor, &QListWidget::currentRowChanged, this, [this] {
        if (!filling_) lstSensor_Click();
    });
    // itemChanged also fires on setText and setCheckState, which ShowReadings, FillSensors and
    // chkMeter_Click do under filling_; without the guard, every refresh of the readings would
    // rewrite the Enabled flags.
    connect(lstSensor, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!filling_) lstSensor_ItemChanged(item);
    });
    cmdSearch = new QPushButton(tr("再検索"), this);
    cmdSearch->setAutoDefault(false);
    PlaceTw(cmdSearch, 120, 3090, 1575, 375);
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    lblTitle0 = new QLabel(tr("更新間隔："), this);
    PlaceTw(lblTitle0, 120, 3570, 1575, 255);
    cmbTimer = new QComboBox(this);
    PlaceTw(cmbTimer, 120, 3840, 1575, 315);

    chkMeter = new QCheckBox(tr("温度表示"), this);
    PlaceTw(chkMeter, kPageLeftTw, 120, kPageWidthTw, 300);
    // Guarded so that copying a list check mark into chkMeter does not echo back into the list.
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
    // Unguarded: lstSensor_Click sets current_ before setText, so the text written back is that
    // sensor's own title, and ShowNoSensor sets current_ to -1 before clearing, so nothing is
    // written.
    connect(txtChar, &QLineEdit::textChanged, this, [this] { txtChar_Change(); });
    lblAlert = new QLabel(tr("警告"), fraMeter0);
    PlaceTw(lblAlert, 2460, 645, 735, 255);
    cmbAlert = new QComboBox(fraMeter0);
    PlaceTw(cmbAlert, 3210, 600, 1935, 315);
    // activated fires only on a user's choice, not on setCurrentIndex, so SelectByValue in
    // lstSensor_Click writes nothing back.
    connect(cmbAlert, &QComboBox::activated, this, [this] { cmbAlert_Click(); });
    // A sensor at or above its level is drawn in this colour.
    const ColourRow alert = MakeColourRow(fraMeter0, tr("警告色"), 2460, 735, 3210, 1020);
    lblAlertColor = alert.Caption;
    picAlertColor = alert.Box;
    txtHexAlertColor = alert.Hex;
    connect(picAlertColor, &ColourBox::colourChosen, this, [this](int32_t c) { picAlertColor_Chosen(c); });

    fraInfo = new QGroupBox(tr("センサー情報"), this);
    PlaceTw(fraInfo, kPageLeftTw, 1950, kPageWidthTw, 2520);
    const QString captions[] = {tr("チップ："), tr("ラベル："), tr("臨界温度："), tr("上限温度："), tr("温度")};
    // Five captions for five labels; the first four rows get a value box in the loop, the fifth
    // heads the larger temperature figure.
    for (size_t k = 0; k < lblInfo.size(); ++k) lblInfo[k] = new QLabel(captions[k], fraInfo);
    QLabel** values[] = {&lblChip, &lblLabel, &lblCritical, &lblMax};
    // Rows are 345 apart: the fourth caption (r = 3) sits at 315 + 1035 = 1350.
    for (int r = 0; r < 4; ++r) {
        PlaceTw(lblInfo[r], 120, 315 + r * 345, 1335, 255);
        *values[r] = MakeValueBox(fraInfo);
        PlaceTw(*values[r], 1455, 285 + r * 345, 3705, 285);
    }
    PlaceTw(lblInfo[4], 120, 1740, 1335, 255);
    lblTemperature = new QLabel(fraInfo);
    PlaceTw(lblTemperature, 1455, 1695, 2670, 330);
    lblTemperature->setFont(JapaneseUiFont(12));
    lblTemperature->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    PlaceButtons(kWidthTw - 120 - 2580, kWidthTw - 120 - 1215, 4620, 1215, 375);
    // Connected here but started only in Load, and only for a positive interval.
    connect(&tmrGraph, &QTimer::timeout, this, [this] { tmrGraph_Timer(); });
}

fSensor::~fSensor() = default;

QString fSensor::ListLine(const TemperatureSensor& sensor) {
    // A sensor with no name is listed by its Id; one with no reading gets a dash; a reading that
    // cSensor::Plausible rejects is marked as abnormal.
    const QString name = sensor.Name.isEmpty() ? sensor.Id : sensor.Name;
    if (!sensor.Ok) return name + QStringLiteral("  —");
    QString line = name + QStringLiteral("  ") + cSensor::GaugeDegrees(sensor.MilliCelsius);
    if (!cSensor::Plausible(sensor)) line += tr("（異常値）");
    return line;
}

void fSensor::Load() {
    CentreForm();
    FillTemperatureAlertList(cmbAlert);
    // The alert list stays blank until a sensor is chosen.
    cmbAlert->setCurrentIndex(-1);
    FillIntervalList(cmbTimer);

    meter_ = std::make_unique<cSensor>();
    FillSensors();
    SelectByValue(cmbTimer, meter_->Interval());
    // With an interval of 0 or less the timer never runs, so no live temperature and no refreshed
    // list lines appear.
    if (meter_->Interval() > 0) {
        tmrGraph.setInterval(meter_->Interval());
        tmrGraph.start();
    }
    lblTemperature->clear();

    // With no sensors every per-sensor control is left disabled and current_ stays -1.
    if (lstSensor->count() == 0) {
        ShowNoSensor();
        return;
    }
    // The first sensor shown on the bar, else the first of all.
    int first = 0;
    // Walking backwards leaves first at the lowest enabled index: Enabled at rows 2 and 5 gives 2;
    // none enabled gives 0.
    for (int k = settings_.size() - 1; k >= 0; --k)
        if (settings_[k].Enabled) first = k;
    filling_ = true;
    // The row is set quietly and lstSensor_Click is called directly, so it runs exactly once
    // whether or not the row actually changed.
    lstSensor->setCurrentRow(first);
    filling_ = false;
    lstSensor_Click();
}

void fSensor::FillSensors() {
    // A negative count is taken as zero. Appending from settings_.size() keeps list row i,
    // settings_[i] and meter sensor i on the same index.
    const int n = std::max(0, meter_->Num());
    filling_ = true;
    for (int i = settings_.size(); i < n; ++i) {
        settings_.push_back(GaugeSettingOf(*meter_, i));
        auto* item = new QListWidgetItem(lstSensor);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(settings_[i].Enabled ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
    ShowReadings();
}

void fSensor::ShowReadings() {
    filling_ = true;
    // Bounded by both counts, since the meter's count may differ from the rows already listed.
    for (int i = 0; i < lstSensor->count() && i < meter_->Num(); ++i)
        lstSensor->item(i)->setText(ListLine(meter_->Sensor(i)));
    filling_ = false;
}

void fSensor::ShowNoSensor() {
    // current_ is dropped first, so handlers reached while clearing see no sensor and write
    // nothing.
    current_ = -1;
    filling_ = true;
    chkMeter->setChecked(false);
    filling_ = false;
    txtChar->clear();
    txtHexForeColor->clear();
    txtHexGraphColor->clear();
    txtHexAlertColor->clear();
    cmbAlert->setCurrentIndex(-1);
    for (QLabel* value : {lblChip, lblLabel, lblCritical, lblMax, lblTemperature}) value->clear();
    for (QWidget* w : PerSensorControls()) w->setEnabled(false);
}

std::array<QWidget*, 6> fSensor::PerSensorControls() const {
    return {chkMeter, picForeColor, picGraphColor, txtChar, cmbAlert, picAlertColor};
}

void fSensor::ShowInfo(int k) {
    const TemperatureSensor& s = meter_->Sensor(k);
    lblChip->setText(ChipText(s, meter_->SensorId(k)));
    lblLabel->setText(s.Label);
    lblCritical->setText(s.CriticalMilliCelsius ? cSensor::Degrees(*s.CriticalMilliCelsius) : QString());
    lblMax->setText(s.MaxMilliCelsius ? cSensor::Degrees(*s.MaxMilliCelsius) : QString());
}

void fSensor::lstSensor_Click() {
    // HasSensor tests against settings_, which grows in step with the list rows.
    const int k = lstSensor->currentRow();
    if (!HasSensor(k)) return;
    current_ = k;
    for (QWidget* w : PerSensorControls()) w->setEnabled(true);
    // The settings are copied before any control is set, so handlers that fire along the way
    // cannot change what is loaded.
    const GaugeSetting s = settings_[k];
    filling_ = true;
    chkMeter->setChecked(s.Enabled);
    filling_ = false;
    picForeColor->SetColour(s.ForeColor);
    picGraphColor->SetColour(s.GraphColor);
    picAlertColor->SetColour(s.AlertColor);
    txtChar->setText(s.Title);
    SelectByValue(cmbAlert, s.Alert);
    ShowInfo(k);
    // The figure of the sensor shown comes with the next reading.
    lblTemperature->clear();
}

void fSensor::lstSensor_ItemChanged(QListWidgetItem* item) {
    const int k = lstSensor->row(item);
    if (!HasSensor(k)) return;
    settings_[k].Enabled = item->checkState() == Qt::Checked;
    // Mirrored into chkMeter only for the sensor on show, and quietly, so chkMeter_Click does not
    // write back into the list.
    if (k == current_) {
        filling_ = true;
        chkMeter->setChecked(settings_[k].Enabled);
        filling_ = false;
    }
}

void fSensor::chkMeter_Click() {
    if (!HasSensor(current_)) return;
    settings_[current_].Enabled = chkMeter->isChecked();
    filling_ = true;
    // The reverse mirror: the list row's check mark follows chkMeter, set quietly so
    // lstSensor_ItemChanged does not run again.
    lstSensor->item(current_)->setCheckState(chkMeter->isChecked() ? Qt::Checked : Qt::Unchecked);
    filling_ = false;
}

void fSensor::txtChar_Change() {
    if (HasSensor(current_)) settings_[current_].Title = txtChar->text();
}

void fSensor::picForeColor_Chosen(int32_t colour) {
    if (HasSensor(current_)) settings_[current_].ForeColor = colour;
}

void fSensor::picGraphColor_Chosen(int32_t colour) {
    if (HasSensor(current_)) settings_[current_].GraphColor = colour;
}

void fSensor::cmbAlert_Click() {
    const std::optional<int32_t> level = SelectedValue(cmbAlert);
    // With no selected value the level is left as it was.
    if (HasSensor(current_) && level) settings_[current_].Alert = *level;
}

void fSensor::picAlertColor_Chosen(int32_t colour) {
    if (HasSensor(current_)) settings_[current_].AlertColor = colour;
}

void fSensor::tmrGraph_Timer() {
    if (!meter_) return;
    meter_->ReadSensors();
    ShowReadings();
    // current_ is also checked against Num, since the meter may now hold fewer sensors than the
    // working copy.
    if (!HasSensor(current_) || current_ >= meter_->Num()) return;
    const TemperatureSensor& s = meter_->Sensor(current_);
    lblTemperature->setText(s.Ok ? cSensor::Degrees(s.MilliCelsius) : tr("取得できませんでした"));
    // The sensor details are rewritten as well, as they come from the same fresh reading.
    ShowInfo(current_);
}

void fSensor::cmdSearch_Click() {
    if (!meter_) return;
    // Recorded before the search: the first row is selected only when the list was empty before
    // and has rows now; otherwise the current selection stays.
    const bool none = lstSensor->count() == 0;
    meter_->FindSensors();
    meter_->ReadSensors();
    FillSensors();
    if (none && lstSensor->count() > 0) {
        filling_ = true;
        lstSensor->setCurrentRow(0);
        filling_ = false;
        lstSensor_Click();
    }
}

void fSensor::cmdOK_Click() {
    tmrGraph.stop();
    if (meter_) {
        // Only sensors present in both the meter and the working copy are stored; the interval
        // keeps the meter's own when nothing is selected.
        const int n = std::min<int>(meter_->Num(), settings_.size());
        for (int i = 0; i < n; ++i) AssignGaugeSetting(*meter_, i, settings_[i]);
        meter_->SetInterval(SelectedValueOr(cmbTimer, meter_->Interval()));
    }
    // After the meter is released, MeterObject returns null and tmrGraph_Timer and cmdSearch_Click
    // return early.
    meter_.reset();
    Finish();
}

void fSensor::cmdCancel_Click() {
    tmrGraph.stop();
    meter_.reset();
    Finish();
}
