/*
 * Tests for the drive meter over a fake platform with five mount points of four kinds, whose space
 * and volume figures are looked up by root on every call. By default only fixed drives get gauges,
 * but Drive.ini sections, when present, decide the list. Two tests use the real Linux platform
 * instead: one with statvfs results scripted through an override, one mounting a tmpfs in a
 * private mount namespace and comparing Used with df. UsePlatform swaps the current platform for
 * its lifetime. Volume texts are read only by GetHDDInfo, GetHDD rescans the drives, and the file
 * is written on release.
 */
#include "kova/meters/cDrive.h"

#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cerrno>
#include <cstring>

#include "platform/linux/LinuxPlatform.h"
#include "tests/kova/meters/MeterTestSupport.h"

namespace {

// A binary gigabyte, 1024^3 bytes.
constexpr uint64_t GB = 1073741824;

// The real platform, its file-system figures of the test's choosing.
class ScriptedStatvfs : public LinuxPlatform {
public:
    using LinuxPlatform::LinuxPlatform;
    // Next is copied out on each call with success returned whatever the path, so the meter sees
    // exactly the figures a row sets.
    struct statvfs Next {};
    int StatFileSystem(const char*, struct statvfs& out) override {
        out = Next;
        return 0;
    }
};

// Makes platform the current one while it lives.
class UsePlatform {
public:
    // The previous platform, possibly null, is restored on destruction; copying is deleted so that
    // happens once.
    explicit UsePlatform(Platform& platform) : previous_(CurrentPlatformOrNull()) { SetCurrentPlatform(&platform); }
    ~UsePlatform() { SetCurrentPlatform(previous_); }
    UsePlatform(const UsePlatform&) = delete;
    UsePlatform& operator=(const UsePlatform&) = delete;

private:
    Platform* previous_;
};

class DriveTest : public MeterTest {
protected:
    DriveTest() {
        // Only the Fixed kinds, / and /home, get gauges on a first run, in this order.
        fake->Drives = {{QStringLiteral("/"), DriveKind::Fixed},
                        {QStringLiteral("/media/usb"), DriveKind::Removable},
                        {QStringLiteral("/home"), DriveKind::Fixed},
                        {QStringLiteral("/mnt/cd"), DriveKind::CdRom},
                        {QStringLiteral("/net"), DriveKind::Remote}};
        fake->Space[QStringLiteral("/home")] = DiskSpace{true, 1 * GB, 8 * GB, 2 * GB};
        // A serial with a leading zero, a zero name length and zero flags, which the volume text
        // test reads as drive 1.
        fake->Volumes[QStringLiteral("/home")] =
            VolumeInfo{true, QStringLiteral("home"), 0x0ABC1234, QStringLiteral("xfs"), 0, 0};
    }
};

TEST_F(DriveTest, FirstRunListsTheFixedDrivesInOrder) {
    cDrive drive;
    EXPECT_EQ(drive.Name(), QStringLiteral("ドライブ"));
    // /media/usb, /mnt/cd and /net, not fixed, get no gauge.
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
    // Sections other than Main and Status are roots in file order: /data gets a gauge though the
    // platform lists no such drive, and /home none because the file does not name it.
    ASSERT_EQ(drive.Num(), 2);
    EXPECT_EQ(drive.DriveRoot(0), QStringLiteral("/data"));
    EXPECT_EQ(drive.DriveRoot(1), QStringLiteral("/"));
    EXPECT_EQ(drive.Title(0), QStringLiteral("Data"));
    EXPECT_EQ(drive.Alert(0), 10);
    // The empty [/] section takes its root as title.
    EXPECT_EQ(drive.Title(1), QStringLiteral("/"));
    EXPECT_EQ(drive.Interval(), 2000);
    EXPECT_EQ(drive.StatusByte(), 1);
}

TEST_F(DriveTest, UsedIsTheUsedShareAndAMissingDriveReadsZero) {
    fake->Space[QStringLiteral("/")] = DiskSpace{true, 3 * GB, 8 * GB, 3 * GB};
    cDrive drive;
    EXPECT_EQ(drive.Used(1), 88);  // 7 GB of 8 GB used: 87.5 rounds up
    // / has 5 GB of 8 GB used: 62.5 rounds up to 63.
    EXPECT_EQ(drive.Used(0), 63);
    fake->Space[QStringLiteral("/")] = DiskSpace{true, 0, 0, 0};
    // A total of zero gives 0.
    EXPECT_EQ(drive.Used(0), 0);
    fake->Space.remove(QStringLiteral("/"));
    EXPECT_EQ(drive.Used(0), 0);
    EXPECT_EQ(drive.TotalBytes(0), 0.0f);
    // An index past the last drive also reads 0.
    EXPECT_EQ(drive.Used(2), 0);
}

// The used share as df shows it: used ÷ (used + available to the user),
// rounded up, where the blocks reserved for other users count as neither.
TEST_F(DriveTest, UsedRoundsUpAsDfDoes) {
    // Each row's share is (blocks − bfree) ÷ ((blocks − bfree) + bavail), rounded up: the 12.3 %
    // row uses 123 of 1000 blocks and expects 13.
    const struct Row {
        const char* name;
        unsigned long frsize;
        fsblkcnt_t blocks, bfree, bavail;
        int32_t used;
    } rows[] = {
        {"empty", 4096, 1000, 1000, 1000, 0},
        {"a quarter", 4096, 1000, 750, 750, 25},
        {"full", 4096, 1000, 0, 0, 100},
        {"12.3 % used", 4096, 1000, 877, 877, 13},
        {"one block of a thousand", 1024, 1000, 999, 999, 1},
        {"one block free of a thousand", 4096, 1000, 1, 1, 100},
        {"87.5 % used", 4096, 8000, 1000, 1000, 88},
        {"62.5 % used", 4096, 8000, 3000, 3000, 63},
        // 900 blocks used, 50 free for the user and 50 reserved: 900 of 950,
        // where the whole disk would say 90 %.
        {"5 % reserved", 4096, 1000, 100, 50, 95},
        {"the reserve all that is free", 4096, 1000, 50, 0, 100},
        // Byte counts whose hundredfold no longer fits 64 bits.
        {"eight exbibytes", 1u << 20, fsblkcnt_t(1) << 43, (fsblkcnt_t(1) << 42) + 1, (fsblkcnt_t(1) << 42) + 1, 50},
    };
    // Only / is listed, so Used(0) reaches the scripted StatFileSystem.
    Write(QStringLiteral("Drive.ini"), QStringLiteral("[/]\n"));
    // The platform is rooted at the test folder.
    ScriptedStatvfs scripted(folder.Path());
    UsePlatform use(scripted);
    cDrive drive;
    for (const Row& r : rows) {
        // Each row starts from a zeroed struct, so no field carries over from the row before.
        scripted.Next = {};
        // f_bsize differs from f_frsize in every row; the expected shares are worked in f_frsize
        // blocks.
        scripted.Next.f_bsize = 65536;
        scripted.Next.f_frsize = r.frsize;
        scripted.Next.f_blocks = r.blocks;
        scripted.Next.f_bfree = r.bfree;
        scripted.Next.f_bavail = r.bavail;
        // In the eight exbibyte row, 2^43 blocks of 2^20 bytes make 2^63 bytes, and 2^42 − 1 used
        // against 2^42 + 1 available is just under half, rounded up to 50.
        EXPECT_EQ(drive.Used(0), r.used) << r.name;
    }
}

// What df answers for a file system of this machine: a small tmpfs, in a mount
// namespace of the test's own, filled to a few shares.
constexpr char kInMountNamespace[] = "KOVA_TEST_IN_MOUNT_NAMESPACE";

TEST_F(DriveTest, UsedIsWhatDfShowsForARealMount) {
    // The outer run restarts this one test under unshare in a mount namespace of its own; the
    // variable marks the inner run.
    if (!qEnvironmentVariableIsSet(kInMountNamespace)) {
        // unshare keeps the new namespace's mounts private to it.
        QStringList args;
        // Without root, a user namespace mapping the caller to root is needed to mount.
        if (::geteuid() != 0) args << QStringLiteral("--user") << QStringLiteral("--map-root-user");
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        args << QStringLiteral("--mount") << QCoreApplication::applicationFilePath()
             << QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kInMountNamespace), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("unshare"), args);
        ASSERT_TRUE(child.waitForStarted()) << "unshare (util-linux) is needed: " << child.errorString().toStdString();
        // The child has up to 120 s.
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        // The child must both exit with 0 and report this single test passed.
        EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
        return;
    }

    const QString mountPoint = folder.File(QStringLiteral("tmpfs"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    // tmpfs counts whole pages: 256 of them, whatever their size.
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    const QByteArray where = QFile::encodeName(mountPoint);
    const QByteArray size = "size=" + QByteArray::number(256 * page);
    // The tmpfs is mounted inside the namespace and unmounted at the end of the test.
    ASSERT_EQ(::mount("kova-test", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, size.constData()), 0)
        << std::strerror(errno);
    // Drive.ini names only the mount point, so drive 0 is the tmpfs.
    Write(QStringLiteral("Drive.ini"), QLatin1Char('[') + mountPoint + QStringLiteral("]\n"));
    LinuxPlatform real;
    UsePlatform use(real);
    cDrive drive;
    ASSERT_EQ(drive.DriveRoot(0), mountPoint);

    const auto dfPercent = [&] {
        QProcess df;
        df.start(QStringLiteral("df"), {QStringLiteral("--output=pcent"), mountPoint});
        // A failed or timed-out df gives −1, which matches no expected share.
        if (!df.waitForFinished(60000) || df.exitCode() != 0) return -1;
        const QList<QByteArray> lines = df.readAllStandardOutput().trimmed().split('\n');
        // The last line holds the figure with a trailing percent sign, which chopped removes.
        return lines.last().trimmed().chopped(1).toInt();
    };
    // 31 pages of 256 are 12.1 %: df says 13, the nearest whole share 12.
    const struct {
        qint64 pages;
        int32_t used;
    } fills[] = {{0, 0}, {1, 1}, {31, 13}, {128, 50}, {256, 100}};
    QFile file(mountPoint + QStringLiteral("/fill"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const auto& fill : fills) {
        // Each fill is truncated and rewound, so it replaces the last one rather than adding to
        // it.
        ASSERT_TRUE(file.resize(0));
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(QByteArray(fill.pages * page, 'k')), fill.pages * page);
        // The data is flushed before Used so the tmpfs already counts those pages.
        ASSERT_TRUE(file.flush());
        const int32_t used = drive.Used(0);
        EXPECT_EQ(used, dfPercent()) << fill.pages << " pages";
        EXPECT_EQ(used, fill.used) << fill.pages << " pages";
    }
    file.close();
    ASSERT_EQ(::umount(where.constData()), 0) << std::strerror(errno);
}

TEST_F(DriveTest, BytesInEveryUnit) {
    // 512 KiB free of 1 GiB.
    fake->Space[QStringLiteral("/")] = DiskSpace{true, 512 * 1024, GB, 0};
    cDrive drive;
    const float totals[] = {1073741824.0f, 1048576.0f, 1024.0f, 1.0f};
    const float frees[] = {524288.0f, 512.0f, 0.5f, 0.00048828125f};
    // Unit n divides bytes by 1024^n: 1 GiB is 1024 at unit 2, and 512 KiB is 0.00048828125 at
    // unit 3.
    for (int32_t unit = 0; unit < 4; ++unit) {
        drive.SetStatusByte(unit);
        EXPECT_EQ(drive.TotalBytes(0), totals[unit]) << unit;
        EXPECT_EQ(drive.FreeBytes(0), frees[unit]) << unit;
    }
    // Both 5 and −1 are refused, leaving unit 3 in place.
    drive.SetStatusByte(5);
    drive.SetStatusByte(-1);
    EXPECT_EQ(drive.StatusByte(), 3);
}

TEST_F(DriveTest, AnUnknownUnitFromTheFileGivesZero) {
    // Byte=9 from the file is kept, and such an unknown unit gives zero counts.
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
    // Volume texts are empty until GetHDDInfo reads them.
    EXPECT_EQ(drive.SerialNumber(0), QString()) << "nothing is read on creation";
    drive.GetHDDInfo();
    EXPECT_TRUE(ui.Messages.isEmpty());
    EXPECT_EQ(drive.VolumeLabel(0), QStringLiteral("root"));
    EXPECT_EQ(drive.SerialNumber(0), QStringLiteral("1234ABCD"));
    EXPECT_EQ(drive.FileSystemName(0), QStringLiteral("ext4"));
    EXPECT_EQ(drive.FileNameMaxLength(0), QStringLiteral("255"));
    // Attribute texts are joined by single spaces in a fixed order.
    EXPECT_EQ(drive.FileSystemAttribute(0),
              QStringLiteral("ﾌｧｲﾙ名大文字小文字維持 ﾌｧｲﾙ名大文字小文字区別 UNICODE ACL維持 ﾌｧｲﾙ圧縮 ｸｫｰﾀ"));
    // Leading zeros are dropped; a zero length and zero flags are "unavailable".
    EXPECT_EQ(drive.SerialNumber(1), QStringLiteral("ABC1234"));
    EXPECT_EQ(drive.FileNameMaxLength(1), QStringLiteral("取得できませんでした"));
    EXPECT_EQ(drive.FileSystemAttribute(1), QStringLiteral("取得できませんでした"));
}

TEST_F(DriveTest, AttributeTextsFollowTheirListOrder) {
    // Flags 0x40 alone give an empty text, while zero flags give the unavailable text.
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
        // A zero serial is shown as the unavailable text.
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
    // Reading stops at the first drive without information, so / yields one message and /home is
    // never read.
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

    // From here the platform refuses new labels.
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
    // Every drive section is written in list order with all five keys, then Main and Status with
    // the default unit 2.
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
        // GetHDD rescans, keeping the file's / at index 0 and appending /home.
        drive.GetHDD();
        ASSERT_EQ(drive.Num(), 2);
        EXPECT_FALSE(drive.Enabled(0)) << "settings stay with their position";
        EXPECT_EQ(drive.Title(0), QStringLiteral("Root"));
        EXPECT_TRUE(drive.Enabled(1));
        EXPECT_EQ(drive.Title(1), QStringLiteral("/home"));
        EXPECT_EQ(drive.GraphColor(1), 16000000);
    }
    EXPECT_TRUE(Lines(QStringLiteral("Drive.ini")).contains(QStringLiteral("[/home]")));
    // The new drive's section was saved, so a fresh meter lists both.
    cDrive again;
    EXPECT_EQ(again.Num(), 2);
}

}  // namespace
