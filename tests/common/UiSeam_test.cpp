// The Qt message box behind the seam, answered the way a user would answer it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "common/UiSeam.h"

namespace {

// Presses the given button of the next modal message box once it is up.
void PressWhenShown(QMessageBox::StandardButton which) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, which] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        poll->stop();
        poll->deleteLater();
        if (which == QMessageBox::Escape) {
            box->reject();
        } else if (QAbstractButton* b = box->button(which)) {
            b->click();
        }
    });
    poll->start(10);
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
    PressWhenShown(c.Pressed);
    EXPECT_EQ(Ui().MessageBox(QStringLiteral("よろしいですか？"), c.Buttons, MsgIcon::Question, QString()), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, QtMessageBoxAnswer,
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
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        poll->stop();
        poll->deleteLater();
        seen = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    poll->start(10);
    ShowMessage(QStringLiteral("x"));
    SetAppTitle(QStringLiteral("KOVA"));
    EXPECT_EQ(seen, QStringLiteral("Vestamo"));
}

}  // namespace
