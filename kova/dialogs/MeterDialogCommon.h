#pragma once
// What the settings dialogs share: the window without a close box, centring,
// the interval, alert and unit lists, the colour rows and the "#,##0.00" figures.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>

#include "common/ColourBox.h"
#include "common/JapaneseFont.h"
#include "common/Twips.h"

class MeterBase;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace MeterDialogs {

// Interval list: seven items, value in milliseconds as item data.
void FillIntervalList(QComboBox* list);
// Alert list: seven items, value in percent as item data.
void FillAlertList(QComboBox* list);
// Alert list of a temperature: none, then 50 to 100 °C, value in °C as item data.
void FillTemperatureAlertList(QComboBox* list);
// Unit list: "Byte", "KB", "MB", "GB"; the index is the meter's StatusByte.
void FillUnitList(QComboBox* list);
// Selects the first item whose data equals value; no selection when none does.
void SelectByValue(QComboBox* list, int32_t value);
// The data of the selected item; empty when nothing is selected.
std::optional<int32_t> SelectedValue(const QComboBox* list);
// The selected item's value, or stored when the list has no selection (a
// stored value that no item carries is kept as it was).
int32_t SelectedValueOr(const QComboBox* list, int32_t stored);

// Makes list no taller than heightTw (twips) and only as tall as whole lines
// fill, so that no line shows in part; the lines' height is the first one's.
void ShowWholeLines(QListWidget* list, int heightTw);

// value as "#,##0.00": thousands separated by commas, two decimals.
QString FormatFigure(double value);

// A push button that acts as an option button or check box of the dialog
// (tabs, page buttons, command toggles): checkable, never the default button,
// plainly different when pressed, and framed when it has the focus.
QPushButton* MakeToggleButton(const QString& caption, QWidget* parent);

// A caption, a colour box and its hexadecimal box on one line, as every meter
// dialog lays them out: the caption at captionLeft (captionWidth wide), the
// colour box (375 twips) at boxLeft and the hexadecimal box (915 twips) 420
// twips to its right; the boxes' top is top, the caption sits 45 twips lower.
// The colour box is the dialog's only copy of the colour until OK.
struct ColourRow {
    QLabel* Caption;
    ColourBox* Box;
    QLineEdit* Hex;
};
ColourRow MakeColourRow(QWidget* parent, const QString& caption, int captionLeft, int captionWidth, int boxLeft,
                        int top);

// A bordered value box with the window's background and text colours.
QLabel* MakeValueBox(QWidget* parent);

// The settings of one gauge of a kind with a gauge per device, as a dialog
// edits them in its working copy until OK.
struct GaugeSetting {
    bool Enabled = false;
    int32_t Alert = 0;
    int32_t GraphColor = 0;
    int32_t ForeColor = 0;
    QString Title;
    int32_t AlertColor = 0;  // the graph colour while the gauge is past its level
};
GaugeSetting GaugeSettingOf(const MeterBase& meter, int32_t i);
void AssignGaugeSetting(MeterBase& meter, int32_t i, const GaugeSetting& setting);

}  // namespace MeterDialogs

// A settings dialog: modeless, no close box, sized and centred in twips, OK
// the default button, Esc the Cancel button. OK and Cancel end in Finish.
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
    // Reports settingsDone first, so that whoever opened the dialog shows its
    // own window while this one is still up, then closes and goes. Once only.
    void Finish();

    void reject() override;  // Esc
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

signals:
    // OK or Cancel has ended the dialog; its meter object has written its file.
    void settingsDone();

private:
    int widthTw_;
    int heightTw_;
    bool returned_ = false;
};
