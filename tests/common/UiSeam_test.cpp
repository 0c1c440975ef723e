// The Qt message box, input box and colour chooser behind the seam, answered
// the way a user would answer them, and speaking Japanese.
#include "common/UiSeam.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>

#include "common/UiLanguage.h"

// gtest finds these PrintTo overloads by argument-dependent lookup, since QString lives in the
// global namespace. It uses them to print readable text in failed EXPECT_EQ messages instead of
// raw object bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Joining with " | " keeps empty entries and embedded spaces visible.
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(QStringLiteral(" | ")).toStdString(); }

namespace {

// Acts on the next modal dialog of its kind once it is up. Should the action
// leave the dialog open, the test fails after a deadline and the dialog is
// closed, so a broken seam never hangs the run; should no dialog come up at
// all, the test fails.
template <typename Dialog = QMessageBox>
class WhenShown {
public:
    // A 10 ms timer is served by the modal dialog's own event loop, so the action runs while the
    // blocking call is still waiting. The object must therefore exist before the dialog call
    // starts.
    explicit WhenShown(std::function<void(Dialog*)> act) : act_(std::move(act)) {
        clock_.start();
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start(10);
    }
    // Fails the test if no dialog of this type ever became the active modal widget. The object's
    // scope must end after the dialog call has returned.
    ~WhenShown() {
        if (!acted_) ADD_FAILURE() << "no " << Dialog::staticMetaObject.className() << " came up";
    }

private:
    void Poll() {
        // qobject_cast ignores modal widgets of other types, for example a message box while an
        // input dialog is awaited.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // The action runs only once; later ticks only watch the deadline.
        if (!acted_) {
            acted_ = true;
            act_(dialog);
        } else if (clock_.elapsed() > 20000) {
            ADD_FAILURE() << "the dialog stayed open";
            static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
        }
    }

    std::function<void(Dialog*)> act_;
    QTimer poll_;
    QElapsedTimer clock_;
    // Set on the first matching dialog; Poll and the destructor both read it.
    bool acted_ = false;
};

// Presses the given button of the next modal message box.
std::unique_ptr<WhenShown<>> PressWhenShown(QMessageBox::StandardButton which) {
    return std::make_unique<WhenShown<>>([which](QMessageBox* box) {
        // Escape is not a real button here. It selects reject(), which the OkCancel case expects
        // the seam to report as Cancel.
        if (which == QMessageBox::Escape) {
            box->reject();
        } else if (QAbstractButton* b = box->button(which)) {
            b->click();
        } else {
            ADD_FAILURE() << "the message box has no such button";
        }
    });
}

struct Case {
    MsgButtons Buttons;
    QMessageBox::StandardButton Pressed;
    MsgAnswer Expected;
};

class QtMessageBoxAnswer : public ::testing::TestWithParam<Case> {};

TEST_P(QtMessageBoxAnswer, IsTheButtonThePersonPressed) {
    const Case c = GetParam();
    SetUi(nullptr);  // the Qt seam
    // The presser must exist before MessageBox is called, because that call blocks until the box
    // closes.
    const auto press = PressWhenShown(c.Pressed);
    EXPECT_EQ(Ui().MessageBox(QStringLiteral("よろしいですか？"), c.Buttons, MsgIcon::Question, QString()), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Buttons, QtMessageBoxAnswer,
                         ::testing::Values(Case{MsgButtons::Ok, QMessageBox::Ok, MsgAnswer::Ok},
                                           Case{MsgButtons::OkCancel, QMessageBox::Ok, MsgAnswer::Ok},
                                           Case{MsgButtons::OkCancel, QMessageBox::Cancel, MsgAnswer::Cancel},
                                           Case{MsgButtons::OkCancel, QMessageBox::Escape, MsgAnswer::Cancel},
                                           Case{MsgButtons::YesNo, QMessageBox::Yes, MsgAnswer::Yes},
                                           Case{MsgButtons::YesNo, QMessageBox::No, MsgAnswer::No}));

// The box is shown with an empty title, so its window title must come from the current app title.
// The title is read while the box is still open.
TEST(QtMessageBox, UntitledBoxCarriesTheProgramsTitle) {
    SetUi(nullptr);
    SetAppTitle(QStringLiteral("Vestamo"));
    QString seen;
    WhenShown<> answer([&seen](QMessageBox* box) {
        seen = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    ShowMessage(QStringLiteral("x"));
    // Puts the app title back for the tests that follow; seen was already captured inside the
    // action.
    SetAppTitle(QStringLiteral("KOVA"));
    EXPECT_EQ(seen, QStringLiteral("Vestamo"));
}

// Qt's own texts come from qtbase_ja under a Japanese or C locale.
// Without the translation file these tests fail: English would show.
class QtDialogsInJapanese : public ::testing::Test {
protected:
    // Checks that the Japanese Qt translation file exists in one of Qt's translation folders.
    // EXPECT is used rather than ASSERT, so the test body still runs and shows which texts came
    // out.
    QtDialogsInJapanese() {
        SetUi(nullptr);
        bool found = false;
        for (const QString& folder : QtTranslationFolders())
            found = found || QFileInfo::exists(folder + QStringLiteral("/qtbase_ja.qm"));
        EXPECT_TRUE(found) << "qtbase_ja.qm is in none of " << QtTranslationFolders().join(u' ').toStdString()
                           << " (Debian package qt6-translations-l10n)";
    }

    // Collects the buttons of every button box in the dialog and sorts their texts. This keeps the
    // comparison independent of the platform's button order.
    static QStringList ButtonTexts(const QWidget* dialog) {
        QStringList texts;
        for (const QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
            for (const QAbstractButton* b : box->buttons()) texts << b->text();
        texts.sort();
        return texts;
    }
};

TEST_F(QtDialogsInJapanese, YesNoQuestion) {
    QStringList seen;
    WhenShown<> answer([&seen](QMessageBox* box) {
        seen = ButtonTexts(box);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(Ui().MessageBox(QStringLiteral("上書きしますか？"), MsgButtons::YesNo, MsgIcon::None, QString()),
              MsgAnswer::No);
    // Sorting puts いいえ before はい.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("いいえ(&N)"), QStringLiteral("はい(&Y)")}));
}

TEST_F(QtDialogsInJapanese, OkCancelMessage) {
    QStringList seen;
    WhenShown<> answer([&seen](QMessageBox* box) {
        seen = ButtonTexts(box);
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(Ui().MessageBox(QStringLiteral("x"), MsgButtons::OkCancel, MsgIcon::None, QString()), MsgAnswer::Cancel);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("OK"), QStringLiteral("キャンセル")}));
}

TEST_F(QtDialogsInJapanese, NamePrompt) {
    QStringList seen;
    WhenShown<QInputDialog> answer([&seen](QInputDialog* dialog) {
        seen = ButtonTexts(dialog);
        // Rejecting the input dialog must make InputBox return nullopt, not an empty string.
        dialog->reject();
    });
    EXPECT_EQ(Ui().InputBox(QStringLiteral("スキン名を入力してください。"), QString(), QStringLiteral("Default")),
              std::nullopt);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("OK"), QStringLiteral("キャンセル")}));
}

TEST_F(QtDialogsInJapanese, ColourChooser) {
    QString title;
    QStringList labels;
    QStringList buttons;
    WhenShown<QColorDialog> answer([&](QColorDialog* dialog) {
        title = dialog->windowTitle();
        for (const QLabel* l : dialog->findChildren<QLabel*>()) labels << l->text();
        buttons = ButtonTexts(dialog);
        // Cancelling through the dialog's button box must make ChooseColor return nullopt.
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    // The chooser is started at 0x00FF8000 with no owner widget.
    EXPECT_EQ(Ui().ChooseColor(nullptr, 0x00FF8000), std::nullopt);
    EXPECT_EQ(title.toStdString(), "色を選択");
    EXPECT_TRUE(labels.contains(QStringLiteral("基本カラー(&B)"))) << labels.join(u' ').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("カスタムカラー(&C)"))) << labels.join(u' ').toStdString();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("キャンセル")}));
}

}  // namespace
