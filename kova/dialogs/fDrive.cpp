/*
 * Builds the drive meter's settings dialog: a list of drive roots, per-drive controls with a
 * free-space warning level and colour, the interval and the unit, and volume information with free
 * and total bytes. settings_ holds one DriveSetting per list line, and line k stands for gauge k
 * of the meter object, both in FillDrives and in OK. Selecting a line copies its setting into the
 * controls and fetches the volume information by the same index. The timer shows the current
 * drive's free and total bytes. "再検索" re-reads the drives and rebuilds the list and settings_ from
 * the meter object. OK writes settings_ back by index, and Cancel only drops the meter object.
 */
#include "kova/dialogs/fDrive.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "kova/meters/cDrive.h"

using namespace MeterDialogs;

namespace {
// 1020 twips wider than the 7140 first laid out: the volume information needs
// a value column that holds "取得できませんでした" or a 16-character label, a
// list as wide as "ﾌｧｲﾙ名大文字小文字維持" with its scroll bar, and terabytes
// counted in bytes at 12 points, side by side.
constexpr int kWidthTw = 8160;
// 420 twips taller than the 4710 first laid out, for the warning colour's line.
constexpr int kHeightTw = 5130;
constexpr int kFrameWidthTw = 6180;
// Used both to place lstAttribute and by ShowWholeLines, so the list's height and the number of
// lines it shows agree.
constexpr int kAttributeHeightTw = 1035;

// The name of a drive in the check box's caption: the drive letter and colon
// of a root such as "C:\"; a mount point ("/", "/home") is shown whole.
QString DriveCaptionName(const QString& root) {
    // The length check keeps at(1) in range. For example, "C:\" gives "C:", while "/" (one
    // character) is returned as it stands.
    if (root.size() >= 2 && root.at(1) == QLatin1Char(':')) return root.left(2);
    return root;
}
}  // namespace

fDrive::fDrive() : SettingsForm(tr("KOVA - ドライブメーター設定"), kWidthTw, kHeightTw, tr("O   K")) {
    setFont(JapaneseUiFont(9.75));

    lstDrive = new QListWidget(this);
    PlaceTw(lstDrive, 120, 120, 1575, 2895);
    connect(lstDrive, &QListWidget::currentRowChanged, this, [this] {
        if (!fillingList_) lstDrive_Click();
    });
    cmdSearch = new QPushButton(tr("再検索"), this);
    // With auto-default off, the button does not become the default when it has focus, so it does
    // not take the Enter key.
    cmdSearch->setAutoDefault(false);
    PlaceTw(cmdSearch, 120, 3090, 1575, 375);
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    lblTitle0 = new QLabel(tr("更新間隔："), this);
    PlaceTw(lblTitle0, 120, 3570, 1575, 255);
    cmbTimer = new QComboBox(this);
    PlaceTw(cmbTimer, 120, 3840, 1575, 315);

    chkMeter = new QCheckBox(this);
    PlaceTw(chkMeter, 1860, 120, kFrameWidthTw, 300);
    connect(chkMeter, &QCheckBox::toggled, this, [this] { chkMeter_Click(); });

    fraMeter0 = new QGroupBox(this);
    PlaceTw(fraMeter0, 1860, 420, kFrameWidthTw, 1455);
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
    // 135 twips wider than laid out, for the alert items in English.
    PlaceTw(cmbAlert, 3210, 600, 1470, 315);
    // activated fires only when the user picks an item, not for setCurrentIndex in lstDrive_Click,
    // so filling the combo writes nothing to settings_.
    connect(cmbAlert, &QComboBox::activated, this, [this] { cmbAlert_Click(); });
    // The level acts: a drive with no more than that share free is drawn in this colour.
    const ColourRow alert = MakeColourRow(fraMeter0, tr("警告色"), 2460, 735, 3210, 1020);
    lblAlertColor = alert.Caption;
    picAlertColor = alert.Box;
    txtHexAlertColor = alert.Hex;
    connect(picAlertColor, &ColourBox::colourChosen, this, [this](int32_t c) { picAlertColor_Chosen(c); });

    fraDrvInfo = new QGroupBox(tr("ドライブ情報"), this);
    PlaceTw(fraDrvInfo, 1860, 1950, kFrameWidthTw, 2520);
    const QString infoCaptions[] = {tr("ﾎﾞﾘｭｰﾑﾗﾍﾞﾙ："),   tr("ﾌｧｲﾙｼｽﾃﾑ名："), tr("属性："),   tr("ｼﾘｱﾙﾅﾝﾊﾞｰ："),
                                    tr("ﾌｧｲﾙ名最大長："), tr("単位："),       tr("空き容量"), tr("総容量")};
    // Captions by index: 0, 1, 3 and 4 head the value boxes, 2 heads the attribute list, 5 the
    // unit, 6 free space and 7 the total.
    for (int i = 0; i < 8; ++i) lblInfo[i] = new QLabel(infoCaptions[i], fraDrvInfo);
    // Left column: label, serial number, file system, name length.
    const int valueRows[] = {0, 3, 1, 4};
    QLabel** values[] = {&lblVolumeLabel, &lblSerialNumber, &lblFileSystemName, &lblMaxLength};
    // Row r sits at 315 + r × 345 twips. For example, row 2 (file system name) is at 1005.
    for (int r = 0; r < 4; ++r) {
        PlaceTw(lblInfo[valueRows[r]], 120, 315 + r * 345, 1335, 255);
        *values[r] = MakeValueBox(fraDrvInfo);
        PlaceTw(*values[r], 1455, 285 + r * 345, 2040, 285);
    }
    PlaceTw(lblInfo[2], 3585, 315, 900, 255);
    lstAttribute = new QListWidget(fraDrvInfo);
    PlaceTw(lstAttribute, 3585, 570, 2475, kAttributeHeightTw);
    // Every line fits its width; the scroll bar below would take a line's room.
    lstAttribute->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    const QFont figureFont = JapaneseUiFont(12);
    PlaceTw(lblInfo[6], 120, 1740, 900, 255);
    lblFreeMemory = new QLabel(fraDrvInfo);
    PlaceTw(lblFreeMemory, 960, 1695, 2670, 330);
    PlaceTw(lblInfo[7], 120, 2100, 900, 255);
    lblTotalMemory = new QLabel(fraDrvInfo);
    PlaceTw(lblTotalMemory, 960, 2055, 2670, 330);
    for (QLabel* figure : {lblFreeMemory, lblTotalMemory}) {
        figure->setFont(figureFont);
        figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    PlaceTw(lblInfo[5], 3735, 1740, 630, 255);
    cmbByte = new QComboBox(fraDrvInfo);
    PlaceTw(cmbByte, 4365, 1695, 990, 315);
    // The unit's combo index is the meter's StatusByte value, so Load checks it against count().
    FillUnitList(cmbByte);
    cmbByte->setCurrentIndex(-1);
    connect(cmbByte, &QComboBox::currentIndexChanged, this, [this] { cmbByte_Click(); });

    PlaceButtons(5460, 6825, 4620, 1215, 375);
    connect(&tmrGraph, &QTimer::timeout, this, [this] { tmrGraph_Timer(); });
}

fDrive::~fDrive() = default;

void fDrive::Load() {
    CentreForm();
    // The alert list is filled and left with no selection. Each item's data holds its level, which
    // lstDrive_Click matches.
    FillAlertList(cmbAlert);
    cmbAlert->setCurrentIndex(-1);
    FillIntervalList(cmbTimer);

    meter_ = std::make_unique<cDrive>();
    FillDrives();
    SelectByValue(cmbTimer, meter_->Interval());
    const int32_t unit = meter_->StatusByte();
    // A unit outside the list leaves no selection. Setting an index fires cmbByte_Click, which
    // writes the same unit back.
    cmbByte->setCurrentIndex(unit >= 0 && unit < cmbByte->count() ? unit : -1);

    if (meter_->Interval() > 0) {
        tmrGraph.setInterval(meter_->Interval());
        tmrGraph.start();
    }
    // The figures stay blank until the first tick. There is no tick when the interval is zero or
    // less.
    lblFreeMemory->clear();
    lblTotalMemory->clear();
    meter_->GetHDDInfo();

    if (lstDrive->count() == 0) {
        ShowNoDrive();
        return;
    }
    fillingList_ = true;
    lstDrive->setCurrentRow(0);
    fillingList_ = false;
    lstDrive_Click();
    lstDrive_Click();
}

// Negative counts are clamped to zero. Line i gets root i and a copy of gauge i's settings, so
// unsaved edits in settings_ are replaced. Each addItem is guarded so the row signal does not run
// lstDrive_Click on a half-built copy.
void fDrive::FillDrives() {
    fillingList_ = true;
    lstDrive->clear();
    fillingList_ = false;
    const int n = std::max(0, meter_->Num());
    settings_ = QVector<DriveSetting>(n);
    for (int i = 0; i < n; ++i) {
        fillingList_ = true;
        lstDrive->addItem(meter_->DriveRoot(i));
        fillingList_ = false;
        settings_[i] = DriveSetting{meter_->Enabled(i),   meter_->Alert(i), meter_->GraphColor(i),
                                    meter_->ForeColor(i), meter_->Title(i), meter_->AlertColor(i)};
    }
}

void fDrive::ShowNoDrive() {
    // currentDrive_ is set to -1 before the clears, so the handlers they trigger leave settings_
    // alone.
    currentDrive_ = -1;
    chkMeter->setText(QString());
    chkMeter->setChecked(false);
    txtChar->clear();
    txtHexForeColor->clear();
    txtHexGraphColor->clear();
    txtHexAlertColor->clear();
    cmbAlert->setCurrentIndex(-1);
    for (QLabel* value :
         {lblVolumeLabel, lblSerialNumber, lblFileSystemName, lblMaxLength, lblFreeMemory, lblTotalMemory})
        value->clear();
    lstAttribute->clear();
    for (QWidget* w : PerDriveControls()) w->setEnabled(false);
}

std::array<QWidget*, 6> fDrive::PerDriveControls() const {
    return {chkMeter, picForeColor, picGraphColor, txtChar, cmbAlert, picAlertColor};
}

void fDrive::lstDrive_Click() {
    const int k = lstDrive->currentRow();
    if (!HasDrive(k)) return;
    // currentDrive_ is set before the controls are filled. The check box and text handlers that
    // fire while filling therefore write back the values just read from settings_[k].
    currentDrive_ = k;
    for (QWidget* w : PerDriveControls()) w->setEnabled(true);
    chkMeter->setText(tr("%1  ﾄﾞﾗｲﾌﾞ使用率表示").arg(DriveCaptionName(lstDrive->item(k)->text())));
    const DriveSetting s = settings_[k];
    chkMeter->setChecked(s.Enabled);
    picForeColor->SetColour(s.ForeColor);
    picGraphColor->SetColour(s.GraphColor);
    picAlertColor->SetColour(s.AlertColor);
    txtChar->setText(s.Title);
    // The level is found by item data, not by position in the list.
    for (int i = 0; i < cmbAlert->count(); ++i) {
        if (cmbAlert->itemData(i).toInt() == s.Alert) {
            cmbAlert->setCurrentIndex(i);
            break;
        }
    }

    // The volume information is fetched again on each selection and read by the list row k, which
    // is also the gauge index.
    meter_->GetHDDInfo();
    lblVolumeLabel->setText(meter_->VolumeLabel(k));
    lblSerialNumber->setText(meter_->SerialNumber(k));
    lblFileSystemName->setText(meter_->FileSystemName(k));
    lblMaxLength->setText(meter_->FileNameMaxLength(k));
    lstAttribute->clear();
    lstAttribute->addItems(meter_->FileSystemAttributes(k));
    ShowWholeLines(lstAttribute, kAttributeHeightTw);
}

void fDrive::chkMeter_Click() {
    if (!HasDrive(currentDrive_)) return;
    settings_[currentDrive_].Enabled = chkMeter->isChecked();
}

void fDrive::txtChar_Change() {
    if (!HasDrive(currentDrive_)) return;
    // The title is written only when it changed.
    if (settings_[currentDrive_].Title != txtChar->text()) settings_[currentDrive_].Title = txtChar->text();
}

void fDrive::picForeColor_Chosen(int32_t colour) {
    // The colour handlers use the list's current row. lstDrive_Click sets currentDrive_ to that
    // same row.
    const int k = lstDrive->currentRow();
    if (HasDrive(k)) settings_[k].ForeColor = colour;
}

void fDrive::picGraphColor_Chosen(int32_t colour) {
    const int k = lstDrive->currentRow();
    if (HasDrive(k)) settings_[k].GraphColor = colour;
}

void fDrive::cmbAlert_Click() {
    // With no item selected, SelectedValue is empty and the level is left as it was.
    const std::optional<int32_t> level = SelectedValue(cmbAlert);
    if (HasDrive(currentDrive_) && level) settings_[currentDrive_].Alert = *level;
}

void fDrive::picAlertColor_Chosen(int32_t colour) {
    const int k = lstDrive->currentRow();
    if (HasDrive(k)) settings_[k].AlertColor = colour;
}

// The unit goes straight into the meter object, outside the working copy.
void fDrive::cmbByte_Click() {
    if (meter_ && cmbByte->currentIndex() >= 0) meter_->SetStatusByte(cmbByte->currentIndex());
}

void fDrive::tmrGraph_Timer() {
    // The extra check against Num() keeps the index within the meter's drives even if settings_ is
    // longer.
    if (!meter_ || !HasDrive(currentDrive_) || currentDrive_ >= meter_->Num()) return;
    lblFreeMemory->setText(FormatFigure(meter_->FreeBytes(currentDrive_)));
    lblTotalMemory->setText(FormatFigure(meter_->TotalBytes(currentDrive_)));
}

// The drives are re-read into the meter object, then the list and settings_ are rebuilt from it.
// Edits not yet applied with OK are replaced by the object's values.
void fDrive::cmdSearch_Click() {
    if (!meter_) return;
    meter_->GetHDD();
    meter_->GetHDDInfo();
    // Cleared before FillDrives so that handlers fired during the rebuild cannot write through an
    // old index.
    currentDrive_ = -1;
    FillDrives();
    if (lstDrive->count() == 0) {
        ShowNoDrive();
    } else {
        fillingList_ = true;
        lstDrive->setCurrentRow(0);
        fillingList_ = false;
        lstDrive_Click();
    }
    // The interval list returns to the meter's interval as well.
    SelectByValue(cmbTimer, meter_->Interval());
}

void fDrive::cmdOK_Click() {
    tmrGraph.stop();
    if (meter_) {
        // The shorter of the two counts bounds the loop. For example, with 3 gauges and 2 lines
        // only gauges 0 and 1 are written.
        const int n = std::min<int>(meter_->Num(), settings_.size());
        for (int i = 0; i < n; ++i) {
            const DriveSetting& s = settings_[i];
            meter_->SetEnabled(i, s.Enabled);
            meter_->SetForeColor(i, s.ForeColor);
            meter_->SetGraphColor(i, s.GraphColor);
            meter_->SetTitle(i, s.Title);
            meter_->SetAlert(i, s.Alert);
            meter_->SetAlertColor(i, s.AlertColor);
        }
        meter_->SetInterval(SelectedValueOr(cmbTimer, meter_->Interval()));
    }
    // After the reset the timer and unit handlers return early, and a repeated OK or Cancel does
    // no writes.
    meter_.reset();
    Finish();
}

void fDrive::cmdCancel_Click() {
    tmrGraph.stop();
    meter_.reset();
    Finish();
}
