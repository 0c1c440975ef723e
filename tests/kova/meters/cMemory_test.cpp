/*
 * Tests for the memory meter's three sub-meters, physical, page file and virtual, each pairing an
 * available and a total count from the fake platform's MemoryStatus. The status is read on every
 * call, so tests change it between calls on one meter. Used gives each pair's used share, the
 * count getters scale bytes by the status-byte unit, and Memory.ini supplies settings on creation
 * and receives every key, in a fixed order, on release.
 */
#include "kova/meters/cMemory.h"

#include <memory>

#include "tests/kova/meters/MeterTestSupport.h"

namespace {

constexpr uint64_t MB = 1048576;

class MemoryTest : public MeterTest {};

struct UsedCase {
    int32_t sub;
    uint64_t available;
    uint64_t total;
    int32_t expected;
};

TEST_F(MemoryTest, UsedIsTheRoundedUsedShareOfEachPair) {
    const UsedCase cases[] = {
        {0, 1 * MB, 8 * MB, 88},  // free 12.5 rounds to the even 12
        {0, 3 * MB, 8 * MB, 62},  // free 37.5 rounds to the even 38
        {0, 8 * MB, 8 * MB, 0},  {0, 0, 8 * MB, 100},
        {1, 1 * MB, 8 * MB, 88}, {1, 0, 0, 0},                        // no swap at all
        {2, 3 * MB, 8 * MB, 62}, {2, 48ull << 40, 128ull << 40, 62},  // 64-bit counts: 37.5 % free of 128 TB
    };
    // One meter serves every case, as the status is replaced before each.
    cMemory memory;
    for (const UsedCase& c : cases) {
        // Every pair starts at 500 MB available of 1000 MB, so the sub-meters a case leaves alone
        // read 50.
        MemoryStatus status{true, 1000 * MB, 500 * MB, 1000 * MB, 500 * MB, 1000 * MB, 500 * MB};
        // Rows 0, 1 and 2 point at the physical, page file and virtual pairs, so a case's sub
        // picks the pair it overwrites.
        uint64_t* pairs[3][2] = {{&status.AvailPhys, &status.TotalPhys},
                                 {&status.AvailPageFile, &status.TotalPageFile},
                                 {&status.AvailVirtual, &status.TotalVirtual}};
        *pairs[c.sub][0] = c.available;
        *pairs[c.sub][1] = c.total;
        fake->Memory = status;
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(memory.Used(i), i == c.sub ? c.expected : 50)
                << "sub-meter " << i << " case " << c.sub << "/" << c.available << "/" << c.total;
    }
}

TEST_F(MemoryTest, UsedOutsideTheSubMetersOrWithoutAStatusIsZero) {
    cMemory memory;
    fake->Memory = MemoryStatus{true, 8 * MB, 1 * MB, 8 * MB, 1 * MB, 8 * MB, 1 * MB};
    // Sub-meter indexes outside 0 to 2 read 0.
    EXPECT_EQ(memory.Used(3), 0);
    EXPECT_EQ(memory.Used(-1), 0);
    // A status that is not Ok gives 0 for Used and for the counts.
    fake->Memory.Ok = false;
    EXPECT_EQ(memory.Used(0), 0);
    EXPECT_EQ(memory.TotalPhys(), 0.0f);
}

TEST_F(MemoryTest, CountsAnswerTheirOwnFieldInTheChosenUnit) {
    fake->Memory = MemoryStatus{true, 268435456, 1 * MB, 3 * MB, 4 * MB, 5 * MB, 6 * MB};
    cMemory memory;
    EXPECT_EQ(memory.StatusByte(), 2);
    // Unit 2 divides by 1024^2: 268435456 bytes are 256.
    EXPECT_EQ(memory.TotalPhys(), 256.0f);
    EXPECT_EQ(memory.AvailPhys(), 1.0f);
    EXPECT_EQ(memory.TotalPageFile(), 3.0f);
    EXPECT_EQ(memory.AvailPageFile(), 4.0f);
    EXPECT_EQ(memory.TotalVirtual(), 5.0f);
    EXPECT_EQ(memory.AvailVirtual(), 6.0f);
    memory.SetStatusByte(1);
    // Unit 1 divides by 1024: 262144.
    EXPECT_EQ(memory.TotalPhys(), 262144.0f);
    memory.SetStatusByte(0);
    EXPECT_EQ(memory.TotalPhys(), 268435456.0f);
    memory.SetStatusByte(3);
    EXPECT_EQ(memory.TotalPhys(), 0.25f);
    // Large byte counts keep only single precision.
    fake->Memory.TotalPhys = 268435457;
    memory.SetStatusByte(0);
    // 268435457 has no exact float, and the nearest is 268435456.
    EXPECT_EQ(memory.TotalPhys(), 268435456.0f);
}

TEST_F(MemoryTest, StatusByteTakesOnlyKnownUnits) {
    cMemory memory;
    memory.SetStatusByte(1);
    // SetStatusByte refuses 4 and −1, keeping 1.
    memory.SetStatusByte(4);
    EXPECT_EQ(memory.StatusByte(), 1);
    memory.SetStatusByte(-1);
    EXPECT_EQ(memory.StatusByte(), 1);
}

TEST_F(MemoryTest, AnUnknownUnitFromTheFileGivesZeroCounts) {
    Write(QStringLiteral("Memory.ini"), QStringLiteral("[Status]\nByte=7\n"));
    cMemory memory;
    // The file's 7 is kept though the setter would refuse it, and counts in that unit are 0.
    EXPECT_EQ(memory.StatusByte(), 7);
    EXPECT_EQ(memory.TotalPhys(), 0.0f);
    EXPECT_EQ(memory.AvailVirtual(), 0.0f);
}

TEST_F(MemoryTest, DefaultsWithoutAFile) {
    cMemory memory;
    EXPECT_EQ(memory.Name(), QStringLiteral("メモリー"));
    ASSERT_EQ(memory.Num(), 3);
    const QString titles[] = {QStringLiteral("Phys"), QStringLiteral("Page"), QStringLiteral("Virtual")};
    const int32_t colours[] = {8421631, 16711935, 16744703};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(memory.Enabled(i));
        EXPECT_EQ(memory.Title(i), titles[i]);
        EXPECT_EQ(memory.GraphColor(i), colours[i]);
        EXPECT_EQ(memory.ForeColor(i), SkinSettings.TitleForeColor);
    }
    EXPECT_EQ(memory.Graph(), 0);
    EXPECT_EQ(memory.Interval(), 1000);
    EXPECT_EQ(memory.StatusByte(), 2);
    EXPECT_FALSE(folder.Read(QStringLiteral("Memory.ini")).size()) << "nothing is written on creation";
}

TEST_F(MemoryTest, ReleaseWritesEveryKeyInOrder) {
    {
        cMemory memory;
        memory.SetEnabled(1, false);
        memory.SetTitle(2, QStringLiteral("仮想"));
        memory.SetInterval(500);
        memory.SetStatusByte(0);
    }
    const QStringList expected = {
        "[Physical]", "Enabled=True",  "GraphColor=8421631",  "ForeColor=12648430", "Title=Phys",
        "[PageFile]", "Enabled=False", "GraphColor=16711935", "ForeColor=12648430", "Title=Page",
        "[Virtual]",  "Enabled=True",  "GraphColor=16744703", "ForeColor=12648430", "Title=仮想",
        "[Main]",     "Graph=0",       "Interval=500",        "[Status]",           "Byte=0"};
    // Sections come in sub-meter order, then Main and Status, each with all of its keys.
    EXPECT_EQ(Lines(QStringLiteral("Memory.ini")), expected);
}

TEST_F(MemoryTest, SettingsComeBackFromTheFileAndARemovedKeyReturns) {
    Write(QStringLiteral("Memory.ini"),
          QStringLiteral("[Physical]\nEnabled=False\nGraphColor=1\nForeColor=2\nTitle=RAM\n"
                         "[Main]\nGraph=1\nInterval=2000\n"));
    {
        cMemory memory;
        EXPECT_FALSE(memory.Enabled(0));
        EXPECT_EQ(memory.GraphColor(0), 1);
        EXPECT_EQ(memory.ForeColor(0), 2);
        EXPECT_EQ(memory.Title(0), QStringLiteral("RAM"));
        EXPECT_EQ(memory.Graph(), 1);
        EXPECT_EQ(memory.Interval(), 2000);
    }
    const QStringList lines = Lines(QStringLiteral("Memory.ini"));
    // The file's own values come back unchanged as the first five lines.
    EXPECT_EQ(lines.mid(0, 5),
              (QStringList{"[Physical]", "Enabled=False", "GraphColor=1", "ForeColor=2", "Title=RAM"}));
    EXPECT_TRUE(lines.contains(QStringLiteral("[Status]")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Byte=2")));
    // Sections the file lacked, such as Status and Virtual, are written with their defaults.
    EXPECT_TRUE(lines.contains(QStringLiteral("Title=Virtual")));
}

}  // namespace
