/*
 * Shows a stored colour as a sunken panel and, when given, as text in a hexadecimal box, and opens
 * a colour dialog on a left click or Space. SetColour and SetBoxColour both set colour_ and the
 * palette's Window role, which the frame's auto-fill paints; only SetColour writes the hexadecimal
 * text. ChooseColour opens the dialog on the box's window and, unless it is cancelled, goes
 * through SetColour, after which the mouse and key handlers emit colourChosen.
 */
#include "common/ColourBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "common/Colours.h"
#include "common/FocusFrame.h"
#include "common/JapaneseFont.h"
#include "common/cCommonDlg.h"
#include "common/mFunction.h"

ColourBox::ColourBox(QWidget* parent, QLineEdit* hexBox) : QFrame(parent), hexBox_(hexBox) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // Applies the initial colour, so that the background and the hexadecimal text agree with
    // colour_ from the start.
    SetColour(colour_);
}

void ColourBox::SetColour(int32_t colour) {
    SetBoxColour(colour);
    if (hexBox_) hexBox_->setText(ToHexColorText(colour));
}

void ColourBox::SetBoxColour(int32_t colour) {
    colour_ = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(colour));
    setPalette(p);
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
    // The release must be the left button and inside the box: a press dragged off the box and
    // released outside opens nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    if (ChooseColour()) emit colourChosen(colour_);
}

void ColourBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier) {
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
    // The event is accepted even on auto-repeat, but only a fresh press opens the dialog, so
    // holding Space opens it once.
    if (!event->isAutoRepeat() && ChooseColour()) emit colourChosen(colour_);
}

void ColourBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    // The focus frame is drawn one pixel inside the panel's contents, within the sunken edge.
    DrawFocusFrame(painter, contentsRect().adjusted(1, 1, -1, -1));
}

QLineEdit* MakeHexBox(QWidget* parent) {
    auto* box = new QLineEdit(QStringLiteral("FFFFFF"), parent);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFont(JapaneseCodeFont(9.75));
    return box;
}
