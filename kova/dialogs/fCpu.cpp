/*
 * Builds the CPU meter's settings dialog: one set of gauge controls (shown or not, text and graph
 * colours, title, interval, one gauge per processor) and a read-only list of processor details.
 * Load creates a fresh cCPU, copies gauge 0's settings into the controls, fills the list and then
 * sets the list's tab stops, which TabStopDelegate uses to line the values up in a column. No
 * control is wired to a handler, so nothing changes until OK, which copies the controls' values to
 * every gauge of the meter object. OK and Cancel both drop the meter object and call Finish.
 */
#include "kova/dialogs/fCpu.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTextOption>

#include "kova/meters/cCPU.h"

using namespace MeterDialogs;

namespace {
// Form size in twips, passed to SettingsForm along with the caption and the OK button text.
constexpr int kWidthTw = 5895;
constexpr int kHeightTw = 4650;

// The horizontal dialog base unit: the width of an average character of the
// system font, 8 pixels at 96 DPI.
int DialogBaseUnitX() { return 8 * 15 / ScreenTwipsPerPixel(); }
}  // namespace

// The style draws the background, focus and selection with the text removed, and the text is then
// drawn here with a QTextOption that carries the tab stops.
void TabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The text is cleared before drawControl so the style does not paint it a second time
    // underneath the tabbed text.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // The text goes where the style would have put it, and each tab stop is measured from this
    // rectangle's left edge.
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
    layout.setWrapMode(QTextOption::NoWrap);
    QList<QTextOption::Tab> tabs;
    for (int stop : stops_) tabs << QTextOption::Tab(stop, QTextOption::LeftTab);
    layout.setTabs(tabs);

    // Saved and restored so the pen and font set here do not carry over to the next item painted.
    painter->save();
    const bool selected = opt.state & QStyle::State_Selected;
    // The pen follows the selection and enabled state, as the style's own item text would.
    const QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    painter->drawText(QRectF(area), text, layout);
    painter->restore();
}

// Every control is placed in twips through PlaceTw. No signal is connected, so the controls are
// read only when OK is pressed.
fCpu::fCpu() : SettingsForm(tr("KOVA - CPUメーター設定"), kWidthTw, kHeightTw, tr("O   K")) {
    setFont(JapaneseUiFont(9.75));

    chkMeter = new QCheckBox(tr("CPU使用率表示"), this);
    PlaceTw(chkMeter, 120, 90, 3000, 300);
    chkPerProcessor = new QCheckBox(tr("CPUごとに表示"), this);
    PlaceTw(chkPerProcessor, 3240, 90, 2535, 300);

    Frame1 = new QGroupBox(this);
    PlaceTw(Frame1, 120, 420, 5655, 1275);
    const ColourRow fore = MakeColourRow(Frame1, tr("文字色"), 120, 735, 870, 240);
    lblTitle1 = fore.Caption;
    picForeColor = fore.Box;
    txtHexForeColor = fore.Hex;
    const ColourRow graph = MakeColourRow(Frame1, tr("ｸﾞﾗﾌ色"), 2460, 735, 3210, 240);
    lblTitle2 = graph.Caption;
    picGraphColor = graph.Box;
    txtHexGraphColor = graph.Hex;
    lblTitle3 = new QLabel(tr("表示文字"), Frame1);
    PlaceTw(lblTitle3, 120, 765, 885, 255);
    txtChar = new QLineEdit(Frame1);
    PlaceTw(txtChar, 1005, 720, 2145, 315);
    lblTitle0 = new QLabel(tr("更新間隔"), Frame1);
    PlaceTw(lblTitle0, 3300, 765, 840, 255);
    cmbTimer = new QComboBox(Frame1);
    PlaceTw(cmbTimer, 4185, 720, 1320, 315);

    Frame2 = new QGroupBox(tr("CPU情報"), this);
    PlaceTw(Frame2, 120, 1800, 5655, 2385);
    lstCpuInfo = new QListWidget(Frame2);
    PlaceTw(lstCpuInfo, 120, 270, 5415, 1530);
    // The list is the delegate's parent. The pointer is kept so that SetCpuInfoTabStops can give
    // it stops after the items exist.
    tabs_ = new TabStopDelegate(lstCpuInfo);
    lstCpuInfo->setItemDelegate(tabs_);
    lblTitle4 = new QLabel(
        tr("※　上記のCPU情報は間違っている可能性があります。　   間違っていたらお手数ですが作者までお願いします。"),
        Frame2);
    lblTitle4->setWordWrap(true);
    PlaceTw(lblTitle4, 120, 1830, 5415, 480);

    PlaceButtons(3120, 4560, 4230, 1215, 375);
}

fCpu::~fCpu() = default;

void fCpu::Load() {
    CentreForm();
    FillIntervalList(cmbTimer);

    // A new meter object is made on each Load. The controls show gauge 0 only, and OK applies them
    // to all gauges.
    meter_ = std::make_unique<cCPU>();
    chkMeter->setChecked(meter_->Enabled(0));
    picForeColor->SetColour(meter_->ForeColor(0));
    picGraphColor->SetColour(meter_->GraphColor(0));
    txtChar->setText(meter_->Title(0));
    SelectByValue(cmbTimer, meter_->Interval());
    chkPerProcessor->setChecked(meter_->PerProcessor());
    // Offered where the platform counts each processor's time.
    chkPerProcessor->setEnabled(cCPU::HasProcessorFigures());

    // Queried once, before the Cpu* accessors below are read.
    meter_->GetCpuInfo();
    const QString tab = QStringLiteral("\t");
    lstCpuInfo->addItem(QStringLiteral("Architecture") + tab + meter_->CpuArchitecture());
    lstCpuInfo->addItem(QStringLiteral("Processor") + tab + tab + meter_->CpuName());
    lstCpuInfo->addItem(QStringLiteral("Family") + tab + tab + QString::number(meter_->CpuFamily()));
    lstCpuInfo->addItem(QStringLiteral("Model") + tab + tab + QString::number(meter_->CpuModel()));
    lstCpuInfo->addItem(QStringLiteral("Stepping") + tab + tab + QString::number(meter_->CpuStepping()));
    // Reading the clock measures it: the thread is held for about one second.
    lstCpuInfo->addItem(QStringLiteral("Clock") + tab + tab + QString::number(meter_->CpuClock()) +
                        QStringLiteral(" MHz"));
    SetCpuInfoTabStops();
}

// Worked example at 96 DPI, where ScreenTwipsPerPixel is 15: baseX = 8 and u = 2, so the stops are
// 40 and 60 dialog units, or 80 and 120 pixels. At 10 twips per pixel, baseX = 12 and u = 3,
// giving stops at 180 and 270 pixels.
void fCpu::SetCpuInfoTabStops() {
    // Two stops at 20 and 30 quarter base units, in dialog units (16-bit
    // products), shown at base unit / 4 pixels per dialog unit.
    const int baseX = DialogBaseUnitX();
    const int u = (baseX >> 2) & 0x3FFF;
    const int16_t stops[] = {static_cast<int16_t>(20 * u), static_cast<int16_t>(30 * u)};
    QList<int> pixels;
    for (int16_t dlu : stops) pixels << dlu * baseX / 4;
    tabs_->SetTabStops(pixels);
    // The stops changed without any change to the model, so the viewport is repainted to redraw
    // the lines with them.
    lstCpuInfo->viewport()->update();
}

void fCpu::cmdOK_Click() {
    if (meter_) {
        // Every processor's gauge has the one gauge's settings.
        for (int32_t i = 0; i < meter_->Num(); ++i) {
            meter_->SetEnabled(i, chkMeter->isChecked());
            meter_->SetForeColor(i, picForeColor->Colour());
            meter_->SetGraphColor(i, picGraphColor->Colour());
            meter_->SetTitle(i, txtChar->text());
        }
        // With no interval selected, the meter keeps its current interval.
        meter_->SetInterval(SelectedValueOr(cmbTimer, meter_->Interval()));
        meter_->SetPerProcessor(chkPerProcessor->isChecked());
    }
    // After this reset meter_ is null, so a second OK skips the writes.
    meter_.reset();
    Finish();
}

void fCpu::cmdCancel_Click() {
    meter_.reset();
    Finish();
}
