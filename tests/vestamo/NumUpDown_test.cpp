/*
 * Tests NumUpDown set up as the skin editor's numClear: a 61 by 23 control in a host widget, with
 * bounds 64 to 255 and value 64, under a United States English default locale that the fixture
 * restores afterwards. The tests pin that the arrow pair exists only once the host is shown. They
 * check that typed text is parsed, rounded, clamped and written back fully selected, and how
 * bounds, steps, wrapping, alignment, orientation, enabling and property names behave.
 */
#include "vestamo/NumUpDown.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <ostream>

// Lets gtest print QString values in failure messages, quoted and as UTF-8.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// numClear as the skin editor defines it: bounds 64 and 255, value 64, shown.
class NumUpDownTest : public ::testing::Test {
protected:
    NumUpDownTest() : savedLocale_(QLocale()) {
        // A fixed locale makes ',' the grouping mark and '.' the decimal mark in the typed cases.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        host_.resize(200, 60);
        num = new NumUpDown(&host_);
        num->setGeometry(10, 10, 61, 23);
        num->SetMax(255);
        num->SetMin(64);
        num->SetValue(64);
        // Counts every Change signal; Show resets the count, so anything emitted while the arrows
        // are created is not counted.
        QObject::connect(num, &NumUpDown::Change, [this] { ++changes; });
    }
    ~NumUpDownTest() override { QLocale::setDefault(savedLocale_); }

    void Show() {
        host_.show();
        changes = 0;
    }
    QString Text() const { return num->TextBox()->text(); }
    // True only when the whole text is selected from its first character.
    bool AllSelected() const {
        return num->TextBox()->selectionStart() == 0 && num->TextBox()->selectedText() == Text();
    }

    QLocale savedLocale_;
    QWidget host_;
    NumUpDown* num = nullptr;
    int changes = 0;
};

TEST(NumUpDownDefaults, NewInstanceHasTheDesignerDefaultsAndNoArrows) {
    // Built with no parent and no fixture, so these are the constructor's own values.
    NumUpDown num;
    EXPECT_EQ(num.Value(), 0);
    EXPECT_EQ(num.Max(), 100);
    EXPECT_EQ(num.Min(), 0);
    EXPECT_EQ(num.Alignment(), 1);
    EXPECT_EQ(num.Orientation(), 0);
    EXPECT_FALSE(num.Wrap());
    EXPECT_TRUE(num.Enabled());
    EXPECT_FALSE(num.Locked());
    EXPECT_EQ(num.BorderStyle(), 1);
    EXPECT_EQ(num.BackColor(), static_cast<int32_t>(0x80000005));
    EXPECT_EQ(num.TextBox()->text(), QStringLiteral("0"));
    EXPECT_EQ(num.UpDownWindow(), nullptr);
}

TEST_F(NumUpDownTest, ShowingWritesTheValueIntoTheTextBox) {
    EXPECT_EQ(Text(), QStringLiteral("0"));  // nothing written before the arrows exist
    Show();
    ASSERT_NE(num->UpDownWindow(), nullptr);
    EXPECT_EQ(Text(), QStringLiteral("64"));
    EXPECT_EQ(num->Value(), 64);
}

// One typed-text case: the value before typing, the text typed, and the value, text and Change
// count expected after.
struct TypedCase {
    const char* name;
    int32_t startValue;
    QString typed;
    int32_t value;
    QString shown;
    int changes;  // a text not in normal form is written back: the handling runs twice
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class NumUpDownTyped : public NumUpDownTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(NumUpDownTyped, TextIsParsedClampedAndWrittenBack) {
    const TypedCase& c = GetParam();
    Show();
    // After Show, SetValue writes the start value into the text box; the count is then reset so
    // that only the typing counts.
    num->SetValue(c.startValue);
    changes = 0;
    num->TextBox()->setText(c.typed);
    EXPECT_EQ(num->Value(), c.value);
    EXPECT_EQ(Text(), c.shown);
    EXPECT_TRUE(AllSelected());
    EXPECT_EQ(changes, c.changes);
}

// With bounds 64 to 255, "1" clamps up to 64 and "256" down to 255. Empty or non-numeric text
// keeps the previous value and writes it back. "1e2" reads as 100, and "1,000" groups to 1000
// before clamping to 255. Halves round to even, so 100.5 gives 100 and 101.5 gives 102. Values
// past 32 bits or past the double range clamp to the bound on their side, and "inf" is not a
// number. Only "200", typed in normal form, changes once.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumUpDownTyped,
    ::testing::Values(TypedCase{"digit_below_min", 64, QStringLiteral("1"), 64, QStringLiteral("64"), 2},
                      TypedCase{"in_range_normal_form", 64, QStringLiteral("200"), 200, QStringLiteral("200"), 1},
                      TypedCase{"above_max", 64, QStringLiteral("256"), 255, QStringLiteral("255"), 2},
                      TypedCase{"cleared_keeps_value", 120, QString(), 120, QStringLiteral("120"), 2},
                      TypedCase{"letters_keep_value", 120, QStringLiteral("abc"), 120, QStringLiteral("120"), 2},
                      TypedCase{"exponent", 64, QStringLiteral("1e2"), 100, QStringLiteral("100"), 2},
                      TypedCase{"grouping_then_clamped", 64, QStringLiteral("1,000"), 255, QStringLiteral("255"), 2},
                      TypedCase{"half_down_to_even", 64, QStringLiteral("100.5"), 100, QStringLiteral("100"), 2},
                      TypedCase{"half_up_to_even", 64, QStringLiteral("101.5"), 102, QStringLiteral("102"), 2},
                      TypedCase{"blanks_and_sign", 64, QStringLiteral(" +90 "), 90, QStringLiteral("90"), 2},
                      TypedCase{"beyond_32_bits_high", 64, QStringLiteral("99999999999"), 255, QStringLiteral("255"),
                                2},
                      TypedCase{"beyond_32_bits_low", 200, QStringLiteral("-99999999999"), 64, QStringLiteral("64"), 2},
                      TypedCase{"beyond_double", 64, QStringLiteral("1e400"), 255, QStringLiteral("255"), 2},
                      TypedCase{"infinity_is_a_word", 120, QStringLiteral("inf"), 120, QStringLiteral("120"), 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ParseNumber is static and follows the default locale. Under German, '.' groups, so "1.000" is
// 1000; ',' is the decimal mark, so "2,5" rounds half to even to 2. A failed EXPECT does not
// return, so the restore still runs.
TEST(NumUpDownParse, GroupingFollowsTheLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(NumUpDown::ParseNumber(QStringLiteral("1.000")), 1000);
    EXPECT_EQ(NumUpDown::ParseNumber(QStringLiteral("2,5")), 2);
    QLocale::setDefault(saved);
}

// SetValue clamps only the shown text, not the stored value; typing then replaces the stored 300.
TEST_F(NumUpDownTest, ValueAboveMaxShowsMaxButKeepsTheGivenValue) {
    Show();
    num->SetValue(300);
    EXPECT_EQ(Text(), QStringLiteral("255"));
    EXPECT_EQ(num->Value(), 300);
    num->TextBox()->setText(QStringLiteral("200"));
    EXPECT_EQ(num->Value(), 200);
}

// 70000 lies past the 16-bit range and is still shown whole.
TEST_F(NumUpDownTest, ValueBeyondSixteenBitsIsNotCut) {
    Show();
    num->SetMax(100000);
    num->SetValue(70000);
    EXPECT_EQ(Text(), QStringLiteral("70000"));
}

// Lowering the maximum clamps Value to 100 but leaves the text at 200; raising the minimum to 150
// above the value 100 clamps the value up to 150.
TEST_F(NumUpDownTest, LoweringMaxClampsValueButNotTheText) {
    Show();
    num->TextBox()->setText(QStringLiteral("200"));
    num->SetMax(100);
    EXPECT_EQ(num->Value(), 100);
    EXPECT_EQ(Text(), QStringLiteral("200"));
    num->SetMax(255);
    num->SetMin(150);
    EXPECT_EQ(num->Value(), 150);
}

// Without arrows, SetValue only stores; the text keeps the "0" written at construction.
TEST_F(NumUpDownTest, ValueWithoutArrowsIsOnlyStored) {
    num->SetValue(300);
    EXPECT_EQ(num->Value(), 300);
    EXPECT_EQ(Text(), QStringLiteral("0"));
}

TEST_F(NumUpDownTest, IncrementReadBeforeTheArrowsExistIsOne) {
    num->SetIncrement(5);
    EXPECT_EQ(num->Increment(), 1);
    // The read replaced the stored step, so the arrows take 1.
    Show();
    EXPECT_EQ(num->Increment(), 1);
    num->SetIncrement(7);
    EXPECT_EQ(num->Increment(), 7);
}

// The stored step of 10 reaches the arrows when Show makes them: one click on up moves 64 to 74
// with a single Change.
TEST_F(NumUpDownTest, ArrowsTakeTheStepSetBeforeTheyExist) {
    num->SetIncrement(10);
    Show();
    EXPECT_EQ(num->Increment(), 10);
    QTest::mouseClick(num->UpDownWindow()->UpButton(), Qt::LeftButton);
    EXPECT_EQ(Text(), QStringLiteral("74"));
    EXPECT_EQ(num->Value(), 74);
    EXPECT_EQ(changes, 1);
}

// From 254, up reaches 255 and a second up stays there. From 65, one click on down and one Down
// key reach 64, and both the value and the text stop there.
TEST_F(NumUpDownTest, ArrowKeysAndButtonsStepAndStopAtTheBounds) {
    Show();
    num->TextBox()->setText(QStringLiteral("254"));
    QTest::keyClick(num->TextBox(), Qt::Key_Up);
    EXPECT_EQ(num->Value(), 255);
    QTest::keyClick(num->TextBox(), Qt::Key_Up);
    EXPECT_EQ(Text(), QStringLiteral("255"));
    num->TextBox()->setText(QStringLiteral("65"));
    QTest::mouseClick(num->UpDownWindow()->DownButton(), Qt::LeftButton);
    QTest::keyClick(num->TextBox(), Qt::Key_Down);
    EXPECT_EQ(num->Value(), 64);
    EXPECT_EQ(Text(), QStringLiteral("64"));
}

// With wrap on, stepping up from 255 lands on 64 and stepping down from 64 lands on 255.
TEST_F(NumUpDownTest, WrapContinuesAtTheOtherBound) {
    num->SetWrap(true);
    Show();
    num->TextBox()->setText(QStringLiteral("255"));
    QTest::keyClick(num->TextBox(), Qt::Key_Up);
    EXPECT_EQ(num->Value(), 64);
    QTest::keyClick(num->TextBox(), Qt::Key_Down);
    EXPECT_EQ(num->Value(), 255);
}

// Alignment 0 puts the arrows in the left half and right-justifies the text; 1 puts them on the
// right with left-justified text. Alignment 2 puts them on the left but leaves the justification
// as it was. Throughout, the text box covers the control's full rectangle.
TEST_F(NumUpDownTest, AlignmentPlacesTheArrowsAndJustifiesTheText) {
    Show();
    const QLineEdit* box = num->TextBox();
    num->SetAlignment(0);
    EXPECT_LT(num->UpDownWindow()->x(), num->width() / 2);
    EXPECT_TRUE(box->alignment() & Qt::AlignRight);
    num->SetAlignment(1);
    EXPECT_GT(num->UpDownWindow()->x(), num->width() / 2);
    EXPECT_TRUE(box->alignment() & Qt::AlignLeft);
    num->SetAlignment(2);
    EXPECT_LT(num->UpDownWindow()->x(), num->width() / 2);
    EXPECT_TRUE(box->alignment() & Qt::AlignLeft);  // left as it was
    EXPECT_EQ(box->geometry(), QRect(0, 0, num->width(), num->height()));
}

// A new orientation replaces the arrow pair; the new pair is horizontal, the text is kept, and
// stepping continues from 100 to 101.
TEST_F(NumUpDownTest, RecreatingKeepsBoundsValueAndOrientation) {
    Show();
    num->TextBox()->setText(QStringLiteral("100"));
    // A guarded pointer: the new pair may well be allocated where the old one was.
    QPointer<UpDownArrows> before = num->UpDownWindow();
    num->SetOrientation(1);
    ASSERT_NE(num->UpDownWindow(), nullptr);
    EXPECT_TRUE(before.isNull()) << "the old arrow pair is gone";
    EXPECT_TRUE(num->UpDownWindow()->Horizontal());
    EXPECT_EQ(Text(), QStringLiteral("100"));
    QTest::mouseClick(num->UpDownWindow()->UpButton(), Qt::LeftButton);
    EXPECT_EQ(num->Value(), 101);
}

TEST_F(NumUpDownTest, DisablingReachesTextBoxAndArrowsUntilShownAgain) {
    Show();
    // Disabling reaches the text box and the arrow pair; hiding and showing the host again gives
    // the control a new pair.
    num->SetEnabled(false);
    EXPECT_FALSE(num->Enabled());
    EXPECT_FALSE(num->TextBox()->isEnabled());
    EXPECT_FALSE(num->UpDownWindow()->WindowEnabled());
    host_.hide();
    host_.show();
    // A fresh arrow pair starts enabled in itself; the control and text box stay disabled.
    EXPECT_TRUE(num->UpDownWindow()->WindowEnabled());
    EXPECT_FALSE(num->Enabled());
    EXPECT_FALSE(num->TextBox()->isEnabled());
    // ...and a disabled control still does not step.
    const QString before = Text();
    num->UpDownWindow()->StepBy(1);
    EXPECT_EQ(Text(), before);
}

// Each setter emits PropertyChanged with its property's name, in call order. Locked makes the text
// box read-only, and BorderStyle 0 removes its frame.
TEST_F(NumUpDownTest, SettersReportTheirPropertyByName) {
    QStringList names;
    QObject::connect(num, &NumUpDown::PropertyChanged, [&](const QString& n) { names << n; });
    num->SetLocked(true);
    num->SetBorderStyle(0);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Locked"), QStringLiteral("BorderStyle")}));
    EXPECT_TRUE(num->TextBox()->isReadOnly());
    EXPECT_FALSE(num->TextBox()->hasFrame());
}

}  // namespace
