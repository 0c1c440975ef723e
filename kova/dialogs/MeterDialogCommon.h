#pragma once
// What the settings dialogs share: the window without a close box, twip
// geometry, centring, the Japanese dialog font, the interval, alert and unit
// lists, the colour boxes and the "#,##0.00" figures.

#include <QDialog>
#include <QFrame>
#include <QString>
#include <cstdint>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace MeterDialogs {

// Whole twips per pixel of the primary screen (15 at 96 DPI).
int TwipsPerPixel();
// A length in twips as pixels.
int Px(int twips);
// Places w inside its parent at a rectangle given in twips.
void PlaceTw(QWidget* w, int left, int top, int width, int height);

// The dialogs' face, "ＭＳ Ｐゴシック", drawn with IPAPGothic where the
// Windows font is absent.
QFont DialogFont(qreal pointSize);

// Interval list: seven items, value in milliseconds as item data.
void FillIntervalList(QComboBox* list);
// Alert list: seven items, value in percent as item data.
void FillAlertList(QComboBox* list);
// Unit list: "Byte", "KB", "MB", "GB"; the index is the meter's StatusByte.
void FillUnitList(QComboBox* list);
// Selects the first item whose data equals value; no selection when none does.
void SelectByValue(QComboBox* list, int32_t value);
// The data of the selected item; empty when nothing is selected.
std::optional<int32_t> SelectedValue(const QComboBox* list);
// The selected item's value, or stored when the list has no selection (a
// stored value that no item carries is kept as it was).
int32_t SelectedValueOr(const QComboBox* list, int32_t stored);

// value as "#,##0.00": thousands separated by commas, two decimals.
QString FormatFigure(double value);

// A push button that acts as an option button or check box of the dialog
// (tabs, page buttons, command toggles): checkable, never the default button.
QPushButton* MakeToggleButton(const QString& caption, QWidget* parent);

}  // namespace MeterDialogs

// A colour box: its background is the colour (0x00BBGGRR), the dialog's only
// copy of it until OK. A click lets the user choose another one.
class ColourBox : public QFrame {
    Q_OBJECT
public:
    ColourBox(QLineEdit* hexBox, QWidget* parent);

    int32_t Colour() const { return colour_; }
    // Sets the background and the hexadecimal box's text.
    void SetColour(int32_t colour);
    QLineEdit* HexBox() const { return hexBox_; }

    // The colour chooser owned by the box's window, starting at the box's
    // colour. True when a colour was chosen (the box then shows it).
    bool ChooseColour();

signals:
    // A colour was chosen with a click on the box.
    void colourChosen(int32_t colour);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLineEdit* hexBox_;
    int32_t colour_ = 0;
};

// The read-only hexadecimal box beside a colour box: right-aligned, "FFFFFF" at first.
QLineEdit* MakeHexBox(QWidget* parent);

// A settings dialog: modeless, no close box, sized and centred in twips, OK
// the default button, Esc the Cancel button. OK and Cancel end in ReturnToBar.
class SettingsForm : public QDialog {
    Q_OBJECT
public:
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    virtual void cmdOK_Click() = 0;
    virtual void cmdCancel_Click() = 0;

    // The design size in twips.
    int FormWidthTw() const { return widthTw_; }
    int FormHeightTw() const { return heightTw_; }

protected:
    SettingsForm(const QString& caption, int widthTw, int heightTw, const QString& okCaption);

    // Resizes the form to a width in twips, keeping its place.
    void SetFormWidthTw(int widthTw);
    // Left = (screen width \ 2) - (form width \ 2), the same for Top, in twips.
    void CentreForm();
    // Places OK and Cancel (twips).
    void PlaceButtons(int okLeft, int cancelLeft, int top, int width, int height);
    // The bar is loaded again first, so a window of KOVA is up at every moment,
    // then the dialog closes and goes.
    void ReturnToBar();

    void reject() override;  // Esc
    void closeEvent(QCloseEvent* event) override;

private:
    int widthTw_;
    int heightTw_;
    bool returned_ = false;
};
