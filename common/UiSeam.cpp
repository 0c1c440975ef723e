/*
 * QtUi answers the seam with modal Qt dialogs, each built on the stack for a single call and
 * carrying the program's icon. Ui() hands out the seam installed with SetUi, else a QtUi made on
 * first use. gTitle supplies the title of any box or input dialog given an empty one.
 */
#include "common/UiSeam.h"

#include <QColorDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "common/Colours.h"
#include "common/UserInterface.h"

namespace {

class QtUi : public UiSeam {
public:
    MsgAnswer MessageBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) override {
        QMessageBox box;
        box.setWindowIcon(AppIcon());
        box.setWindowTitle(title.isEmpty() ? AppTitle() : title);
        box.setText(text);
        // Exclamation maps to Qt's Warning icon; the other icons map by name.
        switch (icon) {
            case MsgIcon::None:
                box.setIcon(QMessageBox::NoIcon);
                break;
            case MsgIcon::Information:
                box.setIcon(QMessageBox::Information);
                break;
            case MsgIcon::Question:
                box.setIcon(QMessageBox::Question);
                break;
            case MsgIcon::Exclamation:
                box.setIcon(QMessageBox::Warning);
                break;
            case MsgIcon::Critical:
                box.setIcon(QMessageBox::Critical);
                break;
        }
        switch (buttons) {
            case MsgButtons::Ok:
                box.setStandardButtons(QMessageBox::Ok);
                break;
            case MsgButtons::OkCancel:
                box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
                // Only the two-button sets get a default button; a lone OK needs none.
                box.setDefaultButton(QMessageBox::Ok);
                break;
            case MsgButtons::YesNo:
                box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
                box.setDefaultButton(QMessageBox::Yes);
                break;
        }
        // exec returns the standard button that was clicked.
        switch (box.exec()) {
            case QMessageBox::Ok:
                return MsgAnswer::Ok;
            case QMessageBox::Cancel:
                return MsgAnswer::Cancel;
            case QMessageBox::Yes:
                return MsgAnswer::Yes;
            case QMessageBox::No:
                return MsgAnswer::No;
            // Escape or the close box.
            default:
                // Escape or closing the box counts as the mildest answer: OK for Ok, No for YesNo,
                // Cancel for OkCancel.
                return buttons == MsgButtons::Ok      ? MsgAnswer::Ok
                       : buttons == MsgButtons::YesNo ? MsgAnswer::No
                                                      : MsgAnswer::Cancel;
        }
    }

    std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& initial) override {
        QInputDialog dialog;
        dialog.setWindowIcon(AppIcon());
        dialog.setWindowTitle(title.isEmpty() ? AppTitle() : title);
        dialog.setLabelText(prompt);
        dialog.setTextValue(initial);
        // Cancel or Escape gives nullopt, which is not the same as an accepted empty text.
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.textValue();
    }

    std::optional<uint32_t> ChooseColor(QWidget* owner, uint32_t colour) override {
        // Every call starts with sixteen white custom colours.
        for (int i = 0; i < QColorDialog::customCount(); ++i) QColorDialog::setCustomColor(i, QColor(Qt::white));
        // The colour is passed through the signed conversions and keeps its 0x00BBGGRR bits.
        QColorDialog dialog(ToQColor(static_cast<int32_t>(colour)), owner);
        dialog.setWindowIcon(AppIcon());
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return static_cast<uint32_t>(FromQColor(dialog.selectedColor()));
    }
};

QtUi& DefaultUi() {
    // Built on first use, so no dialog code runs unless the Qt seam is actually asked for.
    static QtUi ui;
    return ui;
}

// Not owned: an installed seam must outlive its use or be replaced with nullptr.
UiSeam* gUi = nullptr;
// "KOVA" until SetAppTitle changes it.
QString gTitle = QStringLiteral("KOVA");

}  // namespace

UiSeam& Ui() { return gUi ? *gUi : DefaultUi(); }
void SetUi(UiSeam* ui) { gUi = ui; }
QString AppTitle() { return gTitle; }
void SetAppTitle(const QString& title) { gTitle = title; }

// Any answer is discarded; the box offers only OK.
void ShowMessage(const QString& text) { Ui().MessageBox(text, MsgButtons::Ok, MsgIcon::None, QString()); }
