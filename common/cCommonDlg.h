#pragma once
// The colour chooser every colour box uses: one object per click, owned by the
// dialog that holds the box. The file-dialog properties (Filter, DialogTitle,
// CancelError) are carried but not used by the colour path.

#include <QString>
#include <cstdint>

class QWidget;

class cCommonDlg {
public:
    QWidget* Form() const { return form_; }
    void SetForm(QWidget* form) { form_ = form; }
    // 0x00BBGGRR; after ShowColor the chosen colour.
    int32_t Color() const { return color_; }
    void SetColor(int32_t color) { color_ = color; }
    int32_t flags() const { return flags_; }
    void SetFlags(int32_t flags) { flags_ = flags; }
    QString DialogTitle() const { return dialogTitle_; }
    void SetDialogTitle(const QString& title) { dialogTitle_ = title; }
    // The text last assigned; FilterBuffer() is its form with every '|' a NUL and a closing NUL.
    QString Filter() const { return filter_; }
    void SetFilter(const QString& filter);
    QString FilterBuffer() const { return filterBuffer_; }
    bool CancelError() const { return cancelError_; }
    void SetCancelError(bool value) { cancelError_ = value; }
    int16_t Action() const { return action_; }
    // Assigning 3 opens the colour dialog at once.
    void SetAction(int16_t action);

    // Shows the colour dialog owned by Form(), starting at Color(), with sixteen white custom colours.
    void ShowColor();
    // True after a ShowColor in which no colour was chosen.
    bool CancelButton() const { return cancelButton_; }
    // Extended error of the last ShowColor that ended without a colour (0 for a plain cancel).
    int32_t ErrNumber() const { return errNumber_; }
    QString ErrDescription() const { return CommonDialogErrorText(errNumber_); }

    static QString CommonDialogErrorText(int32_t errNumber);

private:
    QWidget* form_ = nullptr;
    int32_t color_ = 0;
    int32_t flags_ = 0;
    bool cancelButton_ = false;
    int32_t errNumber_ = 0;
    int16_t action_ = 0;
    bool cancelError_ = false;
    QString filter_;
    QString filterBuffer_ = QStringLiteral("All Files (*.*)") + QChar(0) + QStringLiteral("*.*") + QChar(0);
    QString dialogTitle_ = QStringLiteral("Open File");
};
