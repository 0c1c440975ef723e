/*
 * Builds the network meter settings dialog and runs it. Load creates a cNetwork, copies each
 * gauge's settings into settings_ and a second copy offered_, then lists every interface
 * cNetwork::Interfaces reports that has no gauge yet. The per-interface controls edit only
 * settings_[current_]; current_ is -1 while lstNetwork_Click refills them, so the change handlers
 * that filling fires write nothing, and filling_ keeps rows set by code from re-entering
 * lstNetwork_Click. tmrGraph refreshes the meter, lists new interfaces and shows live rates and
 * the description. cmdOK_Click writes settings_ into the meter, adding gauges only where needed;
 * the unit combo alone writes to the meter directly.
 */
#include "kova/dialogs/fNetwork.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>

#include "common/mSkinFile.h"
#include "kova/meters/cNetwork.h"
#include "kova/meters/mMeter.h"
#include "kova/meters/mRate.h"

using namespace MeterDialogs;

namespace {
// The drive dialog's two columns, the list wide enough for the longest
// name an interface can have (15 characters).
constexpr int kWidthTw = 8640;
constexpr int kHeightTw = 5130;
constexpr int kFrameWidthTw = 6180;
constexpr int kListWidthTw = 2055;
constexpr int kRightTw = 2340;
// Beyond 10 Tbit/s no link goes.
constexpr int kLargestMaximum = 10'000'000;

// Four known type strings get fixed captions, any other non-empty type is shown as it is, and an
// empty type falls back to virtual or Ethernet by the Virtual flag.
QString KindText(const NetworkInterface& i) {
    if (i.Type == QLatin1String("wlan")) return fNetwork::tr("無線LAN");
    if (i.Type == QLatin1String("bond")) return fNetwork::tr("ﾎﾞﾝﾃﾞｨﾝｸﾞ");
    if (i.Type == QLatin1String("bridge")) return fNetwork::tr("ﾌﾞﾘｯｼﾞ");
    if (i.Type == QLatin1String("vlan")) return QStringLiteral("VLAN");
    if (!i.Type.isEmpty()) return i.Type;
    return i.Virtual ? fNetwork::tr("仮想") : fNetwork::tr("ｲｰｻﾈｯﾄ");
}
}  // namespace

fNetwork::fNetwork() : SettingsForm(tr("KOVA - ネットワークメーター設定"), kWidthTw, kHeightTw, tr("O   K")) {
    setFont(JapaneseUiFont(9.75));

    lstNetwork = new QListWidget(this);
    PlaceTw(lstNetwork, 120, 120, kListWidthTw, 3345);
    // Code that adds rows or sets the row raises filling_ around it, so only a user's row change
    // runs lstNetwork_Click here; code that moves the row calls lstNetwork_Click itself
    // afterwards.
    connect(lstNetwork, &QListWidget::currentRowChanged, this, [this] {
        if (!filling_) lstNetwork_Click();
    });
    lblTitle0 = new QLabel(tr("更新間隔："), this);
    PlaceTw(lblTitle0, 120, 3570, kListWidthTw, 255);
    cmbTimer = new QComboBox(this);
    PlaceTw(cmbTimer, 120, 3840, kListWidthTw, 315);

    chkMeter = new QCheckBox(this);
    PlaceTw(chkMeter, kRightTw, 120, kFrameWidthTw, 300);
    connect(chkMeter, &QCheckBox::toggled, this, [this] { chkMeter_Click(); });

    fraMeter0 = new QGroupBox(this);
    PlaceTw(fraMeter0, kRightTw, 420, kFrameWidthTw, 1455);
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
    PlaceTw(txtChar, 1005, 600, 1935, 315);
    connect(txtChar, &QLineEdit::textChanged, this, [this] { txtChar_Change(); });
    lblDirection = new QLabel(tr("方向"), fraMeter0);
    PlaceTw(lblDirection, 3060, 645, 690, 255);
    cmbDirection = new QComboBox(fraMeter0);
    PlaceTw(cmbDirection, 3750, 600, 1470, 315);
    // The direction value rides on each item as its data, which SelectByValue and SelectedValue
    // use, so the row order of the items does not matter.
    cmbDirection->addItem(tr("受信＋送信"), cNetwork::Both);
    cmbDirection->addItem(tr("受信"), cNetwork::Receive);
    cmbDirection->addItem(tr("送信"), cNetwork::Send);
    connect(cmbDirection, &QComboBox::activated, this, [this] { cmbDirection_Click(); });
    // The full scale of the pie where the link does not tell its speed.
    lblMaximum = new QLabel(tr("上限"), fraMeter0);
    PlaceTw(lblMaximum, 120, 1065, 885, 255);
    txtMaximum = new QLineEdit(fraMeter0);
    txtMaximum->setAlignment(Qt::AlignRight);
    // The validator still lets the box be empty while typing; txtMaximum_Change ignores such text
    // rather than storing it.
    txtMaximum->setValidator(new QIntValidator(1, kLargestMaximum, txtMaximum));
    PlaceTw(txtMaximum, 1005, 1020, 1200, 315);
    connect(txtMaximum, &QLineEdit::textChanged, this, [this] { txtMaximum_Change(); });
    lblMaximumUnit = new QLabel(tr("Mbit/s（ﾘﾝｸ速度が不明のとき）"), fraMeter0);
    PlaceTw(lblMaximumUnit, 2265, 1065, 3795, 255);

    fraInfo = new QGroupBox(tr("ﾈｯﾄﾜｰｸ情報"), this);
    PlaceTw(fraInfo, kRightTw, 1950, kFrameWidthTw, 2520);
    const QString infoCaptions[] = {tr("種類："), tr("状態："), tr("ﾘﾝｸ速度："), tr("所属："),
                                    tr("受信"),   tr("送信"),   tr("単位：")};
    // The first four captions pair with the value boxes below; captions 4 and 5 head the receive
    // and send figures, and caption 6 heads the unit combo.
    for (size_t i = 0; i < lblInfo.size(); ++i) lblInfo[i] = new QLabel(infoCaptions[i], fraInfo);
    QLabel** values[] = {&lblType, &lblState, &lblSpeed, &lblMaster};
    // Rows are 345 twips apart: row 3 (所属) has its caption at 1350 and its value box 30 twips
    // higher, at 1320.
    for (int r = 0; r < 4; ++r) {
        PlaceTw(lblInfo[r], 120, 315 + r * 345, 1335, 255);
        *values[r] = MakeValueBox(fraInfo);
        PlaceTw(*values[r], 1455, 285 + r * 345, 2040, 285);
    }

    const QFont figureFont = JapaneseUiFont(12);
    PlaceTw(lblInfo[4], 120, 1740, 900, 255);
    lblReceive = new QLabel(fraInfo);
    PlaceTw(lblReceive, 960, 1695, 2670, 330);
    PlaceTw(lblInfo[5], 120, 2100, 900, 255);
    lblSend = new QLabel(fraInfo);
    PlaceTw(lblSend, 960, 2055, 2670, 330);
    for (QLabel* figure : {lblReceive, lblSend}) {
        figure->setFont(figureFont);
        figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    PlaceTw(lblInfo[6], 3735, 1740, 630, 255);
    cmbByte = new QComboBox(fraInfo);
    PlaceTw(cmbByte, 4365, 1695, 1215, 315);
    // Bytes first, as the other meters count, then bits, as links are told.
    for (bool bits : {false, true})
        for (int32_t unit = 0; unit < 4; ++unit) cmbByte->addItem(RateUnitName(unit, bits));
    // With no selection until Load picks one, Load's choice reaches cmbByte_Click, which writes
    // back the unit and bits the meter already had.
    cmbByte->setCurrentIndex(-1);
    connect(cmbByte, &QComboBox::currentIndexChanged, this, [this] { cmbByte_Click(); });

    PlaceButtons(5940, 7305, 4620, 1215, 375);
    // Started only in Load, and only for an interval above 0.
    connect(&tmrGraph, &QTimer::timeout, this, [this] { tmrGraph_Timer(); });
}

fNetwork::~fNetwork() = default;

void fNetwork::Load() {
    CentreForm();
    FillIntervalList(cmbTimer);

    // Each Load makes a fresh meter object; assigning destroys any earlier one.
    meter_ = std::make_unique<cNetwork>();
    settings_.clear();
    // Row i keeps Gauge = i, so for these rows the list row and the gauge index agree; interfaces
    // without a gauge are appended after them.
    for (int32_t i = 0; i < meter_->Num(); ++i)
        settings_.push_back(NetworkSetting{meter_->InterfaceName(i), i, meter_->Enabled(i), meter_->GraphColor(i),
                                           meter_->ForeColor(i), meter_->Title(i), meter_->GaugeDirection(i),
                                           meter_->Maximum(i)});
    // offered_ is the baseline cmdOK_Click compares rows without a gauge against.
    offered_ = settings_;
    filling_ = true;
    for (const NetworkSetting& s : settings_) lstNetwork->addItem(s.Name);
    filling_ = false;
    // Appended after the gauges read above, keeping settings_, offered_ and the list rows in the
    // same order.
    AddNewInterfaces(cNetwork::Interfaces());

    SelectByValue(cmbTimer, meter_->Interval());
    const int32_t unit = meter_->StatusByte();
    // Example: StatusByte 2 with Bits on selects index 6; a StatusByte outside 0..3 gives -1,
    // nothing selected, and cmbByte_Click ignores that.
    cmbByte->setCurrentIndex(unit >= 0 && unit <= 3 ? unit + (meter_->Bits() ? 4 : 0) : -1);

    // At an interval of 0 or less the timer stays stopped, so no live figures or late interfaces
    // appear.
    if (meter_->Interval() > 0) {
        tmrGraph.setInterval(meter_->Interval());
        tmrGraph.start();
    }
    // With nothing listed the per-interface controls are cleared and disabled; a later tick that
    // lists an interface selects row 0.
    if (lstNetwork->count() == 0) {
        ShowNoInterface();
        return;
    }
    filling_ = true;
    // Suppressed so that lstNetwork_Click runs once, after the row is set.
    lstNetwork->setCurrentRow(0);
    filling_ = false;
    lstNetwork_Click();
}

void fNetwork::AddNewInterfaces(const std::vector<NetworkInterface>& here) {
    // The names the bar would give a gauge by itself; only these start checked.
    const QStringList byDefault = cNetwork::DefaultChoice(here);
    for (const NetworkInterface& i : here) {
        // Matched by exact name, so repeated ticks add each interface once.
        const bool listed =
            std::any_of(settings_.begin(), settings_.end(), [&](const NetworkSetting& s) { return s.Name == i.Name; });
        if (listed) continue;
        // With the settings it would have as a new gauge: checked where the
        // bar would give it one by itself at its next load.
        const NetworkSetting s{i.Name,
                               -1,
                               byDefault.contains(i.Name),
                               MeterKindOf(MeterKind::Network).Gauges.front().GraphColor,
                               SkinSettings.TitleForeColor,
                               i.Name,
                               cNetwork::Both,
                               cNetwork::kDefaultMaximum};
        // Pushed into both lists alike, so a new row left untouched still equals its offered copy
        // in cmdOK_Click.
        settings_.push_back(s);
        offered_.push_back(s);
        filling_ = true;
        // Appended together with settings_, so the list row stays equal to the settings index.
        lstNetwork->addItem(i.Name);
        filling_ = false;
    }
}

void fNetwork::ShowNoInterface() {
    // With current_ at -1 every change handler does nothing.
    current_ = -1;
    chkMeter->setText(QString());
    chkMeter->setChecked(false);
    txtChar->clear();
    txtMaximum->clear();
    txtHexForeColor->clear();
    txtHexGraphColor->clear();
    cmbDirection->setCurrentIndex(-1);
    for (QLabel* value : {lblType, lblState, lblSpeed, lblMaster, lblReceive, lblSend}) value->clear();
    for (QWidget* w : PerInterfaceControls()) w->setEnabled(false);
}

std::array<QWidget*, 6> fNetwork::PerInterfaceControls() const {
    // The controls whose changes go into settings_; the hex boxes and the information labels are
    // not among them.
    return {chkMeter, picForeColor, picGraphColor, txtChar, cmbDirection, txtMaximum};
}

void fNetwork::lstNetwork_Click() {
    const int k = lstNetwork->currentRow();
    if (!HasInterface(k)) return;
    // Without this, the handlers fired by the filling below would write this row's values into the
    // row shown before it.
    current_ = -1;  // the controls below are filled, not edited
    for (QWidget* w : PerInterfaceControls()) w->setEnabled(true);
    const NetworkSetting s = settings_[k];
    chkMeter->setText(tr("%1  ﾈｯﾄﾜｰｸ使用率表示").arg(s.Name));
    chkMeter->setChecked(s.Enabled);
    picForeColor->SetColour(s.ForeColor);
    picGraphColor->SetColour(s.GraphColor);
    txtChar->setText(s.Title);
    SelectByValue(cmbDirection, s.Direction);
    txtMaximum->setText(QString::number(s.Maximum));
    current_ = k;
    lblReceive->clear();
    lblSend->clear();
    // Fetches the interfaces afresh so the row is described at once rather than at the next tick.
    ShowDescription(cNetwork::Interfaces());
}

void fNetwork::ShowDescription(const std::vector<NetworkInterface>& here) {
    if (!HasInterface(current_)) return;
    const QString& name = settings_[current_].Name;
    for (const NetworkInterface& i : here) {
        // Matched by name; an interface no longer present falls through to 見つかりません.
        if (i.Name != name) continue;
        lblType->setText(KindText(i));
        // Without a readable link state the state shows as unknown whatever Up says.
        lblState->setText(!i.Link.Ok ? tr("不明") : i.Link.Up ? tr("接続") : tr("切断"));
        // A speed of 0 or below is shown as unknown.
        lblSpeed->setText(i.Link.SpeedMbps > 0 ? FormatWholeNumber(i.Link.SpeedMbps) + QStringLiteral(" Mbit/s")
                                               : tr("不明"));
        lblMaster->setText(i.Master.isEmpty() ? tr("なし") : i.Master);
        return;
    }
    lblType->clear();
    lblState->setText(tr("見つかりません"));
    lblSpeed->clear();
    lblMaster->clear();
}

void fNetwork::chkMeter_Click() {
    if (HasInterface(current_)) settings_[current_].Enabled = chkMeter->isChecked();
}

void fNetwork::txtChar_Change() {
    if (HasInterface(current_)) settings_[current_].Title = txtChar->text();
}

void fNetwork::picForeColor_Chosen(int32_t colour) {
    if (HasInterface(current_)) settings_[current_].ForeColor = colour;
}

void fNetwork::picGraphColor_Chosen(int32_t colour) {
    if (HasInterface(current_)) settings_[current_].GraphColor = colour;
}

void fNetwork::cmbDirection_Click() {
    // With nothing selected no value comes back and the direction stays.
    const std::optional<int32_t> way = SelectedValue(cmbDirection);
    if (HasInterface(current_) && way) settings_[current_].Direction = *way;
}

void fNetwork::txtMaximum_Change() {
    bool ok = false;
    // Text that does not parse, such as an empty box, fails toInt; typing 100 stores 1, then 10,
    // then 100 as each keystroke arrives.
    const int value = txtMaximum->text().toInt(&ok);
    // A box left empty or at 0 keeps the maximum it had.
    if (HasInterface(current_) && ok && value > 0) settings_[current_].Maximum = value;
}

void fNetwork::cmbByte_Click() {
    // Example: index 6 sets unit 2 with bits; before Load, meter_ is null and nothing happens.
    const int k = cmbByte->currentIndex();
    if (!meter_ || k < 0) return;
    meter_->SetStatusByte(k % 4);
    meter_->SetBits(k >= 4);
}

void fNetwork::tmrGraph_Timer() {
    if (!meter_) return;
    // Refreshed before FigureOf so the figures below are this tick's.
    meter_->Refresh();
    // One snapshot serves both listing and describing, so they agree within a tick.
    const std::vector<NetworkInterface> here = cNetwork::Interfaces();
    AddNewInterfaces(here);
    // Covers a list that was empty at Load and has just gained an interface.
    if (current_ < 0 && lstNetwork->count() > 0) {
        filling_ = true;
        lstNetwork->setCurrentRow(0);
        filling_ = false;
        lstNetwork_Click();
    }
    if (!HasInterface(current_)) return;
    // Looked up by name; when Present is false both figures show NoFigureText.
    const cNetwork::Figure f = meter_->FigureOf(settings_[current_].Name);
    if (!f.Present) {
        lblReceive->setText(NoFigureText());
        lblSend->setText(NoFigureText());
    } else {
        const auto rate = [this](double bytes) {
            // Converted to the unit now on the meter, so a unit change shows at the next tick.
            return FormatFigure(RateInUnit(bytes, meter_->StatusByte(), meter_->Bits()));
        };
        lblReceive->setText(rate(f.ReceiveRate));
        lblSend->setText(rate(f.SendRate));
    }
    ShowDescription(here);
}

void fNetwork::cmdOK_Click() {
    // Stopped before the meter is released so no tick runs after OK; tmrGraph_Timer also returns
    // on a null meter.
    tmrGraph.stop();
    if (meter_) {
        // settings_ and offered_ grow together, so offered_[k] is the same interface as
        // settings_[k].
        for (qsizetype k = 0; k < settings_.size(); ++k) {
            const NetworkSetting& s = settings_[k];
            int32_t i = s.Gauge;
            // An interface listed without a gauge gets one once it is checked or
            // its settings were changed; the others leave no trace in the file.
            if (i < 0) {
                // Example: a new interface left unchecked and untouched is skipped; one unchecked
                // but given a new title differs from its offered copy and gets a disabled gauge.
                if (!s.Enabled && s == offered_[k]) continue;
                // The index AddGauge returns is used by every setter below.
                i = meter_->AddGauge(s.Name);
            }
            meter_->SetEnabled(i, s.Enabled);
            meter_->SetForeColor(i, s.ForeColor);
            meter_->SetGraphColor(i, s.GraphColor);
            meter_->SetTitle(i, s.Title);
            meter_->SetGaugeDirection(i, s.Direction);
            meter_->SetMaximum(i, s.Maximum);
        }
        // Without a selection the interval the meter had is kept.
        meter_->SetInterval(SelectedValueOr(cmbTimer, meter_->Interval()));
    }
    meter_.reset();
    Finish();
}

void fNetwork::cmdCancel_Click() {
    tmrGraph.stop();
    meter_.reset();
    Finish();
}
