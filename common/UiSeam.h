#pragma once
// Every modal question the programs ask goes through this seam: message boxes,
// the input box and the colour dialog. The programs install the Qt one; tests
// install a recorder that answers without blocking.

#include <QString>
#include <cstdint>
#include <optional>

class QWidget;

enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgIcon { None, Information, Question, Exclamation, Critical };
enum class MsgAnswer { Ok, Cancel, Yes, No };

class UiSeam {
public:
    virtual ~UiSeam() = default;
    // title empty: the program's title (AppTitle()).
    virtual MsgAnswer MessageBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) = 0;
    // Empty when the user cancelled.
    virtual std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& initial) = 0;
    // The colour dialog, owned by owner, starting at colour (0x00BBGGRR), with
    // sixteen white custom colours. Empty when no colour was chosen.
    virtual std::optional<uint32_t> ChooseColor(QWidget* owner, uint32_t colour) = 0;
};

UiSeam& Ui();
void SetUi(UiSeam* ui);  // nullptr restores the Qt one

// "KOVA" or "Vestamo": the title of a message box given none.
QString AppTitle();
void SetAppTitle(const QString& title);

// Shortcut: OK-only box, no icon, program's title.
void ShowMessage(const QString& text);
