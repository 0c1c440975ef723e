/*
 * Tests the parsing of diskstats text and DiskActivitySource, which samples the counters of each
 * physical disk under a root directory. ParseDiskStats turns each line into device numbers, a name
 * and counters. IsMemoryOrLoopDevice picks out loop, RAM and zram devices by name. The source
 * drops those, partitions and mapped or RAID devices, and adds model and removable flags from sys.
 * Writable fixture copies show that every Sample reads the present files again: disks come and go,
 * names are reused and busy time wraps.
 */
#include "platform/linux/DiskActivitySource.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "tests/platform/QtPrinters.h"
#include "tests/support/FixtureMachine.h"

namespace {

// Names of parsed lines, in parse order, to compare with a QStringList in one assertion.
QStringList Names(const std::vector<DiskStatsLine>& lines) {
    QStringList names;
    for (const DiskStatsLine& l : lines) names << QString::fromUtf8(l.Name);
    return names;
}

// Names of a sample's disks, in the order the sample lists them.
QStringList Names(const DiskActivitySample& s) {
    QStringList names;
    for (const DiskActivity& d : s.Disks) names << d.Name;
    return names;
}

TEST(DiskStats, LinesOfEveryKernel) {
    const QByteArray text =
        // 4.18 and before: eleven counters; 5.5 on: seventeen.
        "   8       0 sda 912031 91203 7296248 304010 412099 82419 3296792 206049 0 1203311 2406622\n"
        " 254       0 vda 84614 31445 4831714 22773 102424 23187 5770088 29961 3 20516 60944 19690 10 645424 3562 "
        "17322 4646\n";
    // Fields are numbered from the first counter after the name: Fields[8] is I/Os in progress and
    // Fields[9] the milliseconds spent doing I/O.
    std::vector<DiskStatsLine> lines;
    ParseDiskStats(text, lines);
    ASSERT_EQ(Names(lines), QStringList({"sda", "vda"}));
    EXPECT_EQ(lines[0].Major, 8u);
    EXPECT_EQ(lines[0].Minor, 0u);
    EXPECT_EQ(lines[0].Fields[9], 1203311u);
    EXPECT_EQ(lines[1].Major, 254u);
    EXPECT_EQ(lines[1].Fields[0], 84614u);
    EXPECT_EQ(lines[1].Fields[8], 3u);
    // The 17-counter line parses like the 11-counter one; the extra counters do not shift the
    // first eleven.
    EXPECT_EQ(lines[1].Fields[9], 20516u);
}

TEST(DiskStats, OddLines) {
    const QByteArray counts = " 1 2 3 4 5 6 7 8 9 10 11";
    struct Case {
        const char* name;
        QByteArray text;
        QStringList names;
    } cases[] = {
        {"empty", "", {}},
        // Partitions of kernels before 2.6.25 had four counters.
        {"old partition line", "8 1 sda1 100 200 300 400\n8 0 sda" + counts + "\n", {"sda"}},
        {"no numbers", "8 0" + counts + "\n", {}},
        {"a counter that is no number", "8 0 sda 1 2 3 4 5 6 7 8 9 x 11\n", {}},
        {"device numbers that are no numbers", "a b sda" + counts + "\n", {}},
        {"unusual names", "8 0 sd!a" + counts + "\n253 3 dm-3" + counts + "\n", {"sd!a", "dm-3"}},
        {"no line end", "8 0 sda" + counts, {"sda"}},
    };
    // The vector is reused across cases; each call must replace its contents, or names of the case
    // before would remain.
    std::vector<DiskStatsLine> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines with too few counters or a counter or device number that is no number are left out
        // whole; names are taken as they stand.
        ParseDiskStats(c.text, lines);
        EXPECT_EQ(Names(lines), c.names);
    }
}

TEST(DiskStats, MemoryAndLoopDevices) {
    // dm, md, sr and the rest are not caught by this test; the server sample still leaves dm-0 and
    // md0 out.
    for (const char* name : {"loop0", "loop12", "ram0", "ram15", "zram0"}) EXPECT_TRUE(IsMemoryOrLoopDevice(name));
    for (const char* name : {"sda", "nvme0n1", "mmcblk0", "dm-0", "md0", "sr0", "vda"})
        EXPECT_FALSE(IsMemoryOrLoopDevice(name)) << name;
}

TEST(DiskActivitySource, Laptop) {
    DiskActivitySource source(FixtureMachinePath("laptop"));
    // A sample carries a time that must be positive, so that two samples can give a rate.
    const DiskActivitySample s = source.Sample();
    ASSERT_TRUE(s.Ok);
    EXPECT_GT(s.Time, 0);
    // Not its partitions, not the snaps' loop devices, not the LUKS mapping on
    // its third partition.
    ASSERT_EQ(Names(s), QStringList({"nvme0n1"}));
    const DiskActivity& d = s.Disks[0];
    EXPECT_EQ(d.Model, "SAMSUNG MZVLB512HBJQ-000L7");
    EXPECT_FALSE(d.Removable);
    EXPECT_EQ(d.ReadsCompleted, 233117u);
    EXPECT_EQ(d.SectorsRead, 19201187u);
    EXPECT_EQ(d.WritesCompleted, 420118u);
    EXPECT_EQ(d.SectorsWritten, 31209132u);
    EXPECT_EQ(d.BusyMilliseconds, 240123u);
}

TEST(DiskActivitySource, ServerShowsEachPhysicalDiskOnce) {
    DiskActivitySource source(FixtureMachinePath("server"));
    const DiskActivitySample s = source.Sample();
    ASSERT_TRUE(s.Ok);
    // LVM's dm-0 lies on sda3 and the RAID md0 on sdc and sdd: their activity
    // is that of those disks. Loops, RAM disks and zram are no disks.
    EXPECT_EQ(Names(s), QStringList({"sda", "sdb", "sdc", "sdd", "sde", "sdf", "nvme0n1", "nvme1n1", "sr0"}));
    // A CD drive is listed and marked removable.
    EXPECT_TRUE(s.Find(u"sr0")->Removable);
    EXPECT_EQ(s.Find(u"sdc")->Model, "WDC WD40EFRX-68N");
    // This busy time is 7296 ms short of 2^32.
    EXPECT_EQ(s.Find(u"sdc")->BusyMilliseconds, 4294960000u);
    EXPECT_EQ(s.Find(u"sda1"), nullptr);
}

TEST(DiskActivitySource, BoardWithAnSdCard) {
    DiskActivitySource source(FixtureMachinePath("nohwmon"));
    const DiskActivitySample s = source.Sample();
    ASSERT_EQ(Names(s), QStringList({"mmcblk0"}));
    EXPECT_EQ(s.Disks[0].Model, "SC32G");  // a card names itself in "name"
}

TEST(DiskActivitySource, BusyTimeWrapsInThirtyTwoBits) {
    // sdc's busy time is just short of 2^32 ms; 10 s of busy time later it
    // has wrapped, and the difference taken in 32 bits is still 10 s.
    FixtureMachineCopy machine("server");
    ASSERT_TRUE(machine.IsValid());
    DiskActivitySource source(machine.Path());
    const DiskActivitySample before = source.Sample();
    QByteArray stats = machine.Read("proc/diskstats");
    // 4294960000 + 10000 = 4294970000, which wraps past 2^32 (4294967296) to 2704.
    stats.replace(" 4294960000 ", " 2704 ");
    machine.Write("proc/diskstats", stats);
    const DiskActivitySample after = source.Sample();
    // The wrapped counter is not taken as a reset; the difference cast to 32 bits gives the 10000
    // ms back.
    EXPECT_EQ(uint32_t(after.Find(u"sdc")->BusyMilliseconds - before.Find(u"sdc")->BusyMilliseconds), 10000u);
    EXPECT_GE(after.Time, before.Time);
}

TEST(DiskActivitySource, DisksThatComeAndGo) {
    FixtureMachineCopy machine("laptop");
    ASSERT_TRUE(machine.IsValid());
    DiskActivitySource source(machine.Path());
    ASSERT_EQ(Names(source.Sample()), QStringList({"nvme0n1"}));
    const QByteArray stats = machine.Read("proc/diskstats");
    // A USB stick: its disk and its partition.
    const QString stick = "sys/devices/pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host4/target4:0:0/4:0:0:0";
    // The trailing spaces of the model file are trimmed in the sample.
    machine.Write(stick + "/model", "Ultra Fit       \n");
    machine.Write(stick + "/block/sda/removable", "1\n");
    // A "partition" file marks sda1 as a partition, so only sda is listed.
    machine.Write(stick + "/block/sda/sda1/partition", "1\n");
    machine.Link("../../../4:0:0:0", stick + "/block/sda/device");
    machine.Link("../devices/pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host4/target4:0:0/4:0:0:0/block/sda",
                 "sys/block/sda");
    machine.Write("proc/diskstats", stats +
                                        "   8       0 sda 120 0 4312 80 3 0 24 10 0 90 90 0 0 0 0 0 0\n"
                                        "   8       1 sda1 100 0 4000 70 3 0 24 10 0 80 80 0 0 0 0 0 0\n");
    DiskActivitySample s = source.Sample();
    ASSERT_EQ(Names(s), QStringList({"nvme0n1", "sda"}));
    EXPECT_EQ(s.Find(u"sda")->Model, "Ultra Fit");
    EXPECT_TRUE(s.Find(u"sda")->Removable);
    // BusyMilliseconds is the tenth counter of the sda line, 90.
    EXPECT_EQ(s.Find(u"sda")->BusyMilliseconds, 90u);

    // Pulled out, then another stick is given the same name.
    machine.Write("proc/diskstats", stats);
    // With its line gone from diskstats the stick disappears from the next sample.
    EXPECT_EQ(Names(source.Sample()), QStringList({"nvme0n1"}));
    machine.Write(stick + "/model", "DataTraveler 3.0\n");
    machine.Write("proc/diskstats", stats + "   8       0 sda 5 0 40 1 0 0 0 0 0 2 1 0 0 0 0 0 0\n");
    s = source.Sample();
    ASSERT_TRUE(s.Find(u"sda"));
    // The model is read again for the reused name, not kept from the earlier stick.
    EXPECT_EQ(s.Find(u"sda")->Model, "DataTraveler 3.0");
    EXPECT_EQ(s.Find(u"sda")->ReadsCompleted, 5u);
}

TEST(DiskActivitySource, AHugeNumberOfDisks) {
    // A storage server with thousands of paths to its LUNs, each with a
    // partition: far more than the first buffer holds, read whole.
    FixtureMachineCopy machine("nohwmon");
    ASSERT_TRUE(machine.IsValid());
    QByteArray stats;
    constexpr int kDisks = 3000;
    for (int i = 0; i < kDisks; ++i) {
        const QByteArray name = "sd" + QByteArray::number(i);
        machine.Write("sys/block/" + name + "/removable", "0\n");
        // Each disk's reads are its index and its busy time is seven times the index, so the last
        // one can be checked: 2999 and 20993.
        stats += "  65 " + QByteArray::number(i * 16) + " " + name + " " + QByteArray::number(i) +
                 " 0 8 1 2 0 16 1 0 " + QByteArray::number(i * 7) + " 9 0 0 0 0 0 0\n";
        stats += "  65 " + QByteArray::number(i * 16 + 1) + " " + name + "p1 1 0 8 1 2 0 16 1 0 3 9 0 0 0 0 0 0\n";
    }
    // The text is over 128 KiB so it cannot fit in the first buffer.
    ASSERT_GT(stats.size(), 1 << 17);
    machine.Write("proc/diskstats", stats);
    DiskActivitySource source(machine.Path());
    // Sampled twice so the second read must also take the whole file.
    for (int round = 0; round < 2; ++round) {
        const DiskActivitySample s = source.Sample();
        ASSERT_EQ(s.Disks.size(), size_t(kDisks));
        EXPECT_EQ(s.Disks.back().Name, "sd2999");
        EXPECT_EQ(s.Disks.back().ReadsCompleted, 2999u);
        EXPECT_EQ(s.Disks.back().BusyMilliseconds, 2999u * 7);
    }
}

TEST(DiskActivitySource, NoDiskstatsIsNoSample) {
    FixtureMachineCopy machine("laptop");
    ASSERT_TRUE(machine.IsValid());
    machine.Remove("proc/diskstats");
    DiskActivitySource source(machine.Path());
    const DiskActivitySample s = source.Sample();
    // A missing diskstats gives a sample that is not Ok and lists no disks.
    EXPECT_FALSE(s.Ok);
    EXPECT_TRUE(s.Disks.empty());
}

}  // namespace
