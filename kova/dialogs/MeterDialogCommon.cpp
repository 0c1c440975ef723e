/*
 * Builds what every meter settings dialog shares, and the SettingsForm base those dialogs derive
 * from. Each list helper stores a choice's number as item data, so SelectByValue, SelectedValue
 * and SelectedValueOr move between a stored number and the combo box without depending on item
 * positions or texts. SettingsForm sizes itself in twips, which it converts to pixels. OK, Esc and
 * a window-manager close all reach the subclass's cmdOK_Click or cmdCancel_Click, and both of
 * those end in Finish. Its returned_ flag makes settingsDone fire once, before the window closes
 * and, with WA_DeleteOnClose, deletes itself.
 */
#include "kova/dialogs/MeterDialogCommon.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "common/FocusFrame.h"
#include "common/UserInterface.h"
#include "kova/meters/MeterBase.h"
#include "platform/DevicePixels.h"
#include "platform/Platform.h"

namespace MeterDialogs {

void FillIntervalList(QComboBox* list) {
    static const struct {
        const char* text;
        int32_t value;
    } items[] = {
        {QT_TRANSLATE_NOOP("MeterDialogs", "100 ﾐﾘ秒"), 100}, {QT_TRANSLATE_NOOP("MeterDialogs", "500 ﾐﾘ秒"), 500},
        {QT_TRANSLATE_NOOP("MeterDialogs", "1　秒"), 1000},   {QT_TRANSLATE_NOOP("MeterDialogs", "2　秒"), 2000},
        {QT_TRANSLATE_NOOP("MeterDialogs", "3　秒"), 3000},   {QT_TRANSLATE_NOOP("MeterDialogs", "4　秒"), 4000},
        {QT_TRANSLATE_NOOP("MeterDialogs", "5　秒"), 5000},
    };
    // QT_TRANSLATE_NOOP only marks the texts for extraction; they are translated here in the same
    // "MeterDialogs" context. The number travels as item data, so a translated text never changes
    // the value that is stored.
    for (const auto& item : items) list->addItem(QCoreApplication::translate("MeterDialogs", item.text), item.value);
}

void FillAlertList(QComboBox* list) {
    static const struct {
        const char* text;
        int32_t value;
    } items[] = {
        {QT_TRANSLATE_NOOP("MeterDialogs", "出さない"), 0}, {QT_TRANSLATE_NOOP("MeterDialogs", "5%以下"), 5},
        {QT_TRANSLATE_NOOP("MeterDialogs", "10%以下"), 10}, {QT_TRANSLATE_NOOP("MeterDialogs", "15%以下"), 15},
        {QT_TRANSLATE_NOOP("MeterDialogs", "20%以下"), 20}, {QT_TRANSLATE_NOOP("MeterDialogs", "25%以下"), 25},
        {QT_TRANSLATE_NOOP("MeterDialogs", "30%以下"), 30},
    };
    for (const auto& item : items) list->addItem(QCoreApplication::translate("MeterDialogs", item.text), item.value);
}

void FillTemperatureAlertList(QComboBox* list) {
    // Where processors slow down to keep cool (80 to 100 °C) and drives fear
    // for their data (70 to 85 °C), in steps a user tells apart.
    static const struct {
        const char* text;
        int32_t value;
    } items[] = {
        {QT_TRANSLATE_NOOP("MeterDialogs", "出さない"), 0},  {QT_TRANSLATE_NOOP("MeterDialogs", "50°C以上"), 50},
        {QT_TRANSLATE_NOOP("MeterDialogs", "60°C以上"), 60}, {QT_TRANSLATE_NOOP("MeterDialogs", "70°C以上"), 70},
        {QT_TRANSLATE_NOOP("MeterDialogs", "75°C以上"), 75}, {QT_TRANSLATE_NOOP("MeterDialogs", "80°C以上"), 80},
        {QT_TRANSLATE_NOOP("MeterDialogs", "85°C以上"), 85}, {QT_TRANSLATE_NOOP("MeterDialogs", "90°C以上"), 90},
        {QT_TRANSLATE_NOOP("MeterDialogs", "95°C以上"), 95}, {QT_TRANSLATE_NOOP("MeterDialogs", "100°C以上"), 100},
    };
    for (const auto& item : items) list->addItem(QCoreApplication::translate("MeterDialogs", item.text), item.value);
}

// No item data is set here: the caller uses the index itself, so the order Byte, KB, MB, GB
// carries meaning and must not change.
void FillUnitList(QComboBox* list) {
    list->addItems({QStringLiteral("Byte"), QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")});
}

// The match is on item data, not text, so translated captions do not affect which item is found.
void SelectByValue(QComboBox* list, int32_t value) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemData(i).toInt() == value) {
            list->setCurrentIndex(i);
            return;
        }
    }
    // A value that no item carries, for example a hand-edited interval of 750, leaves the list
    // blank rather than picking a neighbour; SelectedValueOr then keeps 750 when OK is pressed.
    list->setCurrentIndex(-1);
}

std::optional<int32_t> SelectedValue(const QComboBox* list) {
    // An index of -1 is the blank state that SelectByValue, or a caller, sets on purpose.
    if (list->currentIndex() < 0) return std::nullopt;
    return list->currentData().toInt();
}

int32_t SelectedValueOr(const QComboBox* list, int32_t stored) { return SelectedValue(list).value_or(stored); }

// For example, 190 px of room and rows of 18 px give 10 whole lines, so the list becomes 2 * frame
// + 180 px tall; the row height is asked for only when a row exists.
void ShowWholeLines(QListWidget* list, int heightTw) {
    const int frame = list->frameWidth();
    const int room = TwipsToPixels(heightTw) - 2 * frame;
    const int line = list->count() > 0 ? list->sizeHintForRow(0) : 0;
    const int lines = line > 0 ? room / line : 0;
    // When the list is empty, or not even one line fits, the list keeps the full height that was
    // asked for.
    list->resize(list->width(), lines > 0 ? 2 * frame + lines * line : TwipsToPixels(heightTw));
}

QString FormatFigure(double value) { return MeterMath::FormatFigure(value); }

namespace {
// The style draws no focus on a button filled by the style sheet: the frame
// goes over it, inside the border, pressed or not.
class ToggleButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // The normal button is painted first; the focus frame then goes 3 px inside the edges, within
    // the style sheet's 1 px border.
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!hasFocus()) return;
        QPainter painter(this);
        DrawFocusFrame(painter, rect().adjusted(3, 3, -3, -3));
    }
};
}  // namespace

QPushButton* MakeToggleButton(const QString& caption, QWidget* parent) {
    auto* button = new ToggleButton(caption, parent);
    button->setCheckable(true);
    // With autoDefault off, a toggle never becomes the default button on focus, so Enter keeps
    // going to OK.
    button->setAutoDefault(false);
    // The style's own pressed look is a shade darker only; pressed buttons are
    // filled with the selection colour, greyed ones with a darker grey.
    button->setStyleSheet(
        QStringLiteral("QPushButton:checked { background-color: palette(highlight); color: palette(highlighted-text);"
                       " border: 1px solid palette(shadow); border-radius: 2px; }"
                       " QPushButton:checked:disabled { background-color: palette(mid); color: palette(light); }"));
    return button;
}

ColourRow MakeColourRow(QWidget* parent, const QString& caption, int captionLeft, int captionWidth, int boxLeft,
                        int top) {
    // For example, captionLeft 120, boxLeft 870 and top 180 put the caption at 120,225, the colour
    // box across 870 to 1245 and the hex box at 1290, a 45-twip gap. The hex box is made first
    // because the ColourBox is handed it as its partner.
    ColourRow row;
    row.Caption = new QLabel(caption, parent);
    PlaceTw(row.Caption, captionLeft, top + 45, captionWidth, 255);
    row.Hex = MakeHexBox(parent);
    PlaceTw(row.Hex, boxLeft + 420, top, 915, 315);
    row.Box = new ColourBox(parent, row.Hex);
    PlaceTw(row.Box, boxLeft, top, 375, 315);
    return row;
}

QLabel* MakeValueBox(QWidget* parent) {
    auto* box = new QLabel(parent);
    box->setFrameStyle(QFrame::Box | QFrame::Plain);
    box->setLineWidth(1);
    box->setBackgroundRole(QPalette::Base);
    box->setForegroundRole(QPalette::Text);
    box->setAutoFillBackground(true);
    return box;
}

// The braces follow GaugeSetting's member order (Enabled, Alert, GraphColor, ForeColor, Title,
// AlertColor), not the order of the setters below.
GaugeSetting GaugeSettingOf(const MeterBase& meter, int32_t i) {
    return GaugeSetting{meter.Enabled(i),   meter.Alert(i), meter.GraphColor(i),
                        meter.ForeColor(i), meter.Title(i), meter.AlertColor(i)};
}

void AssignGaugeSetting(MeterBase& meter, int32_t i, const GaugeSetting& setting) {
    meter.SetEnabled(i, setting.Enabled);
    meter.SetForeColor(i, setting.ForeColor);
    meter.SetGraphColor(i, setting.GraphColor);
    meter.SetTitle(i, setting.Title);
    meter.SetAlert(i, setting.Alert);
    meter.SetAlertColor(i, setting.AlertColor);
}

}  // namespace MeterDialogs

using namespace MeterDialogs;

// CustomizeWindowHint with only WindowTitleHint asks for a title bar without close, minimise or
// maximise buttons.
SettingsForm::SettingsForm(const QString& caption, int widthTw, int heightTw, const QString& okCaption)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      widthTw_(widthTw),
      heightTw_(heightTw) {
    // The form is freed once it closes, so nothing may keep a pointer to it after settingsDone.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowIcon(AppIcon());
    setWindowTitle(caption);
    setFixedSize(TwipsToPixels(widthTw), TwipsToPixels(heightTw));

    cmdOK = new QPushButton(okCaption, this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(tr("ｷｬﾝｾﾙ"), this);
    // The lambdas call the pure virtual handlers, so each subclass's own OK and Cancel run.
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// Only the size changes; the height in twips and the position stay.
void SettingsForm::SetFormWidthTw(int widthTw) {
    widthTw_ = widthTw;
    setFixedSize(TwipsToPixels(widthTw_), TwipsToPixels(heightTw_));
}

// Works in twips the way the header's formula does. For example, a 1920 px screen at 15 twips per
// pixel is 28800 twips; a form 7320 twips wide gets 14400 - 3660 = 10740 twips, which is 716 px
// from the left.
void SettingsForm::CentreForm() {
    const int tpp = ScreenTwipsPerPixel();
    PixelRect screen;
    if (Platform* platform = CurrentPlatformOrNull()) {
        // The platform counts device pixels; the dialog is placed in logical ones.
        const QRect logical = LogicalInside(platform->GetScreenRect(), ScaleOf(QGuiApplication::primaryScreen()));
        // QRect's right() and bottom() are the last pixels inside it, so adding 1 makes Right -
        // Left the width.
        screen = PixelRect{logical.left(), logical.top(), logical.right() + 1, logical.bottom() + 1};
    } else if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        screen = PixelRect{g.left(), g.top(), g.right() + 1, g.bottom() + 1};
    }
    const int screenWidthTw = (screen.Right - screen.Left) * tpp;
    const int screenHeightTw = (screen.Bottom - screen.Top) * tpp;
    const int leftTw = screenWidthTw / 2 - widthTw_ / 2;
    const int topTw = screenHeightTw / 2 - heightTw_ / 2;
    move(screen.Left + leftTw / tpp, screen.Top + topTw / tpp);
}

void SettingsForm::PlaceButtons(int okLeft, int cancelLeft, int top, int width, int height) {
    PlaceTw(cmdOK, okLeft, top, width, height);
    PlaceTw(cmdCancel, cancelLeft, top, width, height);
}

// returned_ is set before the signal and close(), so the closeEvent that close() triggers does not
// run Cancel a second time.
void SettingsForm::Finish() {
    if (returned_) return;
    returned_ = true;
    emit settingsDone();
    close();
}

// Without this override, QDialog would only hide on Esc; routing it to Cancel lets the subclass
// stop its work and release its meter.
void SettingsForm::reject() { cmdCancel_Click(); }

void SettingsForm::showEvent(QShowEvent* event) {
    // A title bar only. Qt hints the window functions alone, and window
    // managers that go by the decorations would add a menu and buttons.
    if (!event->spontaneous())
        if (Platform* platform = CurrentPlatformOrNull()) platform->SetWindowDecorations(winId(), false, false, false);
    QDialog::showEvent(event);
}

void SettingsForm::closeEvent(QCloseEvent* event) {
    // A close that did not come from OK or Cancel (the window manager's close
    // key) is a Cancel: whoever waits for the dialog must hear of it.
    if (!returned_) cmdCancel_Click();
    // Accepting lets the close go ahead, and WA_DeleteOnClose then frees the form.
    event->accept();
}
