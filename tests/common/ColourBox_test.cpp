// The colour box shared by the settings dialogs and the skin editor.
#include "common/ColourBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "tests/support/RecordingUi.h"

namespace {

// The chooser starts at the box's colour, owned by the box's window; a chosen
// colour shows in the box and its hexadecimal text, a cancel changes nothing.
TEST(ColourBox, ChosenAndCancelled) {
    RecordingUi ui;
    QWidget owner;
    QLineEdit* hex = MakeHexBox(&owner);
    auto* box = new ColourBox(&owner, hex);
    box->resize(20, 20);
    box->SetColour(0x00112233);
    owner.show();
    int chosen = 0;
    QObject::connect(box, &ColourBox::colourChosen, box, [&](int32_t) { ++chosen; });

    ui.ColourAnswers = {std::optional<uint32_t>(0x00445566u), std::nullopt};
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->Colour(), 0x00445566);
    EXPECT_EQ(hex->text(), QStringLiteral("445566"));
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->Colour(), 0x00445566);
    EXPECT_EQ(hex->text(), QStringLiteral("445566"));
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(ui.ColourStarts, (QList<uint32_t>{0x00112233u, 0x00445566u}));
    EXPECT_EQ(ui.ColourOwners, (QList<QWidget*>{&owner, &owner}));
}

// A system colour keeps all its digits in the read-only box; a colour set on
// the box alone leaves the text as it was.
TEST(ColourBox, HexTextFollowsSetColourOnly) {
    QWidget owner;
    QLineEdit* hex = MakeHexBox(&owner);
    EXPECT_EQ(hex->text(), QStringLiteral("FFFFFF"));
    ColourBox box(&owner, hex);
    box.SetColour(static_cast<int32_t>(0x8000000F));
    EXPECT_EQ(hex->text(), QStringLiteral("8000000F"));
    box.SetColour(0x0000FF);
    box.SetBoxColour(0x00ABCDEF);
    EXPECT_EQ(box.Colour(), 0x00ABCDEF);
    EXPECT_EQ(hex->text(), QStringLiteral("0000FF"));
}

// Tab reaches the box, Space opens the chooser as a click does; a held key
// opens it once.
TEST(ColourBox, TabReachesItAndSpaceChooses) {
    RecordingUi ui;
    QWidget owner;
    auto* before = new QLineEdit(&owner);
    before->setGeometry(0, 0, 60, 20);
    QLineEdit* hex = MakeHexBox(&owner);
    hex->setGeometry(0, 30, 60, 20);
    auto* box = new ColourBox(&owner, hex);
    box->setGeometry(70, 30, 25, 20);
    box->SetColour(0x00112233);
    int chosen = 0;
    QObject::connect(box, &ColourBox::colourChosen, box, [&](int32_t) { ++chosen; });
    owner.show();
    QApplication::setActiveWindow(&owner);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    before->setFocus();
    for (int tab = 0; tab < 3 && !box->hasFocus(); ++tab) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(box->hasFocus());

    ui.ColourAnswers = {std::optional<uint32_t>(0x00445566u)};
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(box->Colour(), 0x00445566);
    EXPECT_EQ(hex->text(), QStringLiteral("445566"));
    EXPECT_EQ(chosen, 1);
    QTest::keyPress(box, Qt::Key_Space);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(box, &repeat);
    QTest::keyRelease(box, Qt::Key_Space);
    EXPECT_EQ(ui.ColourStarts, (QList<uint32_t>{0x00112233u, 0x00445566u}));
}

// The box with the focus is framed, and the frame shows on any colour.
TEST(ColourBox, FocusShowsOnAnyColour) {
    QWidget owner;
    auto* before = new QLineEdit(&owner);
    before->setGeometry(0, 0, 60, 20);
    auto* box = new ColourBox(&owner);
    box->setGeometry(0, 30, 25, 21);
    owner.show();
    QApplication::setActiveWindow(&owner);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    for (int32_t colour : {0x000000, 0xFFFFFF, 0x808080, 0x0000FF}) {
        box->SetColour(colour);
        before->setFocus();
        const QImage without = box->grab().toImage();
        box->setFocus();
        ASSERT_TRUE(box->hasFocus());
        const QImage with = box->grab().toImage();
        int changed = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x) changed += with.pixel(x, y) != without.pixel(x, y);
        EXPECT_GT(changed, box->width()) << std::hex << colour;
    }
}

// A disabled box takes no clicks.
TEST(ColourBox, DisabledBoxOpensNoChooser) {
    RecordingUi ui;
    QWidget owner;
    auto* box = new ColourBox(&owner);
    box->resize(20, 20);
    box->setEnabled(false);
    owner.show();
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(ui.ColourStarts.isEmpty());
}

}  // namespace
