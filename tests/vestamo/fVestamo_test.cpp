/*
 * Tests for the fVestamo skin editor window, driven through its control accessors against a
 * temporary folder, a fake platform and a recording UI that queues answers and records each
 * message, prompt and colour chooser. Each test writes KOVA.ini and the .kvs skin files first and
 * only then constructs the window, because construction already reads the stored place, skin
 * folder and current skin. The tests then click, select or type, and check what the controls show
 * and what saving or closing wrote back to the files. Closing is where KOVA.ini is written, so
 * most checks on it follow a close.
 */
#include "vestamo/fVestamo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStringEncoder>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <ostream>

#include "common/ProgramFolder.h"
#include "common/UiSeam.h"
#include "common/mFunction.h"
#include "common/mIniFile.h"
#include "common/mSkinFile.h"
#include "platform/fake/FakePlatform.h"
#include "tests/support/RecordingUi.h"
#include "tests/support/ScopedRestore.h"
#include "tests/support/TempFolder.h"
#include "vestamo/NumUpDown.h"

// Let failure messages show a QString as quoted text and a list joined by bars, instead of gtest's
// default byte dump.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(QStringLiteral(" | ")).toStdString(); }

namespace {

// The code the editor shows and saves for a switched-off title bar or frame; as a signed 32-bit
// value it is written to the file as -2147483633 (see the TitleBar and Outer keys checked below).
constexpr int32_t ButtonFace = static_cast<int32_t>(0x8000000F);

// Each test gets a fresh folder, fake platform and recording UI; the ScopedRestore members put
// PlatformId and WindowsVersionName back after the test, and the destructor restores the
// application title.
class fVestamoTest : public ::testing::Test {
protected:
    // The title is saved before it is replaced so that the destructor can restore it; "Vestamo" is
    // the title the tests expect on every message box.
    fVestamoTest() : savedTitle_(AppTitle()) {
        SetAppTitle(QStringLiteral("Vestamo"));
        // The tests treat this folder's Skin as the program folder's skin folder: it is the folder
        // expected when no usable folder is stored.
        QDir(folder.Path()).mkpath(QStringLiteral("Skin"));
        // A Linux machine: NT family, no old Windows name; translucency where the platform offers it.
        fake->Version = VersionInfo{5 + LinuxKernelMajorOffset, 15, 0, 2};
    }
    ~fVestamoTest() override { SetAppTitle(savedTitle_); }

    // The name goes into the path unchanged, so " Mine " maps to a file whose name keeps both
    // spaces.
    QString SkinFile(const QString& name) const { return folder.File(QStringLiteral("Skin/") + name + ".kvs"); }
    void WriteSkin(const QString& name, const SkinSettingsRecord& s) const {
        // Version "0.20" is the value the tests later expect under Version/SkinVer.
        SaveSkinFile(SkinFile(name), s, QStringLiteral("0.20"));
    }
    QString Ini() const { return folder.File(QStringLiteral("KOVA.ini")); }
    void SetCurrentSkin(const QString& name) const {
        // Skin/FileName names the skin that the editor selects when it opens.
        WriteIniString(QStringLiteral("Skin"), QStringLiteral("FileName"), name, Ini());
    }
    // The window is returned unshown; only tests that need focus, clicks or decorations call
    // show().
    std::unique_ptr<fVestamo> Open() { return std::make_unique<fVestamo>(); }
    QString Key(const QString& file, const QString& section, const QString& key) const {
        return ReadIniString(section, key, QStringLiteral("<none>"), file);
    }
    // Collects the entries in display order, so a comparison with a list also checks how the names
    // are sorted.
    QStringList ListEntries(const fVestamo& f) const {
        QStringList l;
        for (int i = 0; i < f.cmbSkinList()->count(); ++i) l << f.cmbSkinList()->itemText(i);
        return l;
    }

    TempFolder folder;
    ScopedFakePlatform fake;
    RecordingUi ui;

private:
    ScopedRestore<PlatformFamily> platformId_{PlatformId};
    ScopedRestore<QString> versionName_{WindowsVersionName};
    QString savedTitle_;
};

// A small phantom skin with four distinct colours, so that each colour box and hex box can be told
// apart; only the title bar and frame switches vary.
SkinSettingsRecord Skin(bool title, bool frame) {
    SkinSettingsRecord s;
    s.Size = SkinSize::Small;
    s.Mode = SkinMode::Phantom;
    s.Fader = true;
    s.Transparency = 200;
    s.Clear = true;
    s.TitleBar = title;
    s.TitleBackColor = 0x112233;
    s.TitleForeColor = 0x445566;
    s.BackColor = 0x778899;
    s.OuterFrame = frame;
    s.FrameColor = 0x0A0B0C;
    return s;
}

// Traced in pixels: 6585/15 = 439 by 3900/15 = 260; 4388/15 = 292 and 3810/15 = 254. Closing
// writes the pixel place times 15, so Top comes back as 3810 while Left becomes 292*15 = 4380, not
// 4388.
TEST_F(fVestamoTest, WithoutIniOpensCentredReportsTheMissingDefaultAndWritesAllFourKeys) {
    auto f = Open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Vestamo for KOVA"));
    EXPECT_EQ(f->size(), QSize(6585 / 15, 3900 / 15));
    // (768 * 15) \ 2 - 3900 \ 2 = 3810 twips; (1024 * 15) \ 2 - 6585 \ 2 = 4388 twips.
    EXPECT_EQ(f->pos(), QPoint(4388 / 15, 3810 / 15));
    // The message names the full path of the skin Default in the skin folder, as no skin file
    // exists.
    const QString expected =
        QStringLiteral("ｽｷﾝﾌｧｲﾙ ") + SkinFile(QStringLiteral("Default")) + QStringLiteral(" が見つかりません。");
    ASSERT_EQ(ui.Messages.size(), 1);
    EXPECT_EQ(ui.Messages[0].Text, expected);
    EXPECT_EQ(ui.Messages[0].Buttons, MsgButtons::Ok);
    EXPECT_EQ(ui.Messages[0].Title, QStringLiteral("Vestamo"));
    // Initial state of the controls.
    EXPECT_EQ(f->cmbSize()->currentIndex(), -1);
    EXPECT_EQ(f->cmbMode()->currentIndex(), -1);
    EXPECT_FALSE(f->chkTitleBar()->isChecked());
    EXPECT_FALSE(f->chkOuterFrame()->isChecked());
    EXPECT_FALSE(f->chkClear()->isChecked());
    // 64 is the spin control's value before any load; the same 64 is saved when nothing else set
    // it.
    EXPECT_EQ(f->numClear()->Value(), 64);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f->txtHexColor(i)->text(), QStringLiteral("FFFFFF"));
    EXPECT_FALSE(f->chkFade()->isEnabled());

    f->close();
    // New keys land at the end of their section, new sections at the end of
    // the file: the file shows the order of the writes.
    const QStringList lines = QString::fromUtf8(folder.Read(QStringLiteral("KOVA.ini")))
                                  .split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    // Expected order: the Vestamo section with Top before Left, then the Skin section with Folder
    // before FileName.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("[Vestamo]"), QStringLiteral("Top=3810"), QStringLiteral("Left=4380"),
                                  QStringLiteral("[Skin]"), QStringLiteral("Folder=") + folder.File("Skin"),
                                  QStringLiteral("FileName=Default")}));
}

// A fixed window with its window menu and close box, no minimise or maximise
// button, in Qt's flags and in the decorations hinted to the window manager.
TEST_F(fVestamoTest, TitleBarOffersMenuAndCloseOnly) {
    auto f = Open();
    f->show();
    // Qt::WindowFlags are checked bit by bit; the minimise and maximise hints must both be clear.
    const Qt::WindowFlags flags = f->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Exactly one decoration call, for this window's native id.
    EXPECT_EQ(fake->DecorationCalls,
              (QList<FakePlatform::Decorations>{{static_cast<NativeWindow>(f->winId()), true, false, false}}));
    f->close();
}

// Stored in twips: Left 3000/15 = 200 and Top 1500/15 = 100 give QPoint(200, 100). The skins are
// created in the order b, A, c, so the list order comes from sorting.
TEST_F(fVestamoTest, StartUpReadsPlaceFolderAndSkinAndListsNamesSorted) {
    const QString other = folder.File(QStringLiteral("Other"));
    QDir().mkpath(other);
    for (const char* n : {"b", "A", "c"}) SaveSkinFile(other + "/" + n + ".kvs", Skin(true, true), "0.20");
    WriteIniLong("Vestamo", "Top", 1500, Ini());
    WriteIniLong("Vestamo", "Left", 3000, Ini());
    WriteIniString("Skin", "Folder", other, Ini());
    SetCurrentSkin(QStringLiteral("b"));
    auto f = Open();
    EXPECT_TRUE(ui.Messages.isEmpty());
    EXPECT_EQ(f->pos(), QPoint(200, 100));
    EXPECT_EQ(ListEntries(*f), (QStringList{"A", "b", "c"}));
    EXPECT_EQ(f->cmbSkinList()->currentText(), QStringLiteral("b"));
    EXPECT_EQ(f->SkinPath(), other + "/b.kvs");
    // Index 1 in both lists matches the Small size and Phantom mode of Skin(); index 0 of the size
    // list is Large, as the close test confirms.
    EXPECT_EQ(f->cmbSize()->currentIndex(), 1);
    EXPECT_EQ(f->cmbMode()->currentIndex(), 1);
    EXPECT_EQ(f->txtHexColor(2)->text(), QStringLiteral("778899"));
}

// A current skin with no file: one message naming its path, no entry selected, but the name stays
// current and Save writes to Gone.kvs.
TEST_F(fVestamoTest, MissingCurrentSkinKeepsTheNameAndSavesIntoThatFile) {
    WriteSkin(QStringLiteral("Blue"), Skin(true, true));
    SetCurrentSkin(QStringLiteral("Gone"));
    auto f = Open();
    ASSERT_EQ(ui.Messages.size(), 1);
    EXPECT_TRUE(ui.Messages[0].Text.contains(SkinFile(QStringLiteral("Gone"))));
    EXPECT_EQ(f->cmbSkinList()->currentIndex(), -1);
    EXPECT_EQ(f->SkinName(), QStringLiteral("Gone"));
    f->cmdSave()->click();
    // Nothing was loaded: size and mode -1, the controls' initial values.
    const QString saved = SkinFile(QStringLiteral("Gone"));
    // With nothing loaded the save writes the controls' initial state: -1 for the empty lists, 64,
    // False and the 0.20 version.
    EXPECT_EQ(Key(saved, "Main", "Size"), QStringLiteral("-1"));
    EXPECT_EQ(Key(saved, "Main", "Mode"), QStringLiteral("-1"));
    EXPECT_EQ(Key(saved, "Main", "Transparency"), QStringLiteral("64"));
    EXPECT_EQ(Key(saved, "Main", "Clear"), QStringLiteral("False"));
    EXPECT_EQ(Key(saved, "TitleBar", "Title"), QStringLiteral("False"));
    EXPECT_EQ(Key(saved, "Version", "SkinVer"), QStringLiteral("0.20"));
}

// Values with no matching list entry leave the lists unselected rather than clamped to an entry.
TEST_F(fVestamoTest, SizeOrModeNamingNoEntryShowsNoSelection) {
    SkinSettingsRecord s = Skin(true, true);
    s.Size = static_cast<SkinSize>(5);
    s.Mode = static_cast<SkinMode>(-7);
    WriteSkin(QStringLiteral("Default"), s);
    auto f = Open();
    EXPECT_EQ(f->cmbSize()->currentIndex(), -1);
    EXPECT_EQ(f->cmbMode()->currentIndex(), -1);
}

// Contrast with the next test: turning the switches off by loading a skin after start-up does
// disable the controls and grey the boxes.
TEST_F(fVestamoTest, TitleBandOffAtStartLeavesItsControlsEnabledWithTheSkinColours) {
    WriteSkin(QStringLiteral("Default"), Skin(false, false));
    auto f = Open();
    // The boxes were already clear: no handling ran.
    EXPECT_TRUE(f->picColor(0)->isEnabled());
    EXPECT_TRUE(f->lblTitle(1)->isEnabled());
    EXPECT_EQ(f->picColor(0)->Colour(), 0x112233);
    EXPECT_EQ(f->picColor(3)->Colour(), 0x0A0B0C);
    EXPECT_TRUE(f->picColor(3)->isEnabled());
}

// QComboBox::activated is emitted only for user choices, not by setCurrentIndex, so each test sets
// the index and then emits it to stand for a user's pick.
TEST_F(fVestamoTest, LoadingTurnsTitleBandAndFrameOnAndOff) {
    WriteSkin(QStringLiteral("On"), Skin(true, true));
    WriteSkin(QStringLiteral("Off"), Skin(false, false));
    SetCurrentSkin(QStringLiteral("On"));
    auto f = Open();
    EXPECT_TRUE(f->chkTitleBar()->isChecked());
    EXPECT_TRUE(f->picColor(0)->isEnabled());
    EXPECT_EQ(f->picColor(1)->Colour(), 0x445566);

    const int off = f->cmbSkinList()->findText(QStringLiteral("Off"));
    f->cmbSkinList()->setCurrentIndex(off);
    emit f->cmbSkinList()->activated(off);
    EXPECT_EQ(f->SkinName(), QStringLiteral("Off"));
    for (QWidget* w : {static_cast<QWidget*>(f->lblTitle(1)), static_cast<QWidget*>(f->lblTitle(2)),
                       static_cast<QWidget*>(f->picColor(0)), static_cast<QWidget*>(f->picColor(1)),
                       static_cast<QWidget*>(f->txtHexColor(0)), static_cast<QWidget*>(f->txtHexColor(1)),
                       static_cast<QWidget*>(f->lblTitle(6)), static_cast<QWidget*>(f->picColor(3)),
                       static_cast<QWidget*>(f->txtHexColor(3))})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    // While a group is off its colour boxes show ButtonFace, but the hex boxes keep the loaded
    // skin's codes.
    EXPECT_EQ(f->picColor(0)->Colour(), ButtonFace);
    EXPECT_EQ(f->picColor(1)->Colour(), ButtonFace);
    EXPECT_EQ(f->picColor(3)->Colour(), ButtonFace);
    EXPECT_EQ(f->txtHexColor(0)->text(), QStringLiteral("112233"));  // hex boxes keep the skin's colours
    EXPECT_TRUE(f->picColor(2)->isEnabled());

    // Saving with both off writes "False" and the button-face code.
    f->cmdSave()->click();
    const QString saved = SkinFile(QStringLiteral("Off"));
    EXPECT_EQ(Key(saved, "TitleBar", "Title"), QStringLiteral("False"));
    EXPECT_EQ(Key(saved, "TitleBar", "BackColor"), QStringLiteral("-2147483633"));
    EXPECT_EQ(Key(saved, "TitleBar", "ForeColor"), QStringLiteral("-2147483633"));
    EXPECT_EQ(Key(saved, "Outer", "Frame"), QStringLiteral("False"));
    EXPECT_EQ(Key(saved, "Outer", "Color"), QStringLiteral("-2147483633"));
    // The background group has no switch, so 0x778899 is saved as its decimal value 7833753.
    EXPECT_EQ(Key(saved, "BackGround", "BackColor"), QString::number(0x778899));

    // Turning the title bar back on restores the loaded colour 0x112233 to its box.
    f->chkTitleBar()->click();
    EXPECT_TRUE(f->picColor(0)->isEnabled());
    EXPECT_EQ(f->picColor(0)->Colour(), 0x112233);
}

// A click opens the chooser with the box's colour and the window as owner; the picked colour goes
// to the box and the hex box, while LoadedSkin keeps the file's colour.
TEST_F(fVestamoTest, PickedColourIsShownSavedAndReplacedByTheLoadedOneOnRecheck) {
    WriteSkin(QStringLiteral("Default"), Skin(true, true));
    auto f = Open();
    f->show();
    ui.ColourAnswers.push_back(0x00FF00);
    QTest::mouseClick(f->picColor(0), Qt::LeftButton);
    ASSERT_EQ(ui.ColourStarts.size(), 1);
    EXPECT_EQ(ui.ColourStarts[0], 0x112233u);
    EXPECT_EQ(ui.ColourOwners[0], f.get());
    EXPECT_EQ(f->picColor(0)->Colour(), 0x00FF00);
    EXPECT_EQ(f->txtHexColor(0)->text(), QStringLiteral("00FF00"));
    EXPECT_EQ(f->LoadedSkin().TitleBackColor, 0x112233);

    f->chkTitleBar()->click();  // off
    QTest::mouseClick(f->picColor(0), Qt::LeftButton);
    EXPECT_EQ(ui.ColourStarts.size(), 1);  // a disabled box takes no clicks
    f->chkTitleBar()->click();             // on again
    // Rechecking puts the loaded colour back in the box, yet the hex box keeps the picked 00FF00.
    EXPECT_EQ(f->picColor(0)->Colour(), 0x112233);
    EXPECT_EQ(f->txtHexColor(0)->text(), QStringLiteral("00FF00"));

    // A cancelled chooser changes nothing.
    QTest::mouseClick(f->picColor(2), Qt::LeftButton);
    EXPECT_EQ(f->picColor(2)->Colour(), 0x778899);
}

// On the 9x family the translucency group is disabled and the save writes its initial values
// (False, False, 64) instead of the skin's True, True and 200, while Size still comes from the
// skin.
TEST_F(fVestamoTest, NinetyFiveFamilyDisablesTranslucencyAndSavesItsInitialValues) {
    fake->PlayWindows9x();
    WriteSkin(QStringLiteral("Default"), Skin(true, true));
    auto f = Open();
    EXPECT_FALSE(f->fraWinXP()->isEnabled());
    EXPECT_FALSE(f->chkClear()->isEnabled());
    EXPECT_FALSE(f->numClear()->Enabled());
    f->cmdSave()->click();
    const QString saved = SkinFile(QStringLiteral("Default"));
    EXPECT_EQ(Key(saved, "Main", "Fader"), QStringLiteral("False"));
    EXPECT_EQ(Key(saved, "Main", "Clear"), QStringLiteral("False"));
    EXPECT_EQ(Key(saved, "Main", "Transparency"), QStringLiteral("64"));
    EXPECT_EQ(Key(saved, "Main", "Size"), QStringLiteral("1"));
}

// Usable translucency controls follow the skin, with a compositor or without
// one: a skin selected and saved untouched keeps every byte of its file.
TEST_F(fVestamoTest, AnUntouchedSkinIsSavedAsItWasWithOrWithoutACompositor) {
    // Each pass rewrites both skins, so both passes compare against the same bytes; Default is
    // deliberately different, so each skin is only reached by selecting it.
    SkinSettingsRecord faded;  // Fader True, Transparency 128, Clear True
    SkinSettingsRecord plain = Skin(true, true);
    plain.Fader = false;
    plain.Clear = false;
    plain.Transparency = 200;
    WriteSkin(QStringLiteral("Default"), Skin(false, false));
    for (bool compositor : {false, true}) {
        fake->Translucent = compositor;
        WriteSkin(QStringLiteral("Faded"), faded);
        WriteSkin(QStringLiteral("Plain"), plain);
        auto f = Open();
        // The clear switch stays usable whether or not the fake reports translucency.
        EXPECT_TRUE(f->chkClear()->isEnabled());
        for (const QString& name : {QStringLiteral("Faded"), QStringLiteral("Plain")}) {
            const QByteArray before = folder.Read(QStringLiteral("Skin/") + name + ".kvs");
            const int entry = f->cmbSkinList()->findText(name);
            f->cmbSkinList()->setCurrentIndex(entry);
            emit f->cmbSkinList()->activated(entry);
            f->cmdSave()->click();
            EXPECT_EQ(folder.Read(QStringLiteral("Skin/") + name + ".kvs"), before)
                << name.toStdString() << (compositor ? " with" : " without") << " a compositor";
        }
        EXPECT_TRUE(f->chkClear()->isEnabled());
    }
}

// A skin folder that is not there (KOVA.ini from Windows, a moved copy): the
// program folder's Skin is listed, its skin loaded, and closing writes it.
TEST_F(fVestamoTest, AStoredSkinFolderThatIsNotThereMeansTheProgramFolders) {
    // A Windows path that cannot exist here stands for a stored folder that is missing.
    WriteSkin(QStringLiteral("Blue"), Skin(true, true));
    WriteIniString("Skin", "Folder", QStringLiteral("C:\\Program Files\\KOVA\\Skin"), Ini());
    SetCurrentSkin(QStringLiteral("Blue"));
    auto f = Open();
    EXPECT_TRUE(ui.Messages.isEmpty());
    EXPECT_EQ(f->SkinFolder(), folder.File("Skin"));
    EXPECT_EQ(ListEntries(*f), QStringList{"Blue"});
    EXPECT_EQ(f->cmbSkinList()->currentText(), QStringLiteral("Blue"));
    EXPECT_EQ(f->txtHexColor(2)->text(), QStringLiteral("778899"));
    f->close();
    // Closing replaces the stored Windows path with the folder that was actually used.
    EXPECT_EQ(Key(Ini(), "Skin", "Folder"), folder.File("Skin"));
}

// A stored place where the title bar would show on no monitor (one removed
// since) opens the window centred, as with no place stored; closing then
// keeps that place. The offscreen platform has one monitor.
TEST_F(fVestamoTest, APlaceOffEveryMonitorOpensCentred) {
    // The monitor's edges are converted to twips one pixel past its last column and row, as the
    // stored place is kept in twips.
    const QRect monitor = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    // A left edge 100 pixels inside this edge still leaves enough title bar to grab; 20 pixels
    // does not.
    const int right = (monitor.right() + 1) * 15;
    const int bottom = (monitor.bottom() + 1) * 15;
    const QPoint centred(4388 / 15, 3810 / 15);
    struct Case {
        int32_t top, left;  // twips
        QPoint expected;
    } cases[] = {
        {1500, 3000, {200, 100}},                           // on the monitor
        {1500, right - 100 * 15, {right / 15 - 100, 100}},  // mostly off, a grip of the title bar left
        {1500, right + 1200 * 15, centred},                 // a monitor to the right, removed since
        {1500, right - 20 * 15, centred},                   // 20 pixels of title bar: too little to take hold of
        {-3000, 3000, centred},                             // above
        {bottom, 3000, centred},                            // below
        {bottom - 20 * 15, 3000, centred},                  // the title bar cut by the bottom edge
    };
    // Each case opens and closes once; closing writes the place actually used, so a centred case
    // leaves the centred place in KOVA.ini rather than the stored one.
    for (const Case& c : cases) {
        WriteIniLong("Vestamo", "Top", c.top, Ini());
        WriteIniLong("Vestamo", "Left", c.left, Ini());
        auto f = Open();
        EXPECT_EQ(f->pos(), c.expected) << c.top << ", " << c.left;
        f->close();
        EXPECT_EQ(ReadIniLong("Vestamo", "Top", 0, Ini()), c.expected.y() * 15) << c.top << ", " << c.left;
        EXPECT_EQ(ReadIniLong("Vestamo", "Left", 0, Ini()), c.expected.x() * 15) << c.top << ", " << c.left;
    }
}

// 300 lies beyond the spin control's range: the text box shows 255 while Value() keeps 300, and
// the save writes 300 back.
TEST_F(fVestamoTest, TranslucencyValueBeyondMaxShowsMaxAndIsSavedUnchanged) {
    fake->Translucent = true;
    SkinSettingsRecord s = Skin(true, true);
    s.Transparency = 300;
    s.Fader = true;
    WriteSkin(QStringLiteral("Default"), s);
    auto f = Open();
    f->show();
    EXPECT_TRUE(f->chkClear()->isChecked());
    EXPECT_TRUE(f->chkFade()->isChecked());
    EXPECT_EQ(f->numClear()->TextBox()->text(), QStringLiteral("255"));
    EXPECT_EQ(f->numClear()->Value(), 300);
    f->cmdSave()->click();
    EXPECT_EQ(Key(SkinFile("Default"), "Main", "Transparency"), QStringLiteral("300"));
    EXPECT_EQ(Key(SkinFile("Default"), "Main", "Fader"), QStringLiteral("True"));
    // Clearing the box disables the spin control.
    f->chkClear()->click();
    EXPECT_FALSE(f->numClear()->Enabled());
}

// Version 5.1 with Translucent false: the translucency values are still loaded.
TEST_F(fVestamoTest, WindowsXpLoadsTranslucencyWithoutAskingThePlatform) {
    fake->Version = VersionInfo{5, 1, 2600, 2};
    fake->Translucent = false;
    WriteSkin(QStringLiteral("Default"), Skin(true, true));
    auto f = Open();
    EXPECT_TRUE(f->chkClear()->isChecked());
    EXPECT_EQ(f->numClear()->Value(), 200);
}

// The box was already clear at load, so no handling ran and the spin control keeps its enabled
// state and the skin's 100.
TEST_F(fVestamoTest, TranslucencyOffAtStartLeavesTheSpinControlEnabled) {
    fake->Translucent = true;
    SkinSettingsRecord s = Skin(true, true);
    s.Clear = false;
    s.Transparency = 100;
    WriteSkin(QStringLiteral("Default"), s);
    auto f = Open();
    EXPECT_FALSE(f->chkClear()->isChecked());
    EXPECT_TRUE(f->numClear()->Enabled());
    EXPECT_EQ(f->numClear()->Value(), 100);
}

// The file is removed only after start-up, so the entry still appears in the list; selecting it
// loads nothing (the title bar stays checked from Default) and shows no message, but closing
// stores its name.
TEST_F(fVestamoTest, SelectingAnEntryWhoseFileIsGoneLoadsNothingButTakesTheName) {
    WriteSkin(QStringLiteral("Default"), Skin(true, true));
    WriteSkin(QStringLiteral("Gone"), Skin(false, false));
    auto f = Open();
    QFile::remove(SkinFile(QStringLiteral("Gone")));
    const int gone = f->cmbSkinList()->findText(QStringLiteral("Gone"));
    f->cmbSkinList()->setCurrentIndex(gone);
    emit f->cmbSkinList()->activated(gone);
    EXPECT_EQ(f->SkinName(), QStringLiteral("Gone"));
    EXPECT_TRUE(f->chkTitleBar()->isChecked());
    EXPECT_TRUE(ui.Messages.isEmpty());
    f->close();
    EXPECT_EQ(Key(Ini(), "Skin", "FileName"), QStringLiteral("Gone"));
}

// An answer of spaces and a cancelled prompt (nullopt) each ask once and then stop: no file, no
// message.
TEST_F(fVestamoTest, SaveUnderANameOfSpacesOrCancelledDoesNothing) {
    WriteSkin(QStringLiteral("Default"), Skin(true, true));
    auto f = Open();
    ui.InputAnswers.push_back(QStringLiteral("   "));
    ui.InputAnswers.push_back(std::nullopt);
    f->cmdMakeSkin()->click();
    f->cmdMakeSkin()->click();
    EXPECT_EQ(ui.InputPrompts, (QStringList{QStringLiteral("スキン名を入力してください。"),
                                            QStringLiteral("スキン名を入力してください。")}));
    EXPECT_EQ(QDir(folder.File("Skin")).entryList(QDir::Files), QStringList{"Default.kvs"});
    EXPECT_TRUE(ui.Messages.isEmpty());
}

// The file takes the name as typed, the new entry joins the sorted list, and the selection,
// current name, path and stored FileName all stay Default.
TEST_F(fVestamoTest, SaveUnderANewNameAddsItSortedUnselectedAndKeepsTheCurrentSkin) {
    WriteSkin(QStringLiteral("Default"), Skin(true, true));
    WriteSkin(QStringLiteral("zeta"), Skin(true, true));
    auto f = Open();
    f->cmbSize()->setCurrentIndex(0);
    ui.InputAnswers.push_back(QStringLiteral(" Mine "));
    f->cmdMakeSkin()->click();
    const QString path = SkinFile(QStringLiteral(" Mine "));  // the answer as typed, spaces kept
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(Key(path, "Main", "Size"), QStringLiteral("0"));
    EXPECT_EQ(ListEntries(*f), (QStringList{" Mine ", "Default", "zeta"}));
    EXPECT_EQ(f->cmbSkinList()->currentText(), QStringLiteral("Default"));
    EXPECT_EQ(f->SkinName(), QStringLiteral("Default"));
    EXPECT_EQ(f->SkinPath(), SkinFile(QStringLiteral("Default")));
    f->close();
    EXPECT_EQ(Key(Ini(), "Skin", "FileName"), QStringLiteral("Default"));
}

// No leaves Old.kvs byte for byte; Yes overwrites it with the controls, which hold Default's title
// bar switched on, and the list is not given a second Old.
TEST_F(fVestamoTest, SaveUnderAnExistingNameAsksAndOverwritesOnlyOnYes) {
    WriteSkin(QStringLiteral("Default"), Skin(true, true));
    WriteSkin(QStringLiteral("Old"), Skin(false, false));
    auto f = Open();
    const QByteArray before = folder.Read(QStringLiteral("Skin/Old.kvs"));
    ui.InputAnswers.push_back(QStringLiteral("Old"));
    ui.Answers.push_back(MsgAnswer::No);
    f->cmdMakeSkin()->click();
    ASSERT_EQ(ui.Messages.size(), 1);
    // The text joins the path to the rest with a full-width space and puts the question on a
    // second line after CRLF.
    EXPECT_EQ(ui.Messages[0].Text, SkinFile(QStringLiteral("Old")) + QStringLiteral("　が存在します。") + "\r\n" +
                                       QStringLiteral("上書きしますか？"));
    EXPECT_EQ(ui.Messages[0].Buttons, MsgButtons::YesNo);
    EXPECT_EQ(folder.Read(QStringLiteral("Skin/Old.kvs")), before);

    ui.InputAnswers.push_back(QStringLiteral("Old"));
    ui.Answers.push_back(MsgAnswer::Yes);
    f->cmdMakeSkin()->click();
    EXPECT_EQ(Key(SkinFile("Old"), "TitleBar", "Title"), QStringLiteral("True"));
    EXPECT_EQ(ListEntries(*f), (QStringList{"Default", "Old"}));
}

// Each name that leaves or names a folder gets one message and no file; neither a file beside the
// Skin folder nor a "...kvs" appears, and the list stays unchanged.
TEST_F(fVestamoTest, SaveUnderANameOutsideTheSkinFolderIsRefused) {
    WriteSkin(QStringLiteral("Default"), Skin(true, true));
    auto f = Open();
    for (const char* name : {"../escape", "sub/name", ".."}) {
        ui.InputAnswers.push_back(QString::fromUtf8(name));
        f->cmdMakeSkin()->click();
    }
    EXPECT_EQ(ui.Messages.size(), 3);
    EXPECT_FALSE(QFile::exists(folder.File("escape.kvs")));
    EXPECT_FALSE(QFile::exists(folder.File("...kvs")));
    EXPECT_EQ(ListEntries(*f), QStringList{"Default"});
}

TEST_F(fVestamoTest, VersionBox) {
    // With no skin file, opening already queued the missing-skin message, so the list is cleared
    // first.
    auto f = Open();
    ui.Messages.clear();
    f->cmdVersion()->click();
    ASSERT_EQ(ui.Messages.size(), 1);
    EXPECT_TRUE(ui.Messages[0].Text.startsWith(QStringLiteral("Vestamo for KOVA  Version 0.20\r\n\r\n")));
    EXPECT_GT(ui.Messages[0].Text.size(), QStringLiteral("Vestamo for KOVA  Version 0.20\r\n\r\n").size());
    EXPECT_EQ(ui.Messages[0].Title, QStringLiteral("バージョン情報"));
    EXPECT_EQ(ui.Messages[0].Icon, MsgIcon::Information);
    EXPECT_FALSE(f->cmdVersion()->toolTip().isEmpty());
    EXPECT_EQ(f->cmdMakeSkin()->toolTip(), QStringLiteral("名前を付けて保存"));
    EXPECT_EQ(f->cmdSave()->toolTip(), QStringLiteral("上書き保存"));
}

// Records what KOVA.ini holds at the moment a program is started.
class StartWatchingPlatform : public FakePlatform {
public:
    QString Ini;
    QString FileNameAtStart;
    // Reads FileName at the moment of the start and then hands on to the fake, which records the
    // program and its arguments.
    bool StartProgram(const QString& program, const QStringList& arguments) override {
        FileNameAtStart = ReadIniString(QStringLiteral("Skin"), QStringLiteral("FileName"), QString(), Ini);
        return FakePlatform::StartProgram(program, arguments);
    }
};

// Selecting Blue and clicking the button must store Blue before kova is started, start kova from
// the executable's folder with no arguments, report nothing when the start fails, and leave the
// editor open.
TEST_F(fVestamoTest, StartingKovaWritesTheSkinNameFirstAndStartsKovaBesideTheProgram) {
    WriteSkin(QStringLiteral("Default"), Skin(true, true));
    WriteSkin(QStringLiteral("Blue"), Skin(true, true));
    StartWatchingPlatform platform;
    platform.Ini = Ini();
    platform.StartProgramResult = false;  // a failed start is not reported
    // The previous platform is kept to be put back after the block, so the window is destroyed
    // while this platform is still current.
    Platform* previous = CurrentPlatformOrNull();
    SetCurrentPlatform(&platform);
    {
        auto f = Open();
        f->show();
        const int blue = f->cmbSkinList()->findText(QStringLiteral("Blue"));
        f->cmbSkinList()->setCurrentIndex(blue);
        emit f->cmbSkinList()->activated(blue);
        ui.Messages.clear();
        f->cmdKova()->click();
        ASSERT_EQ(platform.ProgramsStarted.size(), 1);
        EXPECT_EQ(platform.ProgramsStarted[0].first, PathJoin(ExecutableFolder(), QStringLiteral("kova")));
        EXPECT_TRUE(platform.ProgramsStarted[0].second.isEmpty());
        EXPECT_EQ(platform.FileNameAtStart, QStringLiteral("Blue"));
        EXPECT_TRUE(platform.ShellOpened.isEmpty());
        EXPECT_TRUE(ui.Messages.isEmpty());
        EXPECT_TRUE(f->isVisible());  // Vestamo stays open
    }
    SetCurrentPlatform(previous);
}

// KOVA.ini as the Windows programs left it, CP932 with CRLF, its skin name
// ending in bytes the code page has no character for and a lead byte whose
// trail byte is gone: opening and closing the editor leaves every byte.
TEST_F(fVestamoTest, OpeningAndClosingLeavesKovaIniByteForByte) {
    // A first open and close adds the place and folder; the file is then rewritten line by line as
    // CP932 with CRLF, with raw bytes added to the FileName line, before the real check.
    WriteIniString("Meter", "Order", QStringLiteral("メモリー CPU ドライブ"), Ini());
    SetCurrentSkin(QStringLiteral("既定"));
    Open()->close();  // its place and folder written as closing writes them
    QStringEncoder cp932("windows-31j");
    QByteArray before;
    for (const QString& line : QString::fromUtf8(folder.Read("KOVA.ini")).split(u'\n', Qt::SkipEmptyParts)) {
        QByteArray bytes = cp932.encode(line);
        if (bytes.startsWith("FileName=")) bytes += "\x80\xA0\xFD\x83";
        before += bytes + "\r\n";
    }
    folder.Write("KOVA.ini", before);
    auto f = Open();
    // The name read back from those bytes is the one asserted here.
    EXPECT_EQ(f->SkinPath(), SkinFile(QStringLiteral("既定") + QString(3, QChar(0x7F))));
    f->cmdKova()->click();  // writes the skin name first
    // Both the Kova button's write of the skin name and the close must reproduce the file exactly.
    EXPECT_EQ(folder.Read("KOVA.ini"), before);
    f->close();
    EXPECT_EQ(folder.Read("KOVA.ini"), before);
}

// Closing with edits no save has written asks whether to save them: はい
// saves, then closes; いいえ closes and the file keeps what it had. Either
// way the window closes and KOVA.ini is written.
TEST_F(fVestamoTest, ClosingWithUnsavedEditsAsksWhetherToSave) {
    // Each pass rewrites Default, so the No pass starts again from the small skin with a frame.
    // The edits choose Large and switch the frame off: Yes saves them, No keeps Small with the
    // frame on.
    for (MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
        WriteSkin(QStringLiteral("Default"), Skin(true, true));  // small, phantom
        auto f = Open();
        f->show();
        ASSERT_FALSE(f->HasUnsavedChanges());
        f->cmbSize()->setCurrentIndex(0);
        f->chkOuterFrame()->setChecked(false);
        EXPECT_TRUE(f->HasUnsavedChanges());
        ui.Messages.clear();
        ui.Answers = {answer};
        // close() returns true for both answers: saving or not, the close is not refused.
        EXPECT_TRUE(f->close());
        EXPECT_FALSE(f->isVisible());
        ASSERT_EQ(ui.Messages.size(), 1);
        EXPECT_EQ(ui.Messages[0].Text, QStringLiteral("スキン Default の変更を保存しますか？"));
        EXPECT_EQ(ui.Messages[0].Buttons, MsgButtons::YesNo);
        EXPECT_EQ(ui.Messages[0].Icon, MsgIcon::Question);
        EXPECT_EQ(ui.Messages[0].Title, QStringLiteral("Vestamo"));
        const SkinSettingsRecord saved = LoadSkinFile(SkinFile(QStringLiteral("Default")));
        const bool yes = answer == MsgAnswer::Yes;
        EXPECT_EQ(saved.Size, yes ? SkinSize::Large : SkinSize::Small);
        EXPECT_EQ(saved.OuterFrame, !yes);
        EXPECT_EQ(Key(Ini(), "Skin", "FileName"), QStringLiteral("Default"));
    }
}

// Nothing is asked when the controls hold what the file holds: nothing
// changed, a change undone, everything saved, or saved under a new name.
TEST_F(fVestamoTest, ClosingAsksNothingWhenNothingIsLost) {
    WriteSkin(QStringLiteral("Default"), Skin(true, true));
    // Four cases: no edit; a mode change set back to Phantom; an edit then Save; an edit then
    // saving under a new name, after which Default is still current but nothing is asked.
    const std::function<void(fVestamo&)> edits[] = {
        [](fVestamo&) {},
        [](fVestamo& f) {
            f.cmbMode()->setCurrentIndex(0);
            f.cmbMode()->setCurrentIndex(1);
        },
        [](fVestamo& f) {
            f.chkTitleBar()->setChecked(false);
            f.cmdSave()->click();
        },
        [this](fVestamo& f) {
            f.numClear()->SetValue(100);
            ui.InputAnswers = {QStringLiteral("Copy")};
            f.cmdMakeSkin()->click();
        },
    };
    int n = 0;
    for (const auto& edit : edits) {
        auto f = Open();
        f->show();
        edit(*f);
        ui.Messages.clear();
        EXPECT_TRUE(f->close());
        // On failure the recorded message texts are printed, joined by bars.
        EXPECT_TRUE(ui.Messages.isEmpty()) << "case " << n << ": " << ui.Texts().join(u'|').toStdString();
        ++n;
    }
    EXPECT_TRUE(QFile::exists(SkinFile(QStringLiteral("Copy"))));
}

// Every colour box is reached with Tab and takes Space; switched-off groups
// are passed over.
TEST_F(fVestamoTest, TabReachesTheColourBoxesAndSpaceChooses) {
    // Sixty Tab presses go round the window more than once; each newly reached colour box gets its
    // own answer, so Space must leave that exact colour in it.
    WriteSkin(QStringLiteral("Default"), Skin(true, true));
    auto f = Open();
    f->show();
    f->chkOuterFrame()->setChecked(false);  // its colour box greys
    // The window is made active and waited for so that key presses reach the focused widget.
    QApplication::setActiveWindow(f.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    f->cmdQuit()->setFocus();
    QList<ColourBox*> reached;
    uint32_t answer = 0x00102030;
    for (int tab = 0; tab < 60; ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* box = qobject_cast<ColourBox*>(QApplication::focusWidget());
        if (!box || reached.contains(box)) continue;
        reached << box;
        ui.ColourAnswers.push_back(++answer);
        QTest::keyClick(box, Qt::Key_Space);
        EXPECT_EQ(box->Colour(), static_cast<int32_t>(answer));
    }
    // Exactly the three boxes of groups that are switched on are reached; the frame's box, greyed,
    // is skipped.
    EXPECT_EQ(reached.size(), 3);
    for (int i : {0, 1, 2}) EXPECT_TRUE(reached.contains(f->picColor(i))) << i;
    EXPECT_FALSE(reached.contains(f->picColor(3)));  // the frame's colour, switched off
    // The colours were changed, so closing asks about saving; No is queued as that answer.
    ui.Answers = {MsgAnswer::No};
    f->close();
}

// move(300, 150) is stored as Top 150*15 = 2250 and Left 300*15 = 4500 twips.
TEST_F(fVestamoTest, QuitButtonAndEnterCloseTheWindow) {
    WriteSkin(QStringLiteral("Default"), Skin(true, true));
    auto f = Open();
    f->show();
    f->move(300, 150);
    f->cmdQuit()->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(Key(Ini(), "Vestamo", "Top"), QStringLiteral("2250"));
    EXPECT_EQ(Key(Ini(), "Vestamo", "Left"), QStringLiteral("4500"));

    auto g = Open();
    g->show();
    g->cmbSize()->setFocus();
    // Return pressed while the size list has focus still closes the window.
    QTest::keyClick(g.get(), Qt::Key_Return);
    EXPECT_FALSE(g->isVisible());
}

}  // namespace
