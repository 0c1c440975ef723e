#include "kova/core/mKova.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "common/mFunction.h"
#include "common/mIniFile.h"
#include "common/mSkinFile.h"
#include "kova/meters/MeterKinds.h"
#include "platform/fake/FakePlatform.h"
#include "tests/kova/core/ScopedKovaRecords.h"
#include "tests/support/RecordingUi.h"
#include "tests/support/TempFolder.h"

namespace {

const QString NtOrder = QStringLiteral("メモリー CPU ドライブ");
const QString NineXOrder = QStringLiteral("リソース メモリー CPU ドライブ");

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake->WorkArea = PixelRect{0, 24, 1920, 1080};
        fake->Version = VersionInfo{6 + LinuxKernelMajorOffset, 1, 0, 2};
    }
    ScopedKovaRecords records_;
    ScopedFakePlatform fake;
    RecordingUi ui;
    TempFolder home;
};

TEST_F(StartupTest, FirstRunRecordsTheWorkAreaAndNothingElse) {
    ASSERT_TRUE(MainStartup());
    EXPECT_EQ(home.Read("KOVA.ini"), QByteArray("[WorkArea]\nTop=24\nBottom=1080\nLeft=0\nRight=1920\n"));
    EXPECT_EQ(QDir(home.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"KOVA.ini"});
    EXPECT_EQ(AppSettings.SavedWorkArea, (PixelRect{0, 24, 1920, 1080}));
    EXPECT_EQ(fake->InstanceLocks, QStringList{"kova"});
    EXPECT_TRUE(fake->WorkAreaSets.isEmpty());
    EXPECT_TRUE(ui.Messages.isEmpty());
}

TEST_F(StartupTest, PathsAndDefaults) {
    ASSERT_TRUE(MainStartup());
    const QString folder = QDir::cleanPath(home.Path());
    EXPECT_EQ(IniPath, folder + "/KOVA.ini");
    EXPECT_EQ(ManualPath, folder + "/ReadMe.txt");
    EXPECT_EQ(HistoryPath, folder + "/update.txt");
    EXPECT_EQ(AppSettings.Position, DockEdge::Right);
    EXPECT_TRUE(AppSettings.TopMost);
    EXPECT_EQ(AppSettings.SkinFolder, folder + "/Skin");
    EXPECT_EQ(AppSettings.SkinName, "Default");
    EXPECT_EQ(AppSettings.MeterOrder, NtOrder);
    EXPECT_TRUE(AppSettings.ShowDesktopMenu);
    EXPECT_TRUE(AppSettings.ShowCloseMenu);
    for (bool b : AppSettings.DesktopMenuItems) EXPECT_TRUE(b);
    for (bool b : AppSettings.CloseMenuItems) EXPECT_TRUE(b);
    EXPECT_EQ(PlatformId, PlatformFamily::NT);
    EXPECT_EQ(WindowsVersionName, "");
    EXPECT_EQ(SkinSettings, SkinSettingsRecord{});  // no skin file: every default
}

TEST_F(StartupTest, StoredRectangleIsKeptAndNotCaptured) {
    const QByteArray ini = "[WorkArea]\r\nLeft=5\r\nTop=6\r\nRight=700\r\nBottom=500\r\n";
    home.Write("KOVA.ini", ini);
    ASSERT_TRUE(MainStartup());
    EXPECT_EQ(home.Read("KOVA.ini"), ini);
    EXPECT_EQ(AppSettings.SavedWorkArea, PixelRect{});
}

TEST_F(StartupTest, BottomZeroIsCapturedAgain) {
    home.Write("KOVA.ini", "; mine\n[workarea]\nleft=5\ntop=6\nright=700\nbottom=0\n[Main]\nPosition=1\n");
    ASSERT_TRUE(MainStartup());
    EXPECT_EQ(home.Read("KOVA.ini"),
              QByteArray("; mine\n[workarea]\nleft=0\ntop=24\nright=1920\nbottom=1080\n[Main]\nPosition=1\n"));
    EXPECT_EQ(AppSettings.SavedWorkArea, (PixelRect{0, 24, 1920, 1080}));
    EXPECT_EQ(AppSettings.Position, DockEdge::Bottom);
}

TEST_F(StartupTest, SecondInstanceSaysSoAndTouchesNothing) {
    fake->InstanceLockFree = false;
    SetAppTitle("Vestamo");  // the title is KOVA's own, whatever the default
    EXPECT_FALSE(MainStartup());
    SetAppTitle("KOVA");
    ASSERT_EQ(ui.Messages.size(), 1);
    EXPECT_EQ(ui.Messages[0].Text, "すでに起動しています。");
    EXPECT_EQ(ui.Messages[0].Title, "KOVA");
    EXPECT_EQ(ui.Messages[0].Buttons, MsgButtons::Ok);
    EXPECT_TRUE(QDir(home.Path()).isEmpty());
    EXPECT_TRUE(fake->WorkAreaSets.isEmpty());
}

TEST_F(StartupTest, ReadsTheSettingsAndTheCurrentSkin) {
    home.Write("KOVA.ini",
               "[WorkArea]\nLeft=0\nTop=0\nRight=800\nBottom=600\n"
               "[Main]\nPosition=2\nTopMost=False\n"
               "[Skin]\nFolder=" +
                   home.File("skins").toUtf8() +
                   "\nFileName=Blue\n"
                   "[Meter]\nOrder=CPU\n"
                   "[Menu]\nDesktop=False\nHorizon=False\nUndo=0\nClose=False\nReboot=False\n");
    home.Write("skins/Blue.kvs", "[Main]\nSize=1\nMode=1\n[TitleBar]\nBackColor=255\n");
    ASSERT_TRUE(MainStartup());
    EXPECT_EQ(AppSettings.Position, DockEdge::Left);
    EXPECT_FALSE(AppSettings.TopMost);
    EXPECT_EQ(AppSettings.SkinFolder, home.File("skins"));
    EXPECT_EQ(AppSettings.SkinName, "Blue");
    EXPECT_EQ(AppSettings.MeterOrder, "CPU");
    EXPECT_FALSE(AppSettings.ShowDesktopMenu);
    EXPECT_EQ(AppSettings.DesktopMenuItems, (std::array<bool, 5>{true, false, true, true, false}));
    EXPECT_FALSE(AppSettings.ShowCloseMenu);
    EXPECT_EQ(AppSettings.CloseMenuItems, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(SkinSettings.Size, SkinSize::Small);
    EXPECT_EQ(SkinSettings.Mode, SkinMode::Phantom);
    EXPECT_EQ(SkinSettings.TitleBackColor, 255);
}

TEST_F(StartupTest, MeterOrderDefaultFollowsThePlatform) {
    struct Case {
        VersionInfo version;
        QString order;
    } cases[] = {
        {{4, 10, 1998, 1}, NineXOrder}, {{4, 0, 950, 0}, NineXOrder}, {{5, 1, 2600, 2}, NtOrder},
        {{106, 1, 0, 2}, NtOrder},      {{3, 0, 0, 3}, ""},           {{1, 0, 0, 9}, ""},
    };
    for (const Case& c : cases) {
        TempFolder fresh;
        fake->Version = c.version;
        ASSERT_TRUE(MainStartup());
        EXPECT_EQ(AppSettings.MeterOrder, c.order) << c.version.PlatformId;
        EXPECT_EQ(DefaultMeterOrder(static_cast<PlatformFamily>(c.version.PlatformId)), c.order);
    }
}

// On a machine with a network, sensors, a battery and a disk, a folder
// without an order gets the default of this machine, later kinds and all; an
// order already written is kept as it is, and an empty one counts as none.
TEST_F(StartupTest, AnExistingOrderIsKeptAndOnlyAFolderWithoutOneAsksTheMachine) {
    fake->PlayLinuxDevices();
    const struct {
        QByteArray meter;  // the [Meter] section; empty: none
        QString order;
    } cases[] = {
        {"", DefaultMeterOrder(PlatformFamily::NT)},
        {"[Meter]\nOrder=\n", DefaultMeterOrder(PlatformFamily::NT)},
        {"[Meter]\nOrder=" + NtOrder.toUtf8() + "\n", NtOrder},
        {"[Meter]\nOrder=ドライブ メモリー\n", QStringLiteral("ドライブ メモリー")},
    };
    for (const auto& c : cases) {
        TempFolder fresh;
        fresh.Write("KOVA.ini", "[WorkArea]\nBottom=768\n" + c.meter);
        ASSERT_TRUE(MainStartup());
        EXPECT_EQ(AppSettings.MeterOrder, c.order) << c.meter.constData();
        SaveMainSettings();
        EXPECT_EQ(ReadIniString("Meter", "Order", "", IniPath), c.order);
    }
}

TEST_F(StartupTest, SaveMainSettingsWritesItsKeysInOrder) {
    ASSERT_TRUE(MainStartup());
    AppSettings.Position = DockEdge::Left;
    AppSettings.TopMost = false;
    // A folder that exists: one that does not is replaced at the next start.
    const QString skins = home.File("my skins");
    ASSERT_TRUE(QDir().mkpath(skins));
    AppSettings.SkinFolder = skins;
    AppSettings.SkinName = "Blue";
    AppSettings.MeterOrder = NtOrder;
    AppSettings.ShowDesktopMenu = true;
    AppSettings.DesktopMenuItems = {false, true, false, true, false};
    AppSettings.ShowCloseMenu = false;
    AppSettings.CloseMenuItems = {true, false, true};
    AppSettings.SavedWorkArea = PixelRect{1, 2, 3, 4};  // never written here
    SaveMainSettings();
    EXPECT_EQ(home.Read("KOVA.ini"),
              QByteArray("[WorkArea]\nTop=24\nBottom=1080\nLeft=0\nRight=1920\n"
                         "[Main]\nPosition=2\nTopMost=False\n"
                         "[Skin]\nFolder=") +
                  skins.toUtf8() +
                  "\nFileName=Blue\n"
                  "[Meter]\nOrder=" +
                  NtOrder.toUtf8() +
                  "\n[Menu]\nDesktop=True\nCascade=False\nHorizon=True\nVertical=False\nMinimized=True\nUndo=False\n"
                  "Close=False\nLogOff=True\nReboot=False\nPowerOff=True\n");
    // What was saved is what the next start reads.
    const AppSettingsRecord saved = AppSettings;
    ASSERT_TRUE(MainStartup());
    EXPECT_EQ(AppSettings.Position, saved.Position);
    EXPECT_EQ(AppSettings.SkinFolder, saved.SkinFolder);
    EXPECT_EQ(AppSettings.MeterOrder, saved.MeterOrder);
    EXPECT_EQ(AppSettings.DesktopMenuItems, saved.DesktopMenuItems);
    EXPECT_EQ(AppSettings.CloseMenuItems, saved.CloseMenuItems);
}

// A KOVA.ini from Windows, or from a program folder that has moved since, names
// a skin folder that is not there: the program folder's own takes its place,
// its skin is the one loaded, and the next save writes that folder.
TEST_F(StartupTest, AStoredSkinFolderThatIsNotThereMeansTheProgramFolders) {
    const QString ownSkins = QDir::cleanPath(home.Path()) + "/Skin";
    home.Write("Skin/Blue.kvs", "[Main]\nSize=1\n[TitleBar]\nTitle=False\n");
    home.Write("elsewhere.txt", "a file, not a folder");
    const QString gone[] = {
        QStringLiteral("C:\\Program Files\\KOVA\\Skin"),  // written on Windows
        home.File("old copy/Skin"),                       // the folder moved away
        QStringLiteral("Skin"),                           // relative: wherever KOVA was started
        home.File("elsewhere.txt"),
    };
    for (const QString& stored : gone) {
        home.Write("KOVA.ini", "[Skin]\nFolder=" + stored.toUtf8() + "\nFileName=Blue\n");
        ASSERT_TRUE(MainStartup()) << stored.toStdString();
        EXPECT_EQ(AppSettings.SkinFolder, ownSkins) << stored.toStdString();
        EXPECT_EQ(SkinSettings.Size, SkinSize::Small) << stored.toStdString();
        EXPECT_FALSE(SkinSettings.TitleBar) << stored.toStdString();
        // Nothing is written on the way in.
        EXPECT_EQ(ReadIniString("Skin", "Folder", "", IniPath), stored);
        SaveMainSettings();
        EXPECT_EQ(ReadIniString("Skin", "Folder", "", IniPath), ownSkins);
    }

    // A folder that exists is kept, even when it holds no skins.
    const QString empty = home.File("empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    home.Write("KOVA.ini", "[Skin]\nFolder=" + empty.toUtf8() + "\nFileName=Blue\n");
    ASSERT_TRUE(MainStartup());
    EXPECT_EQ(AppSettings.SkinFolder, empty);
    EXPECT_EQ(SkinSettings, SkinSettingsRecord{});
}

// Between its steps the start-up asks whether to stop (a termination signal);
// it stops at once, having written back only what it read.
TEST_F(StartupTest, AStopBetweenStepsEndsTheStartWritingWhatItRead) {
    struct Case {
        int stopAt;  // which question answers yes
        bool locked;
        bool settingsWritten;
    } cases[] = {{1, false, false}, {2, true, false}, {3, true, true}, {4, true, true}};
    for (const Case& c : cases) {
        TempFolder fresh;
        fake->InstanceLocks.clear();
        int asked = 0;
        EXPECT_FALSE(MainStartup([&] { return ++asked == c.stopAt; })) << c.stopAt;
        EXPECT_EQ(asked, c.stopAt);
        EXPECT_EQ(fake->InstanceLocks.size(), c.locked ? 1 : 0) << c.stopAt;
        const QString ini = fresh.File("KOVA.ini");
        // The first run's capture of the work area is done once the lock is held.
        EXPECT_EQ(QFileInfo::exists(ini), c.locked) << c.stopAt;
        EXPECT_EQ(ReadIniLong("Main", "Position", -1, ini), c.settingsWritten ? 3 : -1) << c.stopAt;
        EXPECT_EQ(ReadIniString("Menu", "PowerOff", "", ini), c.settingsWritten ? "True" : "") << c.stopAt;
    }
    // Never stopped: four questions, and the start goes on to the bar.
    TempFolder fresh;
    int asked = 0;
    EXPECT_TRUE(MainStartup([&] { return ++asked > 4; }));
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(ReadIniLong("Main", "Position", -1, fresh.File("KOVA.ini")), -1);  // written by the bar's unload
}

TEST_F(StartupTest, TheSavedWorkAreaIsTheStoredRectangle) {
    home.Write("KOVA.ini", "[WorkArea]\nLeft=10\nTop=20\nRight=1000\nBottom=700\n");
    ASSERT_TRUE(MainStartup());
    fake->WorkArea = PixelRect{0, 0, 50, 50};  // whatever the desktop says now
    EXPECT_EQ(SavedWorkArea(), (PixelRect{10, 20, 1000, 700}));
}

TEST_F(StartupTest, TheSavedWorkAreaFillsMissingKeysFromTheCapture) {
    ASSERT_TRUE(MainStartup());  // captures {0, 24, 1920, 1080}
    home.Write("KOVA.ini", "[WorkArea]\nTop=30\nBottom=1000\n");
    EXPECT_EQ(SavedWorkArea(), (PixelRect{0, 30, 1920, 1000}));
}

TEST_F(StartupTest, WorkAreaGoesThroughThePlatform) { EXPECT_EQ(GetWorkArea(), (PixelRect{0, 24, 1920, 1080})); }

}  // namespace

// KOVA's own display connection goes without shared images; the environment
// that programs it starts inherit is as the user left it.
TEST(DisplayConnectionChoiceTest, OnlyWhileTheConnectionIsMadeAndNeverOverTheUsersSetting) {
    const char* name = "QT_XCB_NO_MITSHM";
    const bool wasSet = qEnvironmentVariableIsSet(name);
    const QByteArray was = qgetenv(name);
    qunsetenv(name);
    {
        DisplayConnectionChoice choice;
        EXPECT_EQ(qgetenv(name), QByteArray("1"));
    }
    EXPECT_FALSE(qEnvironmentVariableIsSet(name));
    qputenv(name, "0");
    {
        DisplayConnectionChoice choice;
        EXPECT_EQ(qgetenv(name), QByteArray("0"));
    }
    EXPECT_EQ(qgetenv(name), QByteArray("0"));
    if (wasSet)
        qputenv(name, was);
    else
        qunsetenv(name);
}
