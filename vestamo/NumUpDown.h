#pragma once
// A text box that edits one whole number between Min and Max, with a pair of
// arrow buttons (the "up-down window") drawn over its edge. Whatever reaches
// the text box (typing, pasting, the arrows, the arrow keys) is parsed at
// once, clamped, written back as plain decimal text and reported by Change().

#include <QFont>
#include <QWidget>
#include <cstdint>
#include <optional>

class QLineEdit;
class QToolButton;

// The arrow buttons. They hold their own range, position and step and write
// the position into the buddy text box as decimal text, as the system's
// up-down control does with its buddy.
class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    UpDownArrows(QWidget* parent, QLineEdit* buddy, bool horizontal, bool wrap);
    void SetRange(int32_t lower, int32_t upper);
    // Clamps to the range and writes the position into the buddy.
    void SetPos(int32_t pos);
    int32_t Pos() const { return pos_; }
    int32_t Step() const { return step_; }
    void SetStep(int32_t step) { step_ = step; }
    // One arrow click: +1 steps up, -1 down.
    void StepBy(int direction);
    // The window's own enabled flag (a new window starts enabled).
    bool WindowEnabled() const { return windowEnabled_; }
    void EnableWindow(bool enable);
    bool Horizontal() const { return horizontal_; }
    bool Wraps() const { return wrap_; }
    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void WriteBuddy();
    QLineEdit* buddy_;
    QToolButton* up_;
    QToolButton* down_;
    bool horizontal_;
    bool wrap_;
    bool windowEnabled_ = true;
    int32_t lower_ = 0;
    int32_t upper_ = 100;
    int32_t pos_ = 0;
    int32_t step_ = 1;
};

class NumUpDown : public QWidget {
    Q_OBJECT
public:
    explicit NumUpDown(QWidget* parent = nullptr);
    ~NumUpDown() override;

    int32_t Value() const { return value_; }
    void SetValue(int32_t value);
    int32_t Max() const { return max_; }
    void SetMax(int32_t value);
    int32_t Min() const { return min_; }
    void SetMin(int32_t value);
    // Reading refreshes the stored step from the arrows; with no arrows it becomes 1.
    int32_t Increment();
    void SetIncrement(int32_t value);
    int32_t Alignment() const { return alignment_; }
    void SetAlignment(int32_t value);
    int32_t Orientation() const { return orientation_; }
    void SetOrientation(int32_t value);
    bool Wrap() const { return wrap_; }
    void SetWrap(bool value);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool value);
    bool Locked() const;
    void SetLocked(bool value);
    int32_t BackColor() const { return backColor_; }
    void SetBackColor(int32_t colour);
    int32_t ForeColor() const { return foreColor_; }
    void SetForeColor(int32_t colour);
    QFont Font() const;
    void SetFont(const QFont& font);
    int16_t BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int16_t value);

    // What loading the control from its form definition ends with: a fresh
    // arrow pair, before the control is first shown.
    void LoadFromDefinition();

    QLineEdit* TextBox() const { return txtUpDown_; }
    // The arrows; null while none exist (before the first show).
    UpDownArrows* UpDownWindow() const { return upDown_; }

    // Text in the locale's number syntax as a whole number (halves to even);
    // numbers beyond 32 bits give the nearer 32-bit limit. Empty when not numeric.
    static std::optional<int32_t> ParseNumber(const QString& text);

signals:
    void Change();
    void PropertyChanged(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TextChanged();
    void CreateUpDown();
    void DestroyUpDown();
    void LayoutUpDown();
    void RecreateUpDown();
    void ApplyColours();

    QLineEdit* txtUpDown_;
    UpDownArrows* upDown_ = nullptr;
    int32_t value_ = 0;
    int32_t max_ = 100;
    int32_t min_ = 0;
    int32_t increment_ = 1;
    int32_t alignment_ = 1;
    int32_t orientation_ = 0;
    bool wrap_ = false;
    int32_t backColor_ = static_cast<int32_t>(0x80000005);
    int32_t foreColor_ = static_cast<int32_t>(0x80000008);
    int16_t borderStyle_ = 1;
};
