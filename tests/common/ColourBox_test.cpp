// The colour box shared by the settings dialogs and the skin editor.
#include "common/ColourBox.h"

#include <gtest/gtest.h>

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
