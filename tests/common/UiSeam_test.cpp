// The Qt message box behind the seam, answered the way a user would answer it.
#include "common/UiSeam.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// Acts on the next modal message box once it is up. Should the action leave
// the box open, the test fails after a deadline and the box is closed, so a
// broken seam never hangs the run; should no box come up at all, the test fails.
class WhenShown {
public:
    explicit WhenShown(std::function<void(QMessageBox*)> act) : act_(std::move(act)) {
        clock_.start();
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start(10);
    }
    ~WhenShown() {
        if (!acted_) ADD_FAILURE() << "no message box came up";
    }

private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (!acted_) {
            acted_ = true;
            act_(box);
        } else if (clock_.elapsed() > 20000) {
            ADD_FAILURE() << "the message box stayed open";
            box->done(QMessageBox::Cancel);
        }
    }

    std::function<void(QMessageBox*)> act_;
    QTimer poll_;
    QElapsedTimer clock_;
    bool acted_ = false;
};

// Presses the given button of the next modal message box.
std::unique_ptr<WhenShown> PressWhenShown(QMessageBox::StandardButton which) {
    return std::make_unique<WhenShown>([which](QMessageBox* box) {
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

TEST(QtMessageBox, UntitledBoxCarriesTheProgramsTitle) {
    SetUi(nullptr);
    SetAppTitle(QStringLiteral("Vestamo"));
    QString seen;
    WhenShown answer([&seen](QMessageBox* box) {
        seen = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    ShowMessage(QStringLiteral("x"));
    SetAppTitle(QStringLiteral("KOVA"));
    EXPECT_EQ(seen, QStringLiteral("Vestamo"));
}

}  // namespace
