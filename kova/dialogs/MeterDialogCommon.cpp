#include "kova/dialogs/MeterDialogCommon.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "common/Colours.h"
#include "common/DevicePixels.h"
#include "common/JapaneseFont.h"
#include "common/cCommonDlg.h"
#include "common/mFunction.h"
#include "kova/core/BarControl.h"
#include "platform/Platform.h"

namespace MeterDialogs {

int TwipsPerPixel() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
    return dpi > 0 && dpi <= 1440 ? 1440 / dpi : 15;
}

int Px(int twips) { return twips / TwipsPerPixel(); }

void PlaceTw(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

QFont DialogFont(qreal pointSize) {
    const QString face = QStringLiteral("ＭＳ Ｐゴシック");
    if (QFont::substitutes(face).isEmpty()) InstallJapaneseFontSubstitution();
    QFont font(face);
    font.setPointSizeF(pointSize);
    return font;
}

void FillIntervalList(QComboBox* list) {
    static const struct {
        const char* text;
        int32_t value;
    } items[] = {
        {"100 ﾐﾘ秒", 100}, {"500 ﾐﾘ秒", 500}, {"1　秒", 1000}, {"2　秒", 2000},
        {"3　秒", 3000},   {"4　秒", 4000},   {"5　秒", 5000},
    };
    for (const auto& item : items) list->addItem(QString::fromUtf8(item.text), item.value);
}

void FillAlertList(QComboBox* list) {
    static const struct {
        const char* text;
        int32_t value;
    } items[] = {
        {"出さない", 0}, {"5%以下", 5},   {"10%以下", 10}, {"15%以下", 15},
        {"20%以下", 20}, {"25%以下", 25}, {"30%以下", 30},
    };
    for (const auto& item : items) list->addItem(QString::fromUtf8(item.text), item.value);
}

void FillUnitList(QComboBox* list) {
    list->addItems({QStringLiteral("Byte"), QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")});
}

void SelectByValue(QComboBox* list, int32_t value) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemData(i).toInt() == value) {
            list->setCurrentIndex(i);
            return;
        }
    }
    list->setCurrentIndex(-1);
}

std::optional<int32_t> SelectedValue(const QComboBox* list) {
    if (list->currentIndex() < 0) return std::nullopt;
    return list->currentData().toInt();
}

int32_t SelectedValueOr(const QComboBox* list, int32_t stored) { return SelectedValue(list).value_or(stored); }

QString FormatFigure(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    // Two decimals, halves away from zero, as the format routine of the forms rounds.
    const double cents = std::round(value * 100.0);
    const bool negative = cents < 0;
    QString digits = QString::number(std::fabs(cents), 'f', 0);
    while (digits.size() < 3) digits.prepend(QLatin1Char('0'));
    const QString decimals = digits.right(2);
    QString whole = digits.left(digits.size() - 2);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') + decimals;
}

QPushButton* MakeToggleButton(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setCheckable(true);
    button->setAutoDefault(false);
    return button;
}

}  // namespace MeterDialogs

using namespace MeterDialogs;

ColourBox::ColourBox(QLineEdit* hexBox, QWidget* parent) : QFrame(parent), hexBox_(hexBox) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAutoFillBackground(true);
    SetColour(0xFFFFFF);
    if (hexBox_) hexBox_->setText(QStringLiteral("FFFFFF"));
}

void ColourBox::SetColour(int32_t colour) {
    colour_ = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(colour));
    setPalette(p);
    if (hexBox_) hexBox_->setText(ToHexColorText(colour));
}

bool ColourBox::ChooseColour() {
    cCommonDlg dialog;
    dialog.SetForm(window());
    dialog.SetColor(colour_);
    dialog.ShowColor();
    if (dialog.CancelButton()) return false;
    SetColour(dialog.Color());
    return true;
}

void ColourBox::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    if (ChooseColour()) emit colourChosen(colour_);
}

QLineEdit* MakeHexBox(QWidget* parent) {
    // No length limit: the box is read-only, and a limit would cut the text
    // of a system colour (eight digits) rather than only the user's typing.
    auto* box = new QLineEdit(QStringLiteral("FFFFFF"), parent);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

SettingsForm::SettingsForm(const QString& caption, int widthTw, int heightTw, const QString& okCaption)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      widthTw_(widthTw),
      heightTw_(heightTw) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(caption);
    setFixedSize(Px(widthTw), Px(heightTw));

    cmdOK = new QPushButton(okCaption, this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void SettingsForm::SetFormWidthTw(int widthTw) {
    widthTw_ = widthTw;
    setFixedSize(Px(widthTw_), Px(heightTw_));
}

void SettingsForm::CentreForm() {
    const int tpp = TwipsPerPixel();
    PixelRect screen;
    if (Platform* platform = CurrentPlatformOrNull()) {
        // The platform counts device pixels; the dialog is placed in logical ones.
        const QRect logical = LogicalInside(platform->GetScreenRect(), ScaleOf(QGuiApplication::primaryScreen()));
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

void SettingsForm::ReturnToBar() {
    if (returned_) return;
    returned_ = true;
    LoadBar();
    close();
}

void SettingsForm::reject() { cmdCancel_Click(); }

void SettingsForm::closeEvent(QCloseEvent* event) {
    // A close that did not come from OK or Cancel (the window manager's close
    // key) is a Cancel: the bar must come back.
    if (!returned_) cmdCancel_Click();
    event->accept();
}
