/*
 * Builds the disk meter's settings dialog: a list of disks, per-disk controls, an interval list
 * and a rate unit, plus live figures for the disk shown. settings_ is a working copy with one
 * DiskSetting per list line, in list order. Load fills it from the meter object's gauges, and
 * AddNewDisks appends disks from the latest reading that have no gauge yet. offered_ is a snapshot
 * of every line exactly as it was listed. current_ decides which line the control handlers write
 * to, and filling_ mutes the list's row signal while code moves or fills the list. OK writes the
 * working copy into the meter object, adding gauges where needed.
 */
#include "kova/dialogs/fDisk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>

#include "common/mSkinFile.h"
#include "kova/meters/cDisk.h"
#include "kova/meters/mMeter.h"
#include "kova/meters/mRate.h"

using namespace MeterDialogs;

namespace {
// As wide as the drive dialog, whose two columns it follows.
constexpr int kWidthTw = 8160;
// Form height in twips. kFrameWidthTw is the shared width of the check box and both frames to the
// right of the list.
constexpr int kHeightTw = 4710;
constexpr int kFrameWidthTw = 6180;

}  // namespace

fDisk::fDisk() : SettingsForm(tr("KOVA - ディスクメーター設定"), kWidthTw, kHeightTw, tr("O   K")) {
    setFont(JapaneseUiFont(9.75));

    lstDisk = new QListWidget(this);
    PlaceTw(lstDisk, 120, 120, 1575, 2895);
    // When code changes the row it sets filling_ around the change and then calls lstDisk_Click
    // itself, so the click runs once.
    connect(lstDisk, &QListWidget::currentRowChanged, this, [this] {
        if (!filling_) lstDisk_Click();
    });
    lblTitle0 = new QLabel(tr("更新間隔："), this);
    PlaceTw(lblTitle0, 120, 3150, 1575, 255);
    cmbTimer = new QComboBox(this);
    PlaceTw(cmbTimer, 120, 3420, 1575, 315);

    chkMeter = new QCheckBox(this);
    PlaceTw(chkMeter, 1860, 120, kFrameWidthTw, 300);
    connect(chkMeter, &QCheckBox::toggled, this, [this] { chkMeter_Click(); });

    fraMeter0 = new QGroupBox(this);
    PlaceTw(fraMeter0, 1860, 420, kFrameWidthTw, 1035);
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

    fraInfo = new QGroupBox(tr("ﾃﾞｨｽｸ情報"), this);
    PlaceTw(fraInfo, 1860, 1530, kFrameWidthTw, 2520);
    const QString infoCaptions[] = {tr("ﾓﾃﾞﾙ："),   tr("種類："),   tr("稼働率"),
                                    tr("読み込み"), tr("書き込み"), tr("単位：")};
    for (size_t i = 0; i < lblInfo.size(); ++i) lblInfo[i] = new QLabel(infoCaptions[i], fraInfo);
    PlaceTw(lblInfo[0], 120, 315, 1335, 255);
    lblModel = MakeValueBox(fraInfo);
    PlaceTw(lblModel, 1455, 285, 4545, 285);
    PlaceTw(lblInfo[1], 120, 660, 1335, 255);
    lblKind = MakeValueBox(fraInfo);
    PlaceTw(lblKind, 1455, 630, 2040, 285);

    const QFont figureFont = JapaneseUiFont(12);
    QLabel** figures[] = {&lblBusy, &lblRead, &lblWrite};
    for (int r = 0; r < 3; ++r) {
        PlaceTw(lblInfo[2 + r], 120, 1260 + r * 360, 900, 255);
        QLabel* figure = *figures[r] = new QLabel(fraInfo);
        PlaceTw(figure, 960, 1215 + r * 360, 2670, 330);
        figure->setFont(figureFont);
        figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    PlaceTw(lblInfo[5], 3735, 1620, 630, 255);
    cmbByte = new QComboBox(fraInfo);
    PlaceTw(cmbByte, 4365, 1575, 1215, 315);
    // Four units, so a combo index equals the meter's StatusByte value, from 0 to 3.
    for (int32_t unit = 0; unit < 4; ++unit) cmbByte->addItem(RateUnitName(unit, false));
    // Nothing is selected until Load reads the meter's unit. The handler is connected only after
    // this line.
    cmbByte->setCurrentIndex(-1);
    connect(cmbByte, &QComboBox::currentIndexChanged, this, [this] { cmbByte_Click(); });

    PlaceButtons(5460, 6825, 4200, 1215, 375);
    // The timer is connected here, but Load starts it only for an interval above zero.
    connect(&tmrGraph, &QTimer::timeout, this, [this] { tmrGraph_Timer(); });
}

fDisk::~fDisk() = default;

void fDisk::Load() {
    CentreForm();
    FillIntervalList(cmbTimer);

    meter_ = std::make_unique<cDisk>();
    settings_.clear();
    for (int32_t i = 0; i < meter_->Num(); ++i)
        settings_.push_back(DiskSetting{meter_->DiskName(i), i, meter_->Enabled(i), meter_->GraphColor(i),
                                        meter_->ForeColor(i), meter_->Title(i)});
    // offered_ starts equal to settings_, index for index. cmdOK_Click compares the two to find
    // gaugeless lines that were never touched.
    offered_ = settings_;
    filling_ = true;
    for (const DiskSetting& s : settings_) lstDisk->addItem(s.Name);
    filling_ = false;
    AddNewDisks();

    SelectByValue(cmbTimer, meter_->Interval());
    const int32_t unit = meter_->StatusByte();
    // A unit outside 0..3 leaves no selection. Selecting an index fires cmbByte_Click, which
    // writes that same unit back to the meter.
    cmbByte->setCurrentIndex(unit >= 0 && unit <= 3 ? unit : -1);

    // With an interval of zero or less no tick runs, so the busy, read and write figures stay
    // empty.
    if (meter_->Interval() > 0) {
        tmrGraph.setInterval(meter_->Interval());
        tmrGraph.start();
    }
    if (lstDisk->count() == 0) {
        ShowNoDisk();
        return;
    }
    filling_ = true;
    lstDisk->setCurrentRow(0);
    filling_ = false;
    // The row was set with filling_ raised, so this explicit call is the only lstDisk_Click that
    // runs.
    lstDisk_Click();
}

void fDisk::AddNewDisks() {
    // DefaultChoice is computed once over the whole reading, not once per disk.
    const QStringList byDefault = cDisk::DefaultChoice(meter_->Disks());
    for (const DiskActivity& d : meter_->Disks()) {
        const bool listed =
            std::any_of(settings_.begin(), settings_.end(), [&](const DiskSetting& s) { return s.Name == d.Name; });
        if (listed) continue;
        // With the settings it would have as a new gauge: checked where the
        // bar would give it one by itself at its next load.
        const DiskSetting s{d.Name,
                            -1,
                            byDefault.contains(d.Name),
                            MeterKindOf(MeterKind::Disk).Gauges.front().GraphColor,
                            SkinSettings.TitleForeColor,
                            d.Name};
        // The line goes into both vectors, which keeps settings_ and offered_ the same length.
        // offered_[k] in cmdOK_Click depends on this.
        settings_.push_back(s);
        offered_.push_back(s);
        filling_ = true;
        lstDisk->addItem(d.Name);
        filling_ = false;
    }
}

void fDisk::ShowNoDisk() {
    // current_ is set to -1 first, so the toggled and textChanged signals fired by the clears
    // below find no line and write nothing.
    current_ = -1;
    chkMeter->setText(QString());
    chkMeter->setChecked(false);
    txtChar->clear();
    txtHexForeColor->clear();
    txtHexGraphColor->clear();
    for (QLabel* value : {lblModel, lblKind, lblBusy, lblRead, lblWrite}) value->clear();
    for (QWidget* w : PerDiskControls()) w->setEnabled(false);
}

std::array<QWidget*, 4> fDisk::PerDiskControls() const { return {chkMeter, picForeColor, picGraphColor, txtChar}; }

void fDisk::lstDisk_Click() {
    const int k = lstDisk->currentRow();
    if (!HasDisk(k)) return;
    current_ = -1;  // the controls below are filled, not edited
    for (QWidget* w : PerDiskControls()) w->setEnabled(true);
    const DiskSetting s = settings_[k];
    chkMeter->setText(tr("%1  ﾃﾞｨｽｸ稼働率表示").arg(s.Name));
    chkMeter->setChecked(s.Enabled);
    picForeColor->SetColour(s.ForeColor);
    picGraphColor->SetColour(s.GraphColor);
    txtChar->setText(s.Title);
    current_ = k;
    // The figures are cleared when the disk changes, and the next tick fills them in for the new
    // disk.
    for (QLabel* figure : {lblBusy, lblRead, lblWrite}) figure->clear();
    ShowDescription();
}

// The disk is found by name in the meter's last reading. If a disk has gone, its model is blanked
// and its kind reads "見つかりません".
void fDisk::ShowDescription() {
    if (!HasDisk(current_)) return;
    for (const DiskActivity& d : meter_->Disks()) {
        if (d.Name != settings_[current_].Name) continue;
        lblModel->setText(d.Model);
        lblKind->setText(d.Removable ? tr("取り外し可能") : tr("固定"));
        return;
    }
    lblModel->clear();
    lblKind->setText(tr("見つかりません"));
}

void fDisk::chkMeter_Click() {
    if (HasDisk(current_)) settings_[current_].Enabled = chkMeter->isChecked();
}

void fDisk::txtChar_Change() {
    if (HasDisk(current_)) settings_[current_].Title = txtChar->text();
}

void fDisk::picForeColor_Chosen(int32_t colour) {
    if (HasDisk(current_)) settings_[current_].ForeColor = colour;
}

void fDisk::picGraphColor_Chosen(int32_t colour) {
    if (HasDisk(current_)) settings_[current_].GraphColor = colour;
}

// The unit goes straight into the meter object, not into the working copy. The next tick shows the
// rates in it.
void fDisk::cmbByte_Click() {
    if (meter_ && cmbByte->currentIndex() >= 0) meter_->SetStatusByte(cmbByte->currentIndex());
}

// Each tick takes a new reading and lists any new disks. If nothing was shown, it selects the
// first line, then shows the current disk's figures and description.
void fDisk::tmrGraph_Timer() {
    if (!meter_) return;
    meter_->Refresh();
    AddNewDisks();
    if (current_ < 0 && lstDisk->count() > 0) {
        filling_ = true;
        lstDisk->setCurrentRow(0);
        filling_ = false;
        lstDisk_Click();
    }
    if (!HasDisk(current_)) return;
    const cDisk::Figure f = meter_->FigureOf(settings_[current_].Name);
    // A disk that is absent from the reading shows NoFigureText in all three figures.
    if (!f.Present) {
        for (QLabel* figure : {lblBusy, lblRead, lblWrite}) figure->setText(NoFigureText());
    } else {
        // Busy is shown to one decimal place, for example 12.345 becomes "12.3%".
        lblBusy->setText(QString::number(f.Busy, 'f', 1) + QLatin1Char('%'));
        lblRead->setText(FormatFigure(RateInUnit(f.ReadRate, meter_->StatusByte(), false)));
        lblWrite->setText(FormatFigure(RateInUnit(f.WriteRate, meter_->StatusByte(), false)));
    }
    ShowDescription();
}

void fDisk::cmdOK_Click() {
    // The timer is stopped before the meter object is written and reset.
    tmrGraph.stop();
    if (meter_) {
        for (qsizetype k = 0; k < settings_.size(); ++k) {
            const DiskSetting& s = settings_[k];
            int32_t i = s.Gauge;
            // A disk listed without a gauge gets one once it is checked or its
            // settings were changed; the others leave no trace in the file.
            if (i < 0) {
                // For example, a new disk that is left unchecked but given a new title differs
                // from its offered_ line, so it gets a disabled gauge holding that title. An
                // untouched, unchecked one is skipped.
                if (!s.Enabled && s == offered_[k]) continue;
                // AddGauge returns the new gauge's index, and the four writes below use it.
                i = meter_->AddGauge(s.Name);
            }
            meter_->SetEnabled(i, s.Enabled);
            meter_->SetForeColor(i, s.ForeColor);
            meter_->SetGraphColor(i, s.GraphColor);
            meter_->SetTitle(i, s.Title);
        }
        meter_->SetInterval(SelectedValueOr(cmbTimer, meter_->Interval()));
    }
    // Dropped after the writes. tmrGraph_Timer and cmbByte_Click do nothing once meter_ is null.
    meter_.reset();
    Finish();
}

void fDisk::cmdCancel_Click() {
    tmrGraph.stop();
    meter_.reset();
    Finish();
}
