#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "common/ColourBox.h"
#include "common/mFunction.h"
#include "kova/dialogs/Dialogs.h"
#include "kova/dialogs/fBattery.h"
#include "kova/dialogs/fCpu.h"
#include "kova/dialogs/fDisk.h"
#include "kova/dialogs/fDrive.h"
#include "kova/dialogs/fHosts.h"
#include "kova/dialogs/fMemory.h"
#include "kova/dialogs/fNetwork.h"
#include "kova/dialogs/fOption.h"
#include "kova/dialogs/fResource.h"
#include "kova/dialogs/fSensor.h"
#include "tests/kova/dialogs/DialogTestSupport.h"

using namespace MeterDialogs;

namespace {

QStringList Items(const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
    return texts;
}

QList<int> Values(const QComboBox* list) {
    QList<int> values;
    for (int i = 0; i < list->count(); ++i) values << list->itemData(i).toInt();
    return values;
}

TEST(FormatFigure, ThousandsAndTwoDecimals) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0.00"},
        {0.004, "0.00"},
        {0.125, "0.13"},  // halves away from zero
        {5.5, "5.50"},
        {999.999, "1,000.00"},
        {1234.5, "1,234.50"},
        {100000, "100,000.00"},
        {1234567.891, "1,234,567.89"},
        {268435456.0, "268,435,456.00"},
        {static_cast<double>(8589934592.0f), "8,589,934,592.00"},
        {-1234.5, "-1,234.50"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFigure(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(MeterDialogLists, IntervalAlertAndUnitItems) {
    QComboBox interval, alert, unit;
    FillIntervalList(&interval);
    FillAlertList(&alert);
    FillUnitList(&unit);
    EXPECT_EQ(Items(&interval), (QStringList{QStringLiteral("100 ﾐﾘ秒"), QStringLiteral("500 ﾐﾘ秒"),
                                             QStringLiteral("1　秒"), QStringLiteral("2　秒"), QStringLiteral("3　秒"),
                                             QStringLiteral("4　秒"), QStringLiteral("5　秒")}));
    EXPECT_EQ(Values(&interval), (QList<int>{100, 500, 1000, 2000, 3000, 4000, 5000}));
    EXPECT_EQ(Items(&alert),
              (QStringList{QStringLiteral("出さない"), QStringLiteral("5%以下"), QStringLiteral("10%以下"),
                           QStringLiteral("15%以下"), QStringLiteral("20%以下"), QStringLiteral("25%以下"),
                           QStringLiteral("30%以下")}));
    EXPECT_EQ(Values(&alert), (QList<int>{0, 5, 10, 15, 20, 25, 30}));
    EXPECT_EQ(Items(&unit), (QStringList{"Byte", "KB", "MB", "GB"}));
}

TEST(MeterDialogLists, SelectionByValueAndStoredValueKept) {
    QComboBox interval;
    FillIntervalList(&interval);
    SelectByValue(&interval, 3000);
    EXPECT_EQ(interval.currentIndex(), 4);
    EXPECT_EQ(SelectedValueOr(&interval, 77), 3000);

    // A stored value that no item carries selects nothing and survives.
    SelectByValue(&interval, 1234);
    EXPECT_EQ(interval.currentIndex(), -1);
    EXPECT_FALSE(SelectedValue(&interval).has_value());
    EXPECT_EQ(SelectedValueOr(&interval, 1234), 1234);
}

// Every settings form: caption, no close box, design size in pixels, centred
// on the screen, OK the default button, Esc the Cancel button.
struct FormCase {
    const char* name;
    std::function<SettingsForm*()> create;
    QString caption;
    QString ok;
    int width, height;  // pixels once loaded
    int left, top;      // pixels, on a 1024 x 768 screen
    bool colourBoxes;   // whether the form chooses colours
};

class EveryForm : public DialogTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(EveryForm, WindowCentredWithoutCloseBoxAndEscCancels) {
    const FormCase& c = GetParam();
    fake->TimeStampCounter = std::nullopt;  // no clock measurement to wait for
    QPointer<SettingsForm> form = c.create();
    Watch(form);
    form->show();

    EXPECT_EQ(form->windowTitle(), c.caption);
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    // Hinted as decorations too: a title bar without menu or buttons.
    EXPECT_TRUE(fake->DecorationCalls.contains(
        FakePlatform::Decorations{static_cast<NativeWindow>(form->winId()), false, false, false}));
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(form->size(), QSize(c.width, c.height));
    EXPECT_EQ(form->pos(), QPoint(c.left, c.top));
    EXPECT_TRUE(form->cmdOK->isDefault());
    EXPECT_EQ(form->cmdOK->text(), c.ok);
    EXPECT_EQ(form->cmdCancel->text(), QStringLiteral("ｷｬﾝｾﾙ"));

    QTest::keyClick(form, Qt::Key_Escape);
    Flush();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(TakeDone());
}

TEST_P(EveryForm, EnterAcceptsAndTheBarComesBack) {
    const FormCase& c = GetParam();
    fake->TimeStampCounter = std::nullopt;
    QPointer<SettingsForm> form = c.create();
    Watch(form);
    form->show();
    QApplication::setActiveWindow(form);
    QTest::keyClick(form, Qt::Key_Return);
    Flush();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(TakeDone());
}

template <typename Form>
SettingsForm* Loaded() {
    auto* form = new Form;
    form->Load();
    return form;
}

// A form of a kind with a gauge per device, on a machine that has some.
template <typename Form>
SettingsForm* LoadedWithDevices() {
    static_cast<FakePlatform&>(CurrentPlatform()).PlayLinuxDevices();
    return Loaded<Form>();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, EveryForm,
    ::testing::Values(FormCase{"Option", Loaded<fOption>, QStringLiteral("KOVA　設定"), QStringLiteral("O  K"), 346,
                               228, 339, 270, false},
                      // Centred at its design width, then narrowed to 4290 twips: left of centre.
                      FormCase{"Memory", Loaded<fMemory>, QStringLiteral("KOVA - メモリーメーター設定"),
                               QStringLiteral("O   K"), 286, 257, 365, 255, true},
                      FormCase{"Cpu", Loaded<fCpu>, QStringLiteral("KOVA - CPUメーター設定"), QStringLiteral("O   K"),
                               393, 310, 315, 229, true},
                      FormCase{"Drive", Loaded<fDrive>, QStringLiteral("KOVA - ドライブメーター設定"),
                               QStringLiteral("O   K"), 544, 342, 240, 213, true},
                      FormCase{"Network", LoadedWithDevices<fNetwork>,
                               QStringLiteral("KOVA - ネットワークメーター設定"), QStringLiteral("O   K"), 576, 342,
                               224, 213, true},
                      FormCase{"Disk", LoadedWithDevices<fDisk>, QStringLiteral("KOVA - ディスクメーター設定"),
                               QStringLiteral("O   K"), 544, 314, 240, 227, true},
                      FormCase{"Resource", Loaded<fResource>, QStringLiteral("KOVA - ﾘｿｰｽﾒｰﾀｰ設定"),
                               QStringLiteral("O   K"), 388, 339, 318, 214, true},
                      FormCase{"Hosts", Loaded<fHosts>, QStringLiteral("KOVA - ホストメーター設定"),
                               QStringLiteral("O   K"), 615, 410, 204, 179, false},
                      FormCase{"Sensor", LoadedWithDevices<fSensor>, QStringLiteral("KOVA - 温度メーター設定"),
                               QStringLiteral("O   K"), 683, 342, 170, 213, true},
                      FormCase{"Battery", LoadedWithDevices<fBattery>, QStringLiteral("KOVA - バッテリーメーター設定"),
                               QStringLiteral("O   K"), 488, 342, 268, 213, true}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// Every colour box of every page is reached with Tab and takes Space to open
// the colour chooser; the chosen colour shows in the box. A form that
// chooses no colours has no colour box.
TEST_P(EveryForm, TabReachesEveryColourBoxAndSpaceChoosesItsColour) {
    const FormCase& c = GetParam();
    fake->TimeStampCounter = std::nullopt;
    QPointer<SettingsForm> form = c.create();
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    if (!c.colourBoxes) {
        EXPECT_TRUE(form->findChildren<ColourBox*>().isEmpty()) << c.name;
        form->cmdCancel->click();
        Flush();
        return;
    }
    // The pages of a form with pages, one after the other; the others have one.
    QList<QPushButton*> pages;
    if (auto* memory = qobject_cast<fMemory*>(form.data()))
        pages = {memory->optMemory[0], memory->optMemory[1], memory->optMemory[2]};
    if (pages.isEmpty()) pages << nullptr;
    uint32_t answer = 0x00102030;
    for (QPushButton* page : pages) {
        if (page) page->click();
        QList<ColourBox*> boxes;
        for (ColourBox* box : form->findChildren<ColourBox*>())
            if (box->isVisibleTo(form) && box->isEnabled()) boxes << box;
        ASSERT_FALSE(boxes.isEmpty()) << c.name;
        form->cmdOK->setFocus();
        QList<ColourBox*> reached;
        for (int tab = 0; tab < 60 && reached.size() < boxes.size(); ++tab) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            auto* box = qobject_cast<ColourBox*>(QApplication::focusWidget());
            if (!box || reached.contains(box)) continue;
            reached << box;
            ui.ColourAnswers.push_back(++answer);
            QTest::keyClick(box, Qt::Key_Space);
            EXPECT_EQ(box->Colour(), static_cast<int32_t>(answer)) << c.name;
            EXPECT_EQ(box->HexBox()->text(), ToHexColorText(static_cast<int32_t>(answer))) << c.name;
        }
        EXPECT_EQ(reached.size(), boxes.size()) << c.name << ": colour boxes Tab does not reach";
    }
    form->cmdCancel->click();
    Flush();
}

// The page and command buttons, filled when pressed, show which of them has
// the focus, pressed or not: the style alone shows none on a pressed one.
TEST_F(DialogTest, ToggleButtonsShowTheFocus) {
    QWidget window;
    QPushButton* other = new QPushButton(QStringLiteral("x"), &window);
    QPushButton* toggle = MakeToggleButton(QStringLiteral("メーター"), &window);
    other->setGeometry(0, 0, 60, 24);
    toggle->setGeometry(0, 30, 60, 24);
    window.resize(80, 60);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (bool pressed : {false, true}) {
        toggle->setChecked(pressed);
        other->setFocus();
        ASSERT_TRUE(WaitFor([&] { return other->hasFocus(); }));
        const QImage without = toggle->grab().toImage();
        QTest::keyClick(other, Qt::Key_Tab);
        ASSERT_TRUE(toggle->hasFocus());
        const QImage with = toggle->grab().toImage();
        // A frame one can see: pixels that changed by a good part of the grey scale.
        int plain = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                plain += std::abs(qGray(with.pixel(x, y)) - qGray(without.pixel(x, y))) >= 64;
        EXPECT_GE(plain, toggle->width()) << (pressed ? "pressed" : "released");
    }
}

// The menu's way in: the form is shown, modeless, and reports once that it is
// done, while it is still up, when OK ends it.
TEST_F(DialogTest, ShowSettingsDialogShowsTheChosenForm) {
    int done = 0;
    bool visibleWhenDone = false;
    QPointer<fMemory> form;
    ShowSettingsDialog(DialogFor(MeterKind::Memory), [&] {
        ++done;
        visibleWhenDone = form && form->isVisible();
    });
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<fMemory*>(w)) form = m;
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(done, 0);
    QTest::mouseClick(form->cmdOK, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(visibleWhenDone);
}

// Every kind whose class is built has its own form; the options dialog is the
// one without a kind. Cancel ends each and reports it.
TEST_F(DialogTest, EveryBuiltKindOpensItsOwnDialog) {
    fake->PlayWindows9x();
    fake->TimeStampCounter = std::nullopt;  // no clock measurement to wait for
    QStringList titles;
    for (const MeterKindInfo& kind : MeterKinds()) {
        SCOPED_TRACE(kind.FileName);
        EXPECT_EQ(HasSettingsDialog(kind.Kind), kind.Create != nullptr);
        if (!kind.Create) continue;
        int done = 0;
        ShowSettingsDialog(DialogFor(kind.Kind), [&] { ++done; });
        SettingsForm* form = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<SettingsForm*>(w); f && f->isVisible()) form = f;
        ASSERT_NE(form, nullptr);
        titles << form->windowTitle();
        QTest::mouseClick(form->cmdCancel, Qt::LeftButton);
        Flush();
        EXPECT_EQ(done, 1);
    }
    titles.removeDuplicates();
    EXPECT_EQ(titles.size(), std::count_if(MeterKinds().begin(), MeterKinds().end(),
                                           [](const MeterKindInfo& k) { return k.Create != nullptr; }))
        << "each kind has a form of its own";
}

}  // namespace
