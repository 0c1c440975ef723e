#include "kova/meters/cDrive.h"

#include "tests/kova/meters/MeterTestSupport.h"

namespace {

constexpr uint64_t GB = 1073741824;

class DriveTest : public MeterTest {
protected:
    DriveTest() {
        fake->Drives = {{QStringLiteral("/"), DriveKind::Fixed},
                        {QStringLiteral("/media/usb"), DriveKind::Removable},
                        {QStringLiteral("/home"), DriveKind::Fixed},
                        {QStringLiteral("/mnt/cd"), DriveKind::CdRom},
                        {QStringLiteral("/net"), DriveKind::Remote}};
        fake->Space[QStringLiteral("/home")] = DiskSpace{true, 1 * GB, 8 * GB, 2 * GB};
        fake->Volumes[QStringLiteral("/home")] =
            VolumeInfo{true, QStringLiteral("home"), 0x0ABC1234, QStringLiteral("xfs"), 0, 0};
    }
};

TEST_F(DriveTest, FirstRunListsTheFixedDrivesInOrder) {
    cDrive drive;
    EXPECT_EQ(drive.Name(), QStringLiteral("ドライブ"));
    ASSERT_EQ(drive.Num(), 2);
    EXPECT_EQ(drive.DriveRoot(0), QStringLiteral("/"));
    EXPECT_EQ(drive.DriveRoot(1), QStringLiteral("/home"));
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(drive.Title(i), drive.DriveRoot(i));
        EXPECT_EQ(drive.GraphColor(i), 16000000);
        EXPECT_EQ(drive.Alert(i), 0);
        EXPECT_TRUE(drive.Enabled(i));
    }
}

TEST_F(DriveTest, TheFileSectionsDecideTheList) {
    Write(QStringLiteral("Drive.ini"),
          QStringLiteral("[Main]\nInterval=2000\n[Status]\nByte=1\n[/data]\nTitle=Data\nAlert=10\n[/]\n"));
    cDrive drive;
    ASSERT_EQ(drive.Num(), 2);
    EXPECT_EQ(drive.DriveRoot(0), QStringLiteral("/data"));
    EXPECT_EQ(drive.DriveRoot(1), QStringLiteral("/"));
    EXPECT_EQ(drive.Title(0), QStringLiteral("Data"));
    EXPECT_EQ(drive.Alert(0), 10);
    EXPECT_EQ(drive.Title(1), QStringLiteral("/"));
    EXPECT_EQ(drive.Interval(), 2000);
    EXPECT_EQ(drive.StatusByte(), 1);
}

TEST_F(DriveTest, UsedIsTheUsedShareAndAMissingDriveReadsZero) {
    fake->Space[QStringLiteral("/")] = DiskSpace{true, 3 * GB, 8 * GB, 3 * GB};
    cDrive drive;
    EXPECT_EQ(drive.Used(1), 88);  // 1 GB of 8 GB free: 12.5 rounds to 12
    EXPECT_EQ(drive.Used(0), 62);
    fake->Space[QStringLiteral("/")] = DiskSpace{true, 0, 0, 0};
    EXPECT_EQ(drive.Used(0), 0);
    fake->Space.remove(QStringLiteral("/"));
    EXPECT_EQ(drive.Used(0), 0);
    EXPECT_EQ(drive.TotalBytes(0), 0.0f);
    EXPECT_EQ(drive.Used(2), 0);
}

TEST_F(DriveTest, BytesInEveryUnit) {
    fake->Space[QStringLiteral("/")] = DiskSpace{true, 512 * 1024, GB, 0};
    cDrive drive;
    const float totals[] = {1073741824.0f, 1048576.0f, 1024.0f, 1.0f};
    const float frees[] = {524288.0f, 512.0f, 0.5f, 0.00048828125f};
    for (int32_t unit = 0; unit < 4; ++unit) {
        drive.SetStatusByte(unit);
        EXPECT_EQ(drive.TotalBytes(0), totals[unit]) << unit;
        EXPECT_EQ(drive.FreeBytes(0), frees[unit]) << unit;
    }
    drive.SetStatusByte(5);
    drive.SetStatusByte(-1);
    EXPECT_EQ(drive.StatusByte(), 3);
}

TEST_F(DriveTest, AnUnknownUnitFromTheFileGivesZero) {
    Write(QStringLiteral("Drive.ini"), QStringLiteral("[/]\n[Status]\nByte=9\n"));
    fake->Space[QStringLiteral("/")] = DiskSpace{true, GB, GB, GB};
    cDrive drive;
    EXPECT_EQ(drive.TotalBytes(0), 0.0f);
    EXPECT_EQ(drive.FreeBytes(0), 0.0f);
}

TEST_F(DriveTest, VolumeInformationTexts) {
    fake->Volumes[QStringLiteral("/")] =
        VolumeInfo{true,
                   QStringLiteral("root"),
                   0x1234ABCD,
                   QStringLiteral("ext4"),
                   255,
                   FsFlag::CasePreservedNames | FsFlag::CaseSensitiveSearch | FsFlag::UnicodeOnDisk |
                       FsFlag::PersistentAcls | FsFlag::FileCompression | FsFlag::VolumeQuotas};
    cDrive drive;
    EXPECT_EQ(drive.SerialNumber(0), QString()) << "nothing is read on creation";
    drive.GetHDDInfo();
    EXPECT_TRUE(ui.Messages.isEmpty());
    EXPECT_EQ(drive.VolumeLabel(0), QStringLiteral("root"));
    EXPECT_EQ(drive.SerialNumber(0), QStringLiteral("1234ABCD"));
    EXPECT_EQ(drive.FileSystemName(0), QStringLiteral("ext4"));
    EXPECT_EQ(drive.FileNameMaxLength(0), QStringLiteral("255"));
    EXPECT_EQ(drive.FileSystemAttribute(0),
              QStringLiteral("ﾌｧｲﾙ名大文字小文字維持 ﾌｧｲﾙ名大文字小文字区別 UNICODE ACL維持 ﾌｧｲﾙ圧縮 ｸｫｰﾀ"));
    // Leading zeros are dropped; a zero length and zero flags are "unavailable".
    EXPECT_EQ(drive.SerialNumber(1), QStringLiteral("ABC1234"));
    EXPECT_EQ(drive.FileNameMaxLength(1), QStringLiteral("取得できませんでした"));
    EXPECT_EQ(drive.FileSystemAttribute(1), QStringLiteral("取得できませんでした"));
}

TEST_F(DriveTest, AttributeTextsFollowTheirListOrder) {
    const struct {
        uint32_t flags;
        const char* text;
    } cases[] = {
        {0xFFFFFFFFu,
         "ﾌｧｲﾙ名大文字小文字維持 ﾌｧｲﾙ名大文字小文字区別 UNICODE ACL維持 ﾌｧｲﾙ圧縮 ﾎﾞﾘｭｰﾑ圧縮 ｽﾄﾘｰﾑ 暗号化 ｸｫｰﾀ"},
        {FsFlag::VolumeQuotas | FsFlag::NamedStreams, "ｽﾄﾘｰﾑ ｸｫｰﾀ"},
        {0x40, ""},  // only flags without a text
    };
    cDrive drive;
    for (const auto& c : cases) {
        fake->Volumes[QStringLiteral("/")].FileSystemFlags = c.flags;
        fake->Volumes[QStringLiteral("/")].SerialNumber = 0;
        drive.GetHDDInfo();
        EXPECT_EQ(drive.FileSystemAttribute(0), QString::fromUtf8(c.text)) << c.flags;
        EXPECT_EQ(drive.SerialNumber(0), QStringLiteral("取得できませんでした"));
    }
}

TEST_F(DriveTest, VolumeInformationStopsAtTheFirstDriveWithout) {
    fake->Volumes.remove(QStringLiteral("/"));
    cDrive drive;
    drive.GetHDDInfo();
    ASSERT_EQ(ui.Messages.size(), 1);
    EXPECT_EQ(ui.Messages[0].Text, QStringLiteral("/ の情報が取得できませんでした"));
    EXPECT_EQ(ui.Messages[0].Buttons, MsgButtons::Ok);
    EXPECT_EQ(ui.Messages[0].Title, QStringLiteral("KOVA"));
    EXPECT_EQ(drive.VolumeLabel(1), QString()) << "the drives after it stay empty";
    EXPECT_EQ(drive.FileSystemName(1), QString());
}

TEST_F(DriveTest, SettingTheLabel) {
    cDrive drive;
    drive.GetHDDInfo();
    drive.SetVolumeLabel(1, QStringLiteral("data"));
    EXPECT_EQ(fake->LabelsSet.last(), qMakePair(QStringLiteral("/home"), QStringLiteral("data")));
    EXPECT_EQ(drive.VolumeLabel(1), QStringLiteral("data"));
    EXPECT_TRUE(ui.Messages.isEmpty());

    fake->SetVolumeLabelResult = false;
    drive.SetVolumeLabel(0, QStringLiteral("x"));
    ASSERT_EQ(ui.Messages.size(), 1);
    EXPECT_EQ(ui.Messages[0].Text, QStringLiteral("ボリュームラベルの設定に失敗しました"));
    EXPECT_EQ(ui.Messages[0].Icon, MsgIcon::Exclamation);
    EXPECT_EQ(drive.VolumeLabel(0), QStringLiteral("x")) << "the new text is kept even so";
}

TEST_F(DriveTest, ReleaseWritesEveryDriveSectionInOrder) {
    {
        cDrive drive;
        drive.SetAlert(1, 15);
        drive.SetEnabled(0, false);
    }
    EXPECT_EQ(Lines(QStringLiteral("Drive.ini")),
              (QStringList{"[/]", "Enabled=False", "GraphColor=16000000", "ForeColor=12648430", "Alert=0", "Title=/",
                           "[/home]", "Enabled=True", "GraphColor=16000000", "ForeColor=12648430", "Alert=15",
                           "Title=/home", "[Main]", "Graph=0", "Interval=1000", "[Status]", "Byte=2"}));
}

TEST_F(DriveTest, ANewDriveFoundLaterGetsDefaultsAndItsSection) {
    Write(QStringLiteral("Drive.ini"), QStringLiteral("[/]\nTitle=Root\nEnabled=False\n"));
    {
        cDrive drive;
        ASSERT_EQ(drive.Num(), 1);
        drive.GetHDD();
        ASSERT_EQ(drive.Num(), 2);
        EXPECT_FALSE(drive.Enabled(0)) << "settings stay with their position";
        EXPECT_EQ(drive.Title(0), QStringLiteral("Root"));
        EXPECT_TRUE(drive.Enabled(1));
        EXPECT_EQ(drive.Title(1), QStringLiteral("/home"));
        EXPECT_EQ(drive.GraphColor(1), 16000000);
    }
    EXPECT_TRUE(Lines(QStringLiteral("Drive.ini")).contains(QStringLiteral("[/home]")));
    cDrive again;
    EXPECT_EQ(again.Num(), 2);
}

}  // namespace
