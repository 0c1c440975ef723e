/*
 * Tests the resource meter against the fake platform: with its library placed in the system folder
 * and the 9x family played, each of the three sub-meters reads its own resource type; without it,
 * every construction shows one OK message and readings are zero. Settings go to Resource.ini when
 * a meter is destroyed and are read back by the next one.
 */
#include "kova/meters/cResource.h"

#include <QDir>

#include "tests/kova/meters/MeterTestSupport.h"

namespace {

class ResourceTest : public MeterTest {
protected:
    // The 95/98/Me family with the resource library installed in its system folder.
    void InstallLibrary() {
        fake->SystemDirectory = folder.File(QStringLiteral("system"));
        // Only the file's presence in SystemDirectory is relied on; the test that skips this call
        // gets kMissingLibrary instead.
        folder.Write(QStringLiteral("system/RSRC32.DLL"), "MZ");
        fake->PlayWindows9x();
        PlatformId = PlatformFamily::Windows9x;
    }
};

const QString kMissingLibrary = QStringLiteral("Windowsのﾘｿｰｽﾒｰﾀｰがｲﾝｽﾄｰﾙされていません。") + QStringLiteral("\r\n") +
                                QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝの追加と削除のWindowsﾌｧｲﾙからｲﾝｽﾄｰﾙしてください。");

TEST_F(ResourceTest, SubMetersAskForTheirResourceType) {
    InstallLibrary();
    cResource resource;
    EXPECT_TRUE(ui.Messages.isEmpty());
    EXPECT_EQ(resource.Used(0), 85);
    EXPECT_EQ(resource.Used(1), 80);
    EXPECT_EQ(resource.Used(2), 90);
    EXPECT_EQ(resource.Used(3), 0);
    // Used(3) lies past the three sub-meters: it reads 0 and adds no call, so three calls are
    // recorded in all.
    EXPECT_EQ(fake->ResourceCalls, (QList<int32_t>{0, 2, 1})) << "sub-meter 1 is user (2), sub-meter 2 is GDI (1)";
}

TEST_F(ResourceTest, AMissingLibraryIsReportedAtEveryCreationAndReadsZero) {
    {
        cResource resource;
        ASSERT_EQ(ui.Messages.size(), 1);
        EXPECT_EQ(ui.Messages[0].Text, kMissingLibrary);
        EXPECT_EQ(ui.Messages[0].Buttons, MsgButtons::Ok);
        EXPECT_EQ(resource.Used(0), 0);
        resource.SetAlert(2, 20);
    }
    cResource again;
    EXPECT_EQ(ui.Messages.size(), 2);
    EXPECT_EQ(again.Alert(2), 20) << "settings are still saved and loaded";
}

TEST_F(ResourceTest, DefaultsAndRelease) {
    InstallLibrary();
    {
        cResource resource;
        EXPECT_EQ(resource.Name(), QStringLiteral("リソース"));
        EXPECT_EQ(resource.Num(), 3);
    }
    // Destruction writes one section per sub-meter in order, then Main; GDI alone has a different
    // graph colour.
    EXPECT_EQ(
        Lines(QStringLiteral("Resource.ini")),
        (QStringList{"[System]", "Enabled=True", "GraphColor=4227327", "ForeColor=12648430", "Alert=0", "Title=System",
                     "[User]",   "Enabled=True", "GraphColor=4227327", "ForeColor=12648430", "Alert=0", "Title=User",
                     "[GDI]",    "Enabled=True", "GraphColor=8421631", "ForeColor=12648430", "Alert=0", "Title=GDI",
                     "[Main]",   "Graph=0",      "Interval=1000"}));
}

}  // namespace
