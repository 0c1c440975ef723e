// The bar's context menu on the fake platform: its items and their visibility,
// the launcher list from Program.ini, and what each command asks of the system.
#include "kova/core/MainMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QWidget>
#include <functional>
#include <memory>

#include "common/ProgramFolder.h"
#include "common/StartOptions.h"
#include "common/mFunction.h"
#include "kova/core/mKova.h"
#include "platform/fake/FakePlatform.h"
#include "tests/kova/core/ScopedKovaRecords.h"
#include "tests/support/RecordingUi.h"
#include "tests/support/ScopedLanguage.h"
#include "tests/support/TempFolder.h"

namespace {

// One line per item: "name caption", separators as "name -", submenu items
// indented under their parent.
QStringList Layout(const QMenu* menu, const QString& indent = QString()) {
    // Layout walks the actions in menu order and builds one line for each. A separator prints "-"
    // in place of its text, so the caption on a separator never matters. A submenu adds its own
    // lines right after its parent's line, with two more spaces of indent. For example, mnuMeter's
    // line is followed by "  mnuResource …" through "  mnuHosts …".
    QStringList lines;
    for (const QAction* a : menu->actions()) {
        lines << indent + a->objectName() + QLatin1Char(' ') + (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (a->menu()) lines << Layout(a->menu(), indent + QStringLiteral("  "));
    }
    return lines;
}

// Only the top-level actions of the given menu are checked, so submenu items never appear here.
// That is why the visibility lists below name mnuMeter but none of its children.
QStringList VisibleNames(const QMenu* menu) {
    QStringList names;
    for (const QAction* a : menu->actions())
        if (a->isVisible()) names << a->objectName();
    return names;
}

// Searches only the top-level actions of mnuMain by object name and returns nullptr when none
// matches. Callers dereference the result directly, so every name they pass must be a top-level
// item.
QAction* Item(const MainMenu& menu, const QString& name) {
    for (QAction* a : menu.mnuMain()->actions())
        if (a->objectName() == name) return a;
    return nullptr;
}

class MainMenuTest : public ::testing::Test {
protected:
    // Every global that MainMenu reads is set before the menu is built. The menu reads PlatformId
    // while it is being constructed, as the resource test shows with a freshly built menu.
    void SetUp() override {
        // Settings start from the record's defaults in each test, so an earlier test's group or
        // close flags cannot leak in.
        AppSettings = AppSettingsRecord{};
        AppSettings.MeterOrder = QStringLiteral("メモリー CPU ドライブ");
        PlatformId = PlatformFamily::NT;
        // The ini, manual and history paths all point into the temporary folder, so saves and
        // "file missing" checks act on files that the test controls.
        IniPath = PathJoin(home.Path(), QStringLiteral("KOVA.ini"));
        ManualPath = PathJoin(home.Path(), QStringLiteral("ReadMe.txt"));
        HistoryPath = PathJoin(home.Path(), QStringLiteral("update.txt"));
        menu = std::make_unique<MainMenu>(&bar);
        // Each counter lambda uses the menu as its context object, so the connection goes away
        // when the menu is destroyed.
        QObject::connect(menu.get(), &MainMenu::quitRequested, menu.get(), [this] { ++quits; });
        QObject::connect(menu.get(), &MainMenu::optionsRequested, menu.get(), [this] { ++optionRequests; });
        QObject::connect(menu.get(), &MainMenu::hostsRequested, menu.get(), [this] { ++hostsRequests; });
    }
    // Members are destroyed in reverse order of declaration, so records_, declared last, would
    // restore the globals first. Resetting the menu here destroys it while the globals still hold
    // this test's values, and while bar, its parent, still exists.
    void TearDown() override { menu.reset(); }

    // A program file the launcher can find.
    QString MakeProgram(const QString& name) {
        // Writes a minimal shell script and makes it readable, writable and executable by its
        // owner only. The launcher tests then have a real program file to find. The full path is
        // returned for use in Program.ini.
        home.Write(name, "#!/bin/sh\n");
        QFile::setPermissions(home.File(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return home.File(name);
    }

    void LoadLaunchersFrom(const QByteArray& programIni) {
        // Overwrites Program.ini in the temporary folder and then reloads the fixture's menu, so
        // each call replaces the previous launcher list.
        home.Write(QStringLiteral("Program.ini"), programIni);
        menu->LoadLaunchers();
    }

    // Fake platform that records started programs, shell opens, desktop commands and session
    // requests, and whose results the tests set in advance.
    ScopedFakePlatform fake;
    // Records every message box in Messages and answers questions from the queued Answers.
    RecordingUi ui;
    TempFolder home;
    // Parent widget handed to every MainMenu built here.
    QWidget bar;
    std::unique_ptr<MainMenu> menu;
    // Counters that the signal connections in SetUp bump, one per signal kind.
    int quits = 0;
    int optionRequests = 0;
    int hostsRequests = 0;

private:
    // Puts the process-wide settings, paths and platform back as they were when the fixture is
    // torn down.
    ScopedKovaRecords records_;
};

// Checks the full tree: names, captions with their access keys, separators, and the meter submenu
// nested under mnuMeter. The five launcher slots exist with empty captions even before any
// launchers are loaded.
TEST_F(MainMenuTest, HoldsEveryItemInOrderWithItsCaption) {
    const QStringList expected = {
        QStringLiteral("mnuOption 設定(&O)"),
        QStringLiteral("mnuBar7 -"),
        QStringLiteral("mnuVestamo ベスタモ(&S)"),
        QStringLiteral("mnuBar1 -"),
        QStringLiteral("mnuMeter メーター設定"),
        QStringLiteral("  mnuResource リソース(&R)"),
        QStringLiteral("  mnuMemory メモリー(&M)"),
        QStringLiteral("  mnuCpu CPU(&C)"),
        QStringLiteral("  mnuDrive ドライブ(&D)"),
        QStringLiteral("  mnuNetwork ネットワーク(&N)"),
        QStringLiteral("  mnuSensor 温度(&T)"),
        QStringLiteral("  mnuBattery バッテリー(&B)"),
        QStringLiteral("  mnuDisk ディスク(&K)"),
        QStringLiteral("  mnuHosts ホスト(&H)"),
        QStringLiteral("mnuBar2 -"),
        QStringLiteral("mnuManual 説明書(&M)"),
        QStringLiteral("mnuHistory 開発履歴(&H)"),
        QStringLiteral("mnuVersion バージョン情報(&V)"),
        QStringLiteral("mnuBar3 -"),
        QStringLiteral("mnuDesktop0 重ねて表示(&C)"),
        QStringLiteral("mnuDesktop1 上下に並べて表示(&T)"),
        QStringLiteral("mnuDesktop2 左右に並べて表示(&S)"),
        QStringLiteral("mnuDesktop3 全ウィンドウを最小化(&N)"),
        QStringLiteral("mnuDesktop4 元に戻す(&U)"),
        QStringLiteral("mnuBar5 -"),
        QStringLiteral("mnuClose0 ログオフ(&L)"),
        QStringLiteral("mnuClose1 再起動(&R)"),
        QStringLiteral("mnuClose2 電源を切る(&U)"),
        QStringLiteral("mnuBar4 -"),
        QStringLiteral("mnuCommand0 "),
        QStringLiteral("mnuCommand1 "),
        QStringLiteral("mnuCommand2 "),
        QStringLiteral("mnuCommand3 "),
        QStringLiteral("mnuCommand4 "),
        QStringLiteral("mnuBar8 -"),
        QStringLiteral("mnuQuit 終了(&X)"),
    };
    // Layout reads the real action tree, so item order, nesting and captions are all compared in
    // one go.
    EXPECT_EQ(Layout(menu->mnuMain()), expected);
    // The meter objects are handed exactly these items.
    EXPECT_EQ(menu->mnuResource()->text(), QStringLiteral("リソース(&R)"));
    EXPECT_EQ(menu->mnuMemory()->text(), QStringLiteral("メモリー(&M)"));
    EXPECT_EQ(menu->mnuCpu()->text(), QStringLiteral("CPU(&C)"));
    EXPECT_EQ(menu->mnuDrive()->text(), QStringLiteral("ドライブ(&D)"));
}

// One visibility scenario: the group switches, the per-item flags and the expected visible items
// between mnuBar3 and the launchers.
struct GroupCase {
    const char* label;
    bool showDesktop;
    // Flags for mnuDesktop0 to mnuDesktop4, in that order.
    std::array<bool, 5> desktop;
    bool showClose;
    // Flags for mnuClose0 to mnuClose2, in that order.
    std::array<bool, 3> close;
    QStringList groupItems;  // visible items between mnuBar3 and the launcher entries
};

TEST_F(MainMenuTest, ShowsTheDesktopAndExitGroupsAsTheSettingsSay) {
    // Short names that keep the case table readable.
    const bool T = true, F = false;
    // clang-format off
    const GroupCase cases[] = {
        {"all on", T, {T, T, T, T, T}, T, {T, T, T},
         {"mnuDesktop0", "mnuDesktop1", "mnuDesktop2", "mnuDesktop3", "mnuDesktop4", "mnuBar5", "mnuClose0",
          "mnuClose1", "mnuClose2", "mnuBar4"}},
        {"desktop group off hides its items too", F, {T, T, T, T, T}, T, {T, T, T},
         {"mnuClose0", "mnuClose1", "mnuClose2", "mnuBar4"}},
        {"exit group off hides its items too", T, {T, T, T, T, T}, F, {T, T, T},
         {"mnuDesktop0", "mnuDesktop1", "mnuDesktop2", "mnuDesktop3", "mnuDesktop4", "mnuBar5"}},
        {"both off", F, {T, T, T, T, T}, F, {T, T, T}, {}},
        {"single items", T, {F, T, F, T, F}, T, {F, T, F}, {"mnuDesktop1", "mnuDesktop3", "mnuBar5", "mnuClose1", "mnuBar4"}},
        {"groups on, every item off: the separators stay", T, {F, F, F, F, F}, T, {F, F, F}, {"mnuBar5", "mnuBar4"}},
    };
    // clang-format on
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.label);
        AppSettings.ShowDesktopMenu = c.showDesktop;
        AppSettings.DesktopMenuItems = c.desktop;
        AppSettings.ShowCloseMenu = c.showClose;
        AppSettings.CloseMenuItems = c.close;
        // ApplyMenuGroups recomputes visibility from the current AppSettings on the same menu.
        // This is why one menu serves every case.
        menu->ApplyMenuGroups();
        // These items are visible whatever the groups say. mnuMeter stands here for its whole
        // submenu, since VisibleNames looks only at the top level.
        QStringList expected = {"mnuOption", "mnuBar7",   "mnuVestamo", "mnuBar1",    "mnuMeter",
                                "mnuBar2",   "mnuManual", "mnuHistory", "mnuVersion", "mnuBar3"};
        // Nothing has been loaded from Program.ini, so no launcher and no mnuBar8 appear, and
        // mnuQuit ends the list. For "single items" the expected list is therefore mnuDesktop1,
        // mnuDesktop3, mnuBar5, mnuClose1, mnuBar4, mnuQuit.
        expected << c.groupItems << QStringLiteral("mnuQuit");
        EXPECT_EQ(VisibleNames(menu->mnuMain()), expected);
    }
}

TEST_F(MainMenuTest, OffersTheResourceItemOnlyOnThe9xFamily) {
    const std::pair<PlatformFamily, bool> cases[] = {{PlatformFamily::Win32s, true},
                                                     {PlatformFamily::Windows9x, true},
                                                     {PlatformFamily::NT, false},
                                                     {PlatformFamily::CE, false}};
    for (const auto& [platform, enabled] : cases) {
        SCOPED_TRACE(static_cast<int>(platform));
        PlatformId = platform;
        // A menu built after PlatformId changes takes the resource item's state from the platform
        // at construction.
        MainMenu fresh(&bar);
        EXPECT_EQ(fresh.mnuResource()->isEnabled(), enabled);
        // The bar detects the version during its load, before the menu groups.
        menu->ApplyMenuGroups();
        EXPECT_EQ(menu->mnuResource()->isEnabled(), enabled);
        // Memory is enabled on every platform listed.
        EXPECT_TRUE(menu->mnuMemory()->isEnabled());
    }
}

// Each kind whose class is built has its item, captioned and named by its
// row, enabled where the kind runs; a kind not built yet has none.
TEST_F(MainMenuTest, EveryBuiltKindHasItsItemWhereItRuns) {
    // Covers one platform from the 9x family and one from NT, because which kinds run differs
    // between them.
    for (const PlatformFamily platform : {PlatformFamily::Windows9x, PlatformFamily::NT}) {
        PlatformId = platform;
        MainMenu fresh(&bar);
        // Finds the meter submenu by object name among mnuMain's children. Its actions are the
        // items in their displayed order.
        const QList<QAction*> items = fresh.mnuMain()->findChild<QMenu*>(QStringLiteral("mnuMeter"))->actions();
        // Index into the submenu's items. It moves only when a kind has an item, so kinds without
        // a class are skipped in the order check.
        qsizetype next = 0;
        for (const MeterKindInfo& kind : MeterKinds()) {
            SCOPED_TRACE(kind.MenuName);
            QAction* item = fresh.MeterItem(kind.Kind);
            // A kind has an item exactly when it has a Create function.
            ASSERT_EQ(item != nullptr, kind.Create != nullptr);
            if (!item) continue;
            // Guards the indexing on the next line, so a surplus of kinds fails cleanly instead of
            // reading past the end.
            ASSERT_LT(next, items.size());
            EXPECT_EQ(items[next++], item) << "in the order of the kinds";
            EXPECT_EQ(item->objectName(), QString::fromLatin1(kind.MenuName));
            EXPECT_EQ(item->text(), QString::fromUtf8(kind.MenuCaption));
            // A later kind's item waits for the bar's meter of it to answer it.
            EXPECT_EQ(item->isEnabled(), MeterKindRunsOn(kind, platform) && kind.Kind <= MeterKind::Drive);
            fresh.SetMeterOnBar(kind.Kind);
            EXPECT_EQ(item->isEnabled(), MeterKindRunsOn(kind, platform));
        }
        // The other hosts' item follows the kinds'.
        ASSERT_EQ(next + 1, items.size());
        EXPECT_EQ(items[next], fresh.mnuHosts());
        EXPECT_TRUE(fresh.mnuHosts()->isEnabled());
    }
}

struct LauncherCase {
    const char* label;
    // An empty array means the file is removed and nothing is written.
    QByteArray programIni;  // empty: no file
    QStringList captions;   // visible launcher captions, in order
};

// Count must be between 1 and 5, or no entry is listed at all. It is read like a 32-bit number
// from its leading digits. For example, 4294967297 is 2^32 + 1 and wraps to 1, so one entry is
// listed. "2 items" reads as 2.
TEST_F(MainMenuTest, ListsTheLaunchersOfProgramIni) {
    const QByteArray five =
        "[Main]\nCount=5\n[Program1]\nName=One\n[Program2]\nName=Two\n[Program3]\nName=Three\n"
        "[Program4]\nName=Four\n[Program5]\nName=Five\n[Program6]\nName=Six\n";
    // clang-format off
    const LauncherCase cases[] = {
        {"no file", QByteArray(), {}},
        {"count 0", "[Main]\nCount=0\n[Program1]\nName=One\n", {}},
        {"count 1", "[Main]\nCount=1\n[Program1]\nName=One\n[Program2]\nName=Two\n", {"One"}},
        {"count 5", five, {"One", "Two", "Three", "Four", "Five"}},
        {"count 6 lists none, not the first five", QByteArray(five).replace("Count=5", "Count=6"), {}},
        {"count negative", "[Main]\nCount=-1\n[Program1]\nName=One\n", {}},
        {"count not a number", "[Main]\nCount=abc\n[Program1]\nName=One\n", {}},
        {"count missing", "[Program1]\nName=One\n", {}},
        {"count with trailing text reads its digits", "[Main]\nCount=2 items\n[Program1]\nName=One\n[Program2]\nName=Two\n",
         {"One", "Two"}},
        {"count wraps like a 32-bit value", "[Main]\nCount=4294967297\n[Program1]\nName=One\n", {"One"}},
        {"names keep their case-insensitive sections", "[MAIN]\ncount=1\n[program1]\nname=One\n", {"One"}},
        {"an entry without a name shows its file", "[Main]\nCount=1\n[Program1]\nFile=/usr/bin/xterm\n", {"/usr/bin/xterm"}},
    };
    // clang-format on
    for (const LauncherCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes the previous case's file so the "no file" case really has none.
        QFile::remove(home.File(QStringLiteral("Program.ini")));
        if (!c.programIni.isEmpty()) home.Write(QStringLiteral("Program.ini"), c.programIni);
        // A fresh menu for each case, so the items and entries of earlier cases play no part.
        MainMenu fresh(&bar);
        fresh.LoadLaunchers();
        QStringList captions;
        for (QAction* a : fresh.mnuMain()->actions())
            if (a->objectName().startsWith(QStringLiteral("mnuCommand")) && a->isVisible()) captions << a->text();
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(fresh.ProgramEntries().size(), static_cast<size_t>(c.captions.size()));
        // The separator before Quit is shown only when at least one launcher is listed.
        EXPECT_EQ(Item(fresh, QStringLiteral("mnuBar8"))->isVisible(), !c.captions.isEmpty());
        // The launchers sit between the exit group and the quit item.
        QStringList tail;
        // Builds the expected tail of the menu. With count 1 it is mnuCommand0, mnuBar8, mnuQuit;
        // with no launchers it is mnuQuit alone.
        for (int i = 0; i < c.captions.size(); ++i) tail << QStringLiteral("mnuCommand%1").arg(i);
        if (!c.captions.isEmpty()) tail << QStringLiteral("mnuBar8");
        tail << QStringLiteral("mnuQuit");
        const QStringList names = VisibleNames(fresh.mnuMain());
        // Compares everything visible after mnuBar4. The exit group is on by default, so mnuBar4
        // marks where the launchers begin.
        EXPECT_EQ(names.mid(names.indexOf(QStringLiteral("mnuBar4")) + 1), tail);
    }
}

TEST_F(MainMenuTest, ReadsEveryFieldOfEachEntry) {
    LoadLaunchersFrom(
        "[Main]\nCount=2\n"
        "[Program1]\nName=Editor\nFile=/usr/bin/editor\nOption=--new-window \"my notes.txt\"\n"
        "[Program2]\nName=Empty\n");
    ASSERT_EQ(menu->ProgramEntries().size(), 2u);
    const ProgramEntry& first = menu->ProgramEntries()[0];
    EXPECT_EQ(first.Name, QStringLiteral("Editor"));
    EXPECT_EQ(first.File, QStringLiteral("/usr/bin/editor"));
    // The option is stored as raw text, quotes included. Splitting it into arguments happens only
    // when the entry is started.
    EXPECT_EQ(first.Option, QStringLiteral("--new-window \"my notes.txt\""));
    const ProgramEntry& second = menu->ProgramEntries()[1];
    EXPECT_EQ(second.Name, QStringLiteral("Empty"));
    // A key missing from a section leaves its field empty rather than skipping the entry.
    EXPECT_TRUE(second.File.isEmpty());
    EXPECT_TRUE(second.Option.isEmpty());

    // A later load reads the file afresh and forgets what it no longer lists.
    LoadLaunchersFrom("[Main]\nCount=1\n[Program1]\nName=Only\n");
    ASSERT_EQ(menu->ProgramEntries().size(), 1u);
    EXPECT_EQ(Item(*menu, QStringLiteral("mnuCommand0"))->text(), QStringLiteral("Only"));
    // The slot beyond the new count is hidden, not removed.
    EXPECT_FALSE(Item(*menu, QStringLiteral("mnuCommand1"))->isVisible());
}

TEST_F(MainMenuTest, FormsTheCommandLineOfAnEntry) {
    // A file path containing a blank is wrapped in double quotes. A path without blanks is left
    // bare.
    EXPECT_EQ(LauncherCommandLine({QStringLiteral("a"), QStringLiteral("/opt/My App/a.sh"), QStringLiteral("-x")}),
              QStringLiteral("\"/opt/My App/a.sh\" -x"));
    EXPECT_EQ(LauncherCommandLine({QStringLiteral("a"), QStringLiteral("/usr/bin/a"), QStringLiteral("-x")}),
              QStringLiteral("/usr/bin/a -x"));
    // An empty option leaves the one blank at the end.
    EXPECT_EQ(LauncherCommandLine({QStringLiteral("a"), QStringLiteral("/usr/bin/a"), QString()}),
              QStringLiteral("/usr/bin/a "));
}

struct StartCase {
    const char* label;
    QString option;
    QStringList arguments;
};

TEST_F(MainMenuTest, StartsTheEntryWithItsOptionAsPlainArguments) {
    // The program must exist and be executable, or the click would report it missing instead of
    // starting it.
    const QString program = MakeProgram(QStringLiteral("tool"));
    // clang-format off
    const StartCase cases[] = {
        {"one option", QStringLiteral("-x"), {"-x"}},
        {"empty option", QString(), {}},
        {"blanks only", QStringLiteral("   "), {}},
        {"quotes group blanks", QStringLiteral("--title \"two words\" last"), {"--title", "two words", "last"}},
        {"single quotes keep everything", QStringLiteral("'$HOME/a b' c"), {"$HOME/a b", "c"}},
        {"shell syntax stays text", QStringLiteral("; rm -rf ~"), {";", "rm", "-rf", "~"}},
        {"no substitution or pipes", QStringLiteral("$(touch x) `id` | cat > out &"),
         {"$(touch", "x)", "`id`", "|", "cat", ">", "out", "&"}},
    };
    // clang-format on
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.label);
        fake->ProgramsStarted.clear();
        // Each case writes its own single entry, with the option text placed after "Option=" as it
        // stands.
        QByteArray ini =
            "[Main]\nCount=1\n[Program1]\nName=Tool\nFile=" + program.toUtf8() + "\nOption=" + c.option.toUtf8() + "\n";
        LoadLaunchersFrom(ini);
        // Index 0 is the first entry, the one from [Program1].
        menu->mnuCommand_Click(0);
        ASSERT_EQ(fake->ProgramsStarted.size(), 1);
        EXPECT_EQ(fake->ProgramsStarted[0].first, program);
        // The option is split into words the way a shell would split them, but nothing is
        // expanded. Double quotes join "two words" and are dropped, and single quotes keep
        // "$HOME/a b" literal. ";", "|", ">", "&", backticks and "$(" come through as plain
        // arguments, and an option of only blanks gives no arguments.
        EXPECT_EQ(fake->ProgramsStarted[0].second, c.arguments);
    }
    // No case brings up a message box.
    EXPECT_TRUE(ui.Messages.isEmpty());
}

TEST_F(MainMenuTest, ReportsALauncherProgramThatIsMissing) {
    const QString missing = home.File(QStringLiteral("gone/app"));
    // The first entry points at a path that does not exist. The second has no File key at all.
    LoadLaunchersFrom("[Main]\nCount=2\n[Program1]\nName=Gone\nFile=" + missing.toUtf8() +
                      "\nOption=-x\n[Program2]\nName=NoFile\n");
    menu->mnuCommand_Click(0);
    menu->mnuCommand_Click(1);
    EXPECT_TRUE(fake->ProgramsStarted.isEmpty());
    ASSERT_EQ(ui.Messages.size(), 2);
    // The message is the program's path followed by the fixed text, in a box with an OK button
    // titled KOVA.
    EXPECT_EQ(ui.Messages[0].Text, missing + QStringLiteral("が存在しないので実行できませんでした。"));
    EXPECT_EQ(ui.Messages[0].Buttons, MsgButtons::Ok);
    EXPECT_EQ(ui.Messages[0].Title, QStringLiteral("KOVA"));
    // With an empty File, the path part of the message is empty, so only the fixed text remains.
    EXPECT_EQ(ui.Messages[1].Text, QStringLiteral("が存在しないので実行できませんでした。"));

    // Entries that were never loaded start nothing and say nothing.
    menu->mnuCommand_Click(2);
    menu->mnuCommand_Click(-1);
    EXPECT_EQ(ui.Messages.size(), 2);
    EXPECT_TRUE(fake->ProgramsStarted.isEmpty());
}

TEST_F(MainMenuTest, ReportsALauncherProgramThatWillNotStart) {
    const QString program = MakeProgram(QStringLiteral("broken"));
    // The file exists, but the fake refuses to start it. This gives a different message from the
    // one for a missing file.
    fake->StartProgramResult = false;
    LoadLaunchersFrom("[Main]\nCount=1\n[Program1]\nName=Broken\nFile=" + program.toUtf8() + "\n");
    menu->mnuCommand_Click(0);
    EXPECT_EQ(ui.Texts(), QStringList{program + QStringLiteral("を実行できませんでした。")});
}

TEST_F(MainMenuTest, OpensTheManualAndTheHistoryOrNamesTheMissingFile) {
    // Neither file exists yet, so each click shows a message naming the full path and nothing is
    // handed to the shell.
    menu->mnuManual_Click();
    menu->mnuHistory_Click();
    EXPECT_TRUE(fake->ShellOpened.isEmpty());
    EXPECT_EQ(ui.Texts(), (QStringList{ManualPath + QStringLiteral(" が見つかりません。"),
                                       HistoryPath + QStringLiteral(" が見つかりません。")}));

    ui.Messages.clear();
    // Once both files exist, both opens go to the shell in click order and no message appears.
    home.Write(QStringLiteral("ReadMe.txt"), "manual");
    home.Write(QStringLiteral("update.txt"), "history");
    menu->mnuManual_Click();
    menu->mnuHistory_Click();
    EXPECT_EQ(fake->ShellOpened, (QStringList{ManualPath, HistoryPath}));
    EXPECT_TRUE(ui.Messages.isEmpty());
}

TEST_F(MainMenuTest, SaysWhichDocumentCouldNotBeOpened) {
    home.Write(QStringLiteral("ReadMe.txt"), "manual");
    home.Write(QStringLiteral("update.txt"), "history");
    const QString manualFailed = ManualPath + QStringLiteral(" を開けませんでした。");
    const QString historyFailed = HistoryPath + QStringLiteral(" を開けませんでした。");

    // No opener could be started.
    fake->ShellOpenResult = 0;
    menu->mnuManual_Click();
    EXPECT_EQ(ui.Texts(), QStringList{manualFailed});

    // The opener started, then found nothing to show the file with; by then
    // the menu (and the bar) may be gone.
    ui.Messages.clear();
    // A nonzero result means the opener started. Any failure then arrives only through the
    // callback that the fake stores.
    fake->ShellOpenResult = 42;
    menu->mnuHistory_Click();
    menu->mnuManual_Click();
    EXPECT_TRUE(ui.Messages.isEmpty());
    // The fake keeps one callback per open, the earlier immediate failure included. So index 1
    // belongs to the history open.
    ASSERT_EQ(fake->ShellOpenFailedLater.size(), 3);
    // The menu is destroyed before the late failure fires. The history message still appears, so
    // reporting it does not rely on the menu existing.
    menu.reset();
    fake->ShellOpenFailedLater[1]();
    EXPECT_EQ(ui.Texts(), QStringList{historyFailed});
}

TEST_F(MainMenuTest, ShowsTheVersionBox) {
    menu->mnuVersion_Click();
    ASSERT_EQ(ui.Messages.size(), 1);
    const RecordedMessage& box = ui.Messages[0];
    EXPECT_EQ(box.Title, QStringLiteral("バージョン情報"));
    EXPECT_EQ(box.Icon, MsgIcon::Information);
    EXPECT_EQ(box.Buttons, MsgButtons::Ok);
    // The box text opens with the program name and version, then two CR LF pairs.
    EXPECT_TRUE(box.Text.startsWith(QStringLiteral("KOVA  Version 0.60.10\r\n\r\n"))) << box.Text.toStdString();
    // Exactly one line of rights follows.
    const QString rights = box.Text.mid(QStringLiteral("KOVA  Version 0.60.10\r\n\r\n").size());
    EXPECT_EQ(rights, QStringLiteral("Copyright (c) 2026 The KOVA developers. MIT License."));
    EXPECT_EQ(rights, QLatin1String(kRightsNotice));
    // VersionText builds exactly the text that the box shows.
    EXPECT_EQ(box.Text, VersionText());
}

// Under English every caption of the menu is English, with its access key;
// the version box's title too. Japanese is back once English goes.
TEST_F(MainMenuTest, SpeaksEnglishUnderEnglish) {
    // Matches characters from the CJK symbols and kana block, the common CJK ideographs, and
    // full-width forms, so any Japanese caption is caught.
    const QRegularExpression japanese(QStringLiteral("[\\x{3000}-\\x{30FF}\\x{4E00}-\\x{9FFF}\\x{FF01}-\\x{FF9F}]"));
    {
        // The language applies only inside this block. The menu built here takes its captions from
        // it.
        ScopedLanguage english(QStringLiteral("en"));
        MainMenu englishMenu(&bar);
        const QStringList lines = Layout(englishMenu.mnuMain());
        for (const QString& line : lines) EXPECT_FALSE(line.contains(japanese)) << line.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("mnuQuit Quit(&X)")));
        EXPECT_TRUE(lines.contains(QStringLiteral("  mnuDrive Drives(&D)")));
        EXPECT_TRUE(lines.contains(QStringLiteral("  mnuHosts Hosts(&H)")));
        englishMenu.mnuVersion_Click();
        ASSERT_EQ(ui.Messages.size(), 1);
        EXPECT_EQ(ui.Messages[0].Title, QStringLiteral("Version"));
        EXPECT_FALSE(ui.Messages[0].Text.contains(japanese));
    }
    // Built after the English scope has ended, this menu is Japanese again. Captions are chosen
    // when the menu is constructed.
    MainMenu japaneseMenu(&bar);
    EXPECT_TRUE(Layout(japaneseMenu.mnuMain()).contains(QStringLiteral("mnuQuit 終了(&X)")));
}

TEST_F(MainMenuTest, AsksBeforeStartingTheSkinEditor) {
    const QString question = QStringLiteral("ベスタモを起動する前にKOVAを終了します。よろしいですか？");
    // The queued answer goes to the question box, and Cancel means nothing is started.
    ui.Answers = {MsgAnswer::Cancel};
    menu->mnuVestamo_Click();
    ASSERT_EQ(ui.Messages.size(), 1);
    EXPECT_EQ(ui.Messages[0].Text, question);
    EXPECT_EQ(ui.Messages[0].Buttons, MsgButtons::OkCancel);
    EXPECT_EQ(ui.Messages[0].Icon, MsgIcon::Question);
    EXPECT_TRUE(fake->ProgramsStarted.isEmpty());

    // Agreed, but the editor cannot be started (absent, or refused): the bar stays.
    ui.Messages.clear();
    // After an OK, a refused start adds a second message and quitRequested is not emitted, so the
    // bar keeps running.
    fake->StartProgramResult = false;
    ui.Answers = {MsgAnswer::Ok};
    menu->mnuVestamo_Click();
    EXPECT_EQ(ui.Texts(), (QStringList{question, QStringLiteral("ベスタモがないので起動できません。")}));
    EXPECT_EQ(quits, 0);
}

TEST_F(MainMenuTest, StartsTheSkinEditorBesideTheProgramAndQuits) {
    // The build puts the test programs beside kova and vestamo.
    const QString vestamo = PathJoin(ExecutableFolder(), QStringLiteral("vestamo"));
    ASSERT_TRUE(QFileInfo::exists(vestamo)) << "vestamo is not built beside " << ExecutableFolder().toStdString();
    ui.Answers = {MsgAnswer::Ok};
    menu->mnuVestamo_Click();
    ASSERT_EQ(fake->ProgramsStarted.size(), 1);
    EXPECT_EQ(fake->ProgramsStarted[0].first, vestamo);
    // The editor is started with no arguments.
    EXPECT_TRUE(fake->ProgramsStarted[0].second.isEmpty());
    // Only the question box is shown. After a successful start, quitRequested fires once.
    EXPECT_EQ(ui.Messages.size(), 1);
    EXPECT_EQ(quits, 1);
}

TEST_F(MainMenuTest, HandsEachDesktopCommandToThePlatform) {
    // Indices 0 to 4 map, in order, to the five desktop commands. Index 5 is outside that range
    // and is ignored without a message.
    for (int i = 0; i < 5; ++i) menu->mnuDesktop_Click(i);
    menu->mnuDesktop_Click(5);
    EXPECT_EQ(fake->DesktopCommands, (QList<DesktopCommand>{DesktopCommand::Cascade, DesktopCommand::TileHorizontally,
                                                            DesktopCommand::TileVertically, DesktopCommand::MinimizeAll,
                                                            DesktopCommand::UndoMinimizeAll}));
    EXPECT_TRUE(ui.Messages.isEmpty());
}

struct ExitCase {
    int index;
    SessionExit kind;
    const char* failure;
};

// Maps each exit item's index to the session request it makes and the text shown when that request
// fails.
const ExitCase kExitCases[] = {
    {0, SessionExit::LogOff, "ログオフに失敗しました。"},
    {1, SessionExit::Reboot, "再起動に失敗しました。"},
    {2, SessionExit::PowerOff, "シャットダウンに失敗しました。"},
};

TEST_F(MainMenuTest, AFailedSessionExitKeepsTheBarAndWritesNothing) {
    for (const ExitCase& c : kExitCases) {
        SCOPED_TRACE(c.index);
        // The file is rewritten in each round with known bytes, including a comment line and CR LF
        // line ends.
        home.Write(QStringLiteral("KOVA.ini"), "[Main]\r\nPosition=2\r\n; kept as it is\r\n");
        // A settings value that a save would write into the file. After a failed exit, the file's
        // bytes stay exactly as written.
        AppSettings.Position = DockEdge::Top;
        fake->SessionRequests.clear();
        // The fake rejects the request with a reason. The message compared below is the failure
        // text alone, without that reason.
        fake->SessionAnswer = SessionResult{false, QStringLiteral("Access denied")};
        ui.Messages.clear();

        menu->mnuClose_Click(c.index);

        EXPECT_EQ(fake->SessionRequests, QList<SessionExit>{c.kind});
        // Exactly one message per failed exit, and quitRequested is not emitted.
        EXPECT_EQ(ui.Texts(), QStringList{QString::fromUtf8(c.failure)});
        EXPECT_EQ(home.Read(QStringLiteral("KOVA.ini")), QByteArray("[Main]\r\nPosition=2\r\n; kept as it is\r\n"));
        EXPECT_EQ(quits, 0);
    }
}

TEST_F(MainMenuTest, ASuccessfulSessionExitSavesTheSettingsAndEndsTheBar) {
    for (const ExitCase& c : kExitCases) {
        SCOPED_TRACE(c.index);
        // The file is removed first, so whatever is read afterwards was written by the exit
        // itself.
        QFile::remove(home.File(QStringLiteral("KOVA.ini")));
        quits = 0;
        AppSettings.Position = DockEdge::Bottom;
        AppSettings.ShowCloseMenu = false;
        fake->SessionRequests.clear();
        fake->SessionAnswer = SessionResult{true, {}};
        ui.Messages.clear();

        menu->mnuClose_Click(c.index);

        EXPECT_EQ(fake->SessionRequests, QList<SessionExit>{c.kind});
        EXPECT_TRUE(ui.Messages.isEmpty());
        EXPECT_EQ(quits, 1);
        const QByteArray ini = home.Read(QStringLiteral("KOVA.ini"));
        // Bottom is saved as Position=1, and the close group switched off is saved as Close=False.
        EXPECT_TRUE(ini.contains("Position=1")) << ini.toStdString();
        EXPECT_TRUE(ini.contains("Close=False")) << ini.toStdString();
        AppSettings.ShowCloseMenu = true;
    }
}

TEST_F(MainMenuTest, TheSettingsItemAsksForTheOptionsDialog) {
    // Only optionsRequested fires. The other signals stay untouched.
    menu->mnuOption_Click();
    EXPECT_EQ(optionRequests, 1);
    EXPECT_EQ(hostsRequests, 0);
    EXPECT_EQ(quits, 0);
}

TEST_F(MainMenuTest, TheHostsItemAsksForTheHostsDialog) {
    // The hosts item sits in the meter submenu and is reached through its own accessor.
    menu->mnuHosts()->trigger();
    QCoreApplication::sendPostedEvents();  // the commands run once the menu has closed
    EXPECT_EQ(hostsRequests, 1);
    EXPECT_EQ(optionRequests, 0);
    EXPECT_EQ(quits, 0);
}

TEST_F(MainMenuTest, QuitAsksToEnd) {
    // Quitting emits quitRequested only and asks the platform for no session exit.
    menu->mnuQuit_Click();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(fake->SessionRequests.isEmpty());
}

TEST_F(MainMenuTest, RunsAChosenCommandOnlyOnceTheMenuHasClosed) {
    // Triggering an item only posts its command, so no box appears until posted events are
    // delivered.
    Item(*menu, QStringLiteral("mnuVersion"))->trigger();
    EXPECT_TRUE(ui.Messages.isEmpty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ui.Messages.size(), 1);

    // A menu released before its command ran (the bar unloaded meanwhile) runs nothing.
    Item(*menu, QStringLiteral("mnuDesktop3"))->trigger();
    // The menu is destroyed while its command is still posted. Delivering the events afterwards
    // runs nothing.
    menu.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(fake->DesktopCommands.isEmpty());
}

TEST_F(MainMenuTest, ClickingAnItemReachesItsHandler) {
    home.Write(QStringLiteral("ReadMe.txt"), "manual");
    const QString program = MakeProgram(QStringLiteral("tool"));
    // A one-entry launcher list and an existing manual, so each clicked item below has something
    // to act on.
    LoadLaunchersFrom("[Main]\nCount=1\n[Program1]\nName=Tool\nFile=" + program.toUtf8() + "\nOption=a b\n");
    // Each item name is paired with a check that its handler reached the fake platform.
    const std::pair<const char*, std::function<bool()>> cases[] = {
        {"mnuManual", [&] { return fake->ShellOpened == QStringList{ManualPath}; }},
        {"mnuDesktop1",
         [&] { return fake->DesktopCommands == QList<DesktopCommand>{DesktopCommand::TileHorizontally}; }},
        {"mnuCommand0", [&] { return fake->ProgramsStarted.size() == 1; }},
    };
    for (const auto& [name, happened] : cases) {
        SCOPED_TRACE(name);
        // Each item is triggered and its posted command delivered before the check. The effects
        // add up across rounds, so the order of the cases matters.
        Item(*menu, QString::fromLatin1(name))->trigger();
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(happened());
    }
}

}  // namespace
