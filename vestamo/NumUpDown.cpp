/*
 * A numeric text box with an arrow pair: NumUpDown owns a QLineEdit holding the number and, once
 * created, an UpDownArrows widget laid over one side of it. The arrows keep their own range,
 * position and step and write the position into the line edit as text; the line edit's textChanged
 * handler parses it, clamps it to the control's min and max into value_, rewrites the normal form
 * and emits Change. Changing alignment, orientation, wrap or font destroys and rebuilds the
 * arrows, as does every show, so they start from the current bounds, value and increment. Up and
 * Down keys in the text box step the arrows.
 */
#include "vestamo/NumUpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QToolButton>
#include <cmath>
#include <limits>

#include "common/Colours.h"

namespace {
// Bounds that out-of-range parsed numbers saturate to.
constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Int32Min = std::numeric_limits<int32_t>::min();
}  // namespace

// --- the arrows ------------------------------------------------------------------

UpDownArrows::UpDownArrows(QWidget* parent, QLineEdit* buddy, bool horizontal, bool wrap)
    : QWidget(parent), buddy_(buddy), horizontal_(horizontal), wrap_(wrap) {
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
    down_->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
    // Held buttons repeat, and never take focus, so the caret stays in the text box.
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(up_, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(down_, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

void UpDownArrows::SetRange(int32_t lower, int32_t upper) {
    lower_ = lower;
    upper_ = upper;
}

void UpDownArrows::SetPos(int32_t pos) {
    // The bounds may come in either order; with range (10, 0) a position of 15 becomes 10.
    const int32_t lo = std::min(lower_, upper_);
    const int32_t hi = std::max(lower_, upper_);
    pos_ = std::clamp(pos, lo, hi);
    WriteBuddy();
}

void UpDownArrows::StepBy(int direction) {
    if (!isEnabled()) return;
    // The buddy's text is the position the user sees; take it first, as the
    // system's control does before every step.
    bool ok = false;
    const int32_t shown = buddy_->text().trimmed().toInt(&ok);
    // Text that is not a plain integer leaves the previous position in place.
    if (ok) pos_ = shown;
    const int32_t lo = std::min(lower_, upper_);
    const int32_t hi = std::max(lower_, upper_);
    // Summed in 64 bits so a position near Int32Max plus the step cannot overflow. With range
    // 0..10, position 9 and step 5, next is 14: wrapping jumps to 0, otherwise it stops at 10.
    const int64_t next = int64_t(pos_) + int64_t(direction) * int64_t(step_);
    if (next > hi)
        pos_ = wrap_ ? lo : hi;
    else if (next < lo)
        pos_ = wrap_ ? hi : lo;
    else
        pos_ = static_cast<int32_t>(next);
    WriteBuddy();
}

void UpDownArrows::EnableWindow(bool enable) {
    windowEnabled_ = enable;
    // StepBy checks isEnabled, so a disabled pair ignores clicks and keys.
    setEnabled(enable);
}

void UpDownArrows::WriteBuddy() { buddy_->setText(QString::number(pos_)); }

void UpDownArrows::resizeEvent(QResizeEvent*) {
    const int w = width();
    const int h = height();
    if (horizontal_) {
        // With an odd size the second button gets the extra pixel: height 21 gives the up button
        // 10 and the down button 11.
        down_->setGeometry(0, 0, w / 2, h);
        up_->setGeometry(w / 2, 0, w - w / 2, h);
    } else {
        up_->setGeometry(0, 0, w, h / 2);
        down_->setGeometry(0, h / 2, w, h - h / 2);
    }
}

// --- the control ------------------------------------------------------------------

NumUpDown::NumUpDown(QWidget* parent) : QWidget(parent) {
    txtUpDown_ = new QLineEdit(QStringLiteral("0"), this);
    // The filter catches Up and Down keys for the arrows.
    txtUpDown_->installEventFilter(this);
    connect(txtUpDown_, &QLineEdit::textChanged, this, &NumUpDown::TextChanged);
    ApplyColours();
}

NumUpDown::~NumUpDown() { DestroyUpDown(); }

// Parses with the current locale, rounds to the nearest integer and saturates: "2.5" gives 2,
// "3.5" gives 4, "5e9" gives Int32Max.
std::optional<int32_t> NumUpDown::ParseNumber(const QString& text) {
    bool ok = false;
    const double d = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok) {
        // A well-formed number too large for a double ("1e400") still counts.
        if (!std::isinf(d)) return std::nullopt;
        return d > 0 ? Int32Max : Int32Min;
    }
    if (!std::isfinite(d)) return std::nullopt;  // "inf", "nan" are words, not numbers
    const double r = std::nearbyint(d);          // the default rounding mode: halves to even
    if (r >= double(Int32Max)) return Int32Max;
    if (r <= double(Int32Min)) return Int32Min;
    return static_cast<int32_t>(r);
}

void NumUpDown::TextChanged() {
    // Unparsable text leaves value_ as it was, so the line below writes the previous number back.
    if (const std::optional<int32_t> n = ParseNumber(txtUpDown_->text())) {
        // With min 0 and max 100, "250" stores 100 and the text becomes "100".
        if (*n < min_)
            value_ = min_;
        else if (*n > max_)
            value_ = max_;
        else
            value_ = *n;
    }
    // Writing the normal form runs this handling once more, nested, when the text differs.
    txtUpDown_->setText(QString::number(value_));
    // The whole text is selected after every change, and Change is emitted by the nested run as
    // well.
    txtUpDown_->setSelection(0, int(txtUpDown_->text().size()));
    emit Change();
}

void NumUpDown::SetValue(int32_t value) {
    // The arrows clamp the position to their range and write it into the text
    // box, whose handling stores the clamped number; the property itself keeps
    // what was given. The whole 32-bit value is passed on: cutting it to 16
    // bits would turn 70000 into 4464.
    if (upDown_) upDown_->SetPos(value);
    value_ = value;
    emit PropertyChanged(QStringLiteral("Value"));
}

void NumUpDown::SetMax(int32_t value) {
    max_ = value;
    if (upDown_) upDown_->SetRange(min_, max_);
    // Only the stored value is lowered; the text box is not rewritten here.
    if (value_ > max_) value_ = max_;
    emit PropertyChanged(QStringLiteral("Max"));
}

void NumUpDown::SetMin(int32_t value) {
    min_ = value;
    if (upDown_) upDown_->SetRange(min_, max_);
    // Only the stored value is raised; the text box is not rewritten here.
    if (value_ < min_) value_ = min_;
    emit PropertyChanged(QStringLiteral("Min"));
}

int32_t NumUpDown::Increment() {
    // While arrows exist their step is the source, and it is cached in increment_.
    increment_ = upDown_ ? upDown_->Step() : 1;
    return increment_;
}

void NumUpDown::SetIncrement(int32_t value) {
    if (upDown_) upDown_->SetStep(value);
    increment_ = value;
    emit PropertyChanged(QStringLiteral("Increment"));
}

void NumUpDown::SetAlignment(int32_t value) {
    alignment_ = value;
    // Arrow pair rebuilt with the new alignment.
    RecreateUpDown();
    emit PropertyChanged(QStringLiteral("Alignment"));
}

void NumUpDown::SetOrientation(int32_t value) {
    orientation_ = value;
    RecreateUpDown();
    emit PropertyChanged(QStringLiteral("Orientation"));
}

void NumUpDown::SetWrap(bool value) {
    wrap_ = value;
    RecreateUpDown();
    emit PropertyChanged(QStringLiteral("Wrap"));
}

void NumUpDown::SetEnabled(bool value) {
    setEnabled(value);
    // The line edit and the arrows are switched as well as the control itself.
    txtUpDown_->setEnabled(value);
    if (upDown_) upDown_->EnableWindow(value);
    emit PropertyChanged(QStringLiteral("Enabled"));
}

bool NumUpDown::Locked() const { return txtUpDown_->isReadOnly(); }

void NumUpDown::SetLocked(bool value) {
    txtUpDown_->setReadOnly(value);
    emit PropertyChanged(QStringLiteral("Locked"));
}

void NumUpDown::SetBackColor(int32_t colour) {
    backColor_ = colour;
    ApplyColours();
    emit PropertyChanged(QStringLiteral("BackColor"));
}

void NumUpDown::SetForeColor(int32_t colour) {
    foreColor_ = colour;
    ApplyColours();
    emit PropertyChanged(QStringLiteral("ForeColor"));
}

void NumUpDown::ApplyColours() {
    QPalette p = txtUpDown_->palette();
    // Colours apply to the line edit only: Base for the background, Text for the digits.
    p.setColor(QPalette::Base, ToQColor(backColor_));
    p.setColor(QPalette::Text, ToQColor(foreColor_));
    txtUpDown_->setPalette(p);
}

QFont NumUpDown::Font() const { return txtUpDown_->font(); }

void NumUpDown::SetFont(const QFont& font) {
    txtUpDown_->setFont(font);
    setFont(font);
    RecreateUpDown();
    emit PropertyChanged(QStringLiteral("Font"));
}

void NumUpDown::SetBorderStyle(int16_t value) {
    borderStyle_ = value;
    txtUpDown_->setFrame(value != 0);
    // The arrows' inset depends on whether the frame is drawn, so they are laid out again.
    LayoutUpDown();
    emit PropertyChanged(QStringLiteral("BorderStyle"));
}

void NumUpDown::CreateUpDown() {
    // Alignment 0 right-aligns the digits with the arrows on the left; 1 left-aligns them with the
    // arrows on the right; other values leave the text alignment unchanged.
    if (alignment_ == 0)
        txtUpDown_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else if (alignment_ == 1)
        txtUpDown_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    upDown_ = new UpDownArrows(this, txtUpDown_, orientation_ == 1, wrap_);
    upDown_->SetRange(min_, max_);
    // Writes the position into the text box, which runs the text handling.
    upDown_->SetPos(value_);
    // Pushes the stored increment to the new arrows; this also emits PropertyChanged("Increment")
    // on every rebuild.
    SetIncrement(increment_);
    // The arrows lie over the text box where they overlap.
    upDown_->raise();
    upDown_->show();
}

void NumUpDown::DestroyUpDown() {
    if (!upDown_) return;
    delete upDown_;
    upDown_ = nullptr;
}

void NumUpDown::LayoutUpDown() {
    if (!upDown_) return;
    // The arrows are a scroll bar wide and inset by the frame width when a frame is drawn.
    const int cx = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int border = txtUpDown_->hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    const int w = width();
    const int h = height();
    txtUpDown_->setGeometry(0, 0, w, h);
    // For width 100, height 24, extent 16 and frame 2 with alignment 1, the arrows sit at (82, 2)
    // and are 16x20; otherwise they start at x 2.
    const int x = alignment_ == 1 ? w - cx - border : border;
    upDown_->setGeometry(x, border, cx, h - 2 * border);
}

void NumUpDown::RecreateUpDown() {
    DestroyUpDown();
    CreateUpDown();
    LayoutUpDown();
}

void NumUpDown::LoadFromDefinition() { RecreateUpDown(); }

void NumUpDown::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A fresh arrow pair every time the control is shown, with the current
    // bounds, value and step.
    RecreateUpDown();
}

void NumUpDown::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (upDown_)
        LayoutUpDown();
    else
        txtUpDown_->setGeometry(0, 0, width(), height());
}

bool NumUpDown::eventFilter(QObject* watched, QEvent* event) {
    // Arrow keys are handled only while an arrow pair exists; other keys reach the line edit.
    if (watched == txtUpDown_ && event->type() == QEvent::KeyPress && upDown_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            upDown_->StepBy(key == Qt::Key_Up ? 1 : -1);
            // The key is consumed so the line edit does not see it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
