/*
 * Shows three memory meters, physical memory, page file and virtual memory, one page at a time:
 * three toggle buttons in a button group choose which page's check box and frame are visible. Load
 * creates a cMemory, copies each meter's enabled flag, colours and title into the controls,
 * selects the interval and unit, and starts tmrStatus, whose ticks write the six free and total
 * figures. A unit choice is passed to the meter as soon as it changes; the other settings reach
 * the meter only through OK. OK and Cancel both stop the timer and drop the meter.
 */
#include "kova/dialogs/fMemory.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "kova/meters/cMemory.h"

using namespace MeterDialogs;

namespace {
// Design width: wider than the loaded width, so the form ends up left of centre.
constexpr int kDesignWidthTw = 4410;
constexpr int kHeightTw = 3855;
}  // namespace

fMemory::fMemory() : SettingsForm(tr("KOVA - メモリーメーター設定"), kDesignWidthTw, kHeightTw, tr("O   K")) {
    setFont(JapaneseUiFont(9.75));

    // The group makes the page buttons exclusive; each button's id is its page index into the
    // per-page arrays.
    auto* pages = new QButtonGroup(this);
    const QString pageCaptions[] = {tr("物理メモリ"), tr("ﾍﾟｰｼﾞﾌｧｲﾙ"), tr("仮想メモリ")};
    const QString checkCaptions[] = {tr("物理メモリ使用率表示"), tr("ﾍﾟｰｼﾞﾌｧｲﾙ使用率表示"), tr("仮想メモリ使用率表示")};
    const QFont figureFont = JapaneseUiFont(12);
    for (int k = 0; k < 3; ++k) {
        optMemory[k] = MakeToggleButton(pageCaptions[k], this);
        PlaceTw(optMemory[k], 60 + k * 1395, 60, 1380, 360);
        pages->addButton(optMemory[k], k);

        chkMeter[k] = new QCheckBox(checkCaptions[k], this);
        // All three check boxes and frames share one position; optMemory_Click leaves only the
        // chosen page's pair visible.
        PlaceTw(chkMeter[k], 120, 480, 3900, 285);
        // clicked fires only on a user click, not on setChecked, so Load calls chkMeter_Click
        // itself.
        connect(chkMeter[k], &QCheckBox::clicked, this, [this, k] { chkMeter_Click(k); });

        QGroupBox* fra = fraMeter[k] = new QGroupBox(this);
        PlaceTw(fra, 60, 780, 4140, 2190);
        // The fields start at 1140, clear of the widest caption ("表示文字 ：").
        const ColourRow fore = MakeColourRow(fra, tr("文字色"), 120, 1020, 1140, 210);
        lblForeColor[k] = fore.Caption;
        picForeColor[k] = fore.Box;
        txtHexForeColor[k] = fore.Hex;
        const ColourRow graph = MakeColourRow(fra, tr("ｸﾞﾗﾌ色"), 120, 1020, 1140, 585);
        lblGraphColor[k] = graph.Caption;
        picGraphColor[k] = graph.Box;
        txtHexGraphColor[k] = graph.Hex;
        lblText[k] = new QLabel(tr("表示文字 ："), fra);
        PlaceTw(lblText[k], 120, 1005, 1020, 255);
        txtChar[k] = new QLineEdit(fra);
        PlaceTw(txtChar[k], 1140, 960, 1800, 315);

        lblMemFree[k] = new QLabel(tr("空き（利用可能）"), fra);
        PlaceTw(lblMemFree[k], 120, 1410, 1575, 255);
        lblFreeMemory[k] = new QLabel(fra);
        lblFreeMemory[k]->setFont(figureFont);
        lblFreeMemory[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Up to 999 GB in bytes ("999,999,999,999.00") at 12 points.
        PlaceTw(lblFreeMemory[k], 1695, 1365, 2400, 330);
        lblMemTotal[k] = new QLabel(tr("合計"), fra);
        PlaceTw(lblMemTotal[k], 120, 1785, 1575, 255);
        lblTotalMemory[k] = new QLabel(fra);
        lblTotalMemory[k]->setFont(figureFont);
        lblTotalMemory[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        PlaceTw(lblTotalMemory[k], 1695, 1740, 2400, 330);
    }
    // idClicked passes the page id, which is the index k given to addButton.
    connect(pages, &QButtonGroup::idClicked, this, [this](int k) { optMemory_Click(k); });

    lblTitle0 = new QLabel(tr("更新間隔"), this);
    PlaceTw(lblTitle0, 60, 3075, 780, 255);
    cmbTimer = new QComboBox(this);
    PlaceTw(cmbTimer, 900, 3030, 1260, 315);
    lblInfo5 = new QLabel(tr("単位："), this);
    PlaceTw(lblInfo5, 2220, 3075, 600, 255);
    cmbByte = new QComboBox(this);
    PlaceTw(cmbByte, 2820, 3030, 1200, 315);
    FillUnitList(cmbByte);
    // The unit starts blank and is set before the handler is connected, so this does not reach
    // cmbByte_Click.
    cmbByte->setCurrentIndex(-1);
    connect(cmbByte, &QComboBox::currentIndexChanged, this, [this] { cmbByte_Click(); });

    PlaceButtons(1620, 2940, 3420, 1215, 375);
    connect(&tmrStatus, &QTimer::timeout, this, [this] { tmrStatus_Timer(); });
}

fMemory::~fMemory() = default;

void fMemory::Load() {
    CentreForm();
    SetFormWidthTw(kLoadedWidthTw);
    // setChecked does not emit idClicked, so the page is shown by calling the handler directly.
    optMemory[0]->setChecked(true);
    optMemory_Click(0);
    FillIntervalList(cmbTimer);

    meter_ = std::make_unique<cMemory>();
    for (int i = 0; i < 3; ++i) {
        chkMeter[i]->setChecked(meter_->Enabled(i));
        // Enables or disables each page's controls to match the stored flag.
        chkMeter_Click(i);
        picForeColor[i]->SetColour(meter_->ForeColor(i));
        picGraphColor[i]->SetColour(meter_->GraphColor(i));
        txtChar[i]->setText(meter_->Title(i));
    }
    SelectByValue(cmbTimer, meter_->Interval());
    // A stored unit outside the list selects nothing and stays as it is.
    const int32_t unit = meter_->StatusByte();
    // Setting the index fires cmbByte_Click, which writes the same unit back; index -1 is ignored
    // there.
    cmbByte->setCurrentIndex(unit >= 0 && unit < cmbByte->count() ? unit : -1);

    // The figures appear at the first tick, one stored interval after loading.
    if (meter_->Interval() > 0) {
        tmrStatus.setInterval(meter_->Interval());
        tmrStatus.start();
    }
    // The figures written here are cleared just after, so the labels stay empty until the first
    // tick.
    tmrStatus_Timer();
    for (int i = 0; i < 3; ++i) {
        lblFreeMemory[i]->clear();
        lblTotalMemory[i]->clear();
    }
}

// Only page k's check box and frame stay visible; the others keep their contents.
void fMemory::optMemory_Click(int k) {
    for (int i = 0; i < 3; ++i) {
        fraMeter[i]->setVisible(i == k);
        chkMeter[i]->setVisible(i == k);
    }
}

void fMemory::chkMeter_Click(int k) {
    const bool on = chkMeter[k]->isChecked();
    // Everything on page k except its check box follows the check box.
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblForeColor[k], lblGraphColor[k], picForeColor[k], picGraphColor[k],
                                         txtHexForeColor[k], txtHexGraphColor[k], lblText[k], txtChar[k], lblMemFree[k],
                                         lblMemTotal[k], lblFreeMemory[k], lblTotalMemory[k]})
        w->setEnabled(on);
}

void fMemory::cmbByte_Click() {
    // Ignored before Load creates the meter, after it is dropped, and when no unit is selected.
    if (meter_ && cmbByte->currentIndex() >= 0) meter_->SetStatusByte(cmbByte->currentIndex());
}

void fMemory::tmrStatus_Timer() {
    if (!meter_) return;
    // Pages by index: 0 physical memory, 1 page file, 2 virtual memory.
    lblFreeMemory[0]->setText(FormatFigure(meter_->AvailPhys()));
    lblTotalMemory[0]->setText(FormatFigure(meter_->TotalPhys()));
    lblFreeMemory[1]->setText(FormatFigure(meter_->AvailPageFile()));
    lblTotalMemory[1]->setText(FormatFigure(meter_->TotalPageFile()));
    lblFreeMemory[2]->setText(FormatFigure(meter_->AvailVirtual()));
    lblTotalMemory[2]->setText(FormatFigure(meter_->TotalVirtual()));
}

void fMemory::cmdOK_Click() {
    if (meter_) {
        for (int i = 0; i < 3; ++i) {
            meter_->SetEnabled(i, chkMeter[i]->isChecked());
            meter_->SetForeColor(i, picForeColor[i]->Colour());
            meter_->SetGraphColor(i, picGraphColor[i]->Colour());
            meter_->SetTitle(i, txtChar[i]->text());
        }
        // With no interval selected the meter keeps its own.
        meter_->SetInterval(SelectedValueOr(cmbTimer, meter_->Interval()));
    }
    tmrStatus.stop();
    meter_.reset();
    Finish();
}

void fMemory::cmdCancel_Click() {
    // Nothing from the controls is copied into the meter before it is dropped.
    tmrStatus.stop();
    meter_.reset();
    Finish();
}
