/*
 * Tests the rate helpers. CompactRate turns a byte rate into at most four characters with a K, M,
 * G or T prefix. RateInUnit and RateUnitName give the exact figure and its label for a unit index.
 * PerSecond divides a count by a span given in nanoseconds, and FormatWholeNumber groups digits by
 * thousands. Each test checks a set of inputs against the exact results expected.
 */
#include "kova/meters/mRate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The middle of a gauge holds four characters: every rate a machine reaches.
TEST(RateTest, TheCompactRateFitsTheMiddleOfAGauge) {
    const struct {
        double BytesPerSecond;
        // True shows the rate in bits, with prefixes 1000 apart: 125 bytes a second is 1000 bits
        // and shows as 1.0K.
        bool Bits;
        const char* Text;
    } cases[] = {
        {0, false, "0"},
        {-5, false, "0"},
        {std::numeric_limits<double>::quiet_NaN(), false, "0"},
        {0.4, false, "0"},
        {512, false, "512"},
        {999.4, false, "999"},
        // Would round to "1000": the next prefix says it shorter.
        {999.5, false, "1.0K"},
        {1024, false, "1.0K"},
        {1228.8, false, "1.2K"},
        {10189, false, "10K"},  // 9.95 K and over: no decimal
        {90112, false, "88K"},
        {1023.0 * 1024, false, "1.0M"},
        {1.2 * 1024 * 1024, false, "1.2M"},
        {5.0 * 1024 * 1024 * 1024, false, "5.0G"},
        {3.0 * 1024 * 1024 * 1024 * 1024, false, "3.0T"},
        // Beyond the last prefix the digits grow rather than lie.
        {5000.0 * 1024 * 1024 * 1024 * 1024, false, "5000T"},
        // Bits are counted 1000 apart, as links are told.
        {124.9, true, "999"},
        {125, true, "1.0K"},
        {125000, true, "1.0M"},
        {312500, true, "2.5M"},
        {62500, true, "500K"},
    };
    // Both the rate and the unit are printed on failure, since the same rate gives different text
    // in bits.
    for (const auto& c : cases)
        EXPECT_EQ(CompactRate(c.BytesPerSecond, c.Bits), QString::fromLatin1(c.Text))
            << c.BytesPerSecond << (c.Bits ? " in bits" : "");
}

TEST(RateTest, TheUnitsOfTheExactFigures) {
    EXPECT_DOUBLE_EQ(RateInUnit(2048, 1, false), 2.0);
    // Unit 2 is the mega step in either system: 3 MiB in bytes gives 3.0, and 125000 bytes, times
    // 8, is one million bits.
    EXPECT_DOUBLE_EQ(RateInUnit(3 * 1024 * 1024, 2, false), 3.0);
    EXPECT_DOUBLE_EQ(RateInUnit(125000, 2, true), 1.0);
    // Unit 0 in bits is plain bits: 100 bytes times 8 is 800.
    EXPECT_DOUBLE_EQ(RateInUnit(100, 0, true), 800.0);
    // An index past 3 or below 0 gives 0.0 here and an empty name below.
    EXPECT_DOUBLE_EQ(RateInUnit(100, 4, false), 0.0);
    EXPECT_DOUBLE_EQ(RateInUnit(100, -1, true), 0.0);
    EXPECT_EQ(RateUnitName(0, false), QStringLiteral("Byte/s"));
    EXPECT_EQ(RateUnitName(3, false), QStringLiteral("GB/s"));
    EXPECT_EQ(RateUnitName(1, true), QStringLiteral("Kbit/s"));
    EXPECT_EQ(RateUnitName(4, true), QString());
}

TEST(RateTest, PerSecondAndWholeNumbers) {
    EXPECT_DOUBLE_EQ(*PerSecond(3000, 2'000'000'000), 1500.0);
    // A zero or negative span has no rate, so the optional is empty.
    EXPECT_FALSE(PerSecond(3000, 0).has_value());
    EXPECT_FALSE(PerSecond(3000, -1).has_value());
    EXPECT_EQ(FormatWholeNumber(0), QStringLiteral("0"));
    EXPECT_EQ(FormatWholeNumber(999), QStringLiteral("999"));
    EXPECT_EQ(FormatWholeNumber(20000), QStringLiteral("20,000"));
    EXPECT_EQ(FormatWholeNumber(-1234567), QStringLiteral("-1,234,567"));
    // The smallest int64_t has no positive counterpart in the type, so the sign and the grouping
    // must hold for it too.
    EXPECT_EQ(FormatWholeNumber(std::numeric_limits<int64_t>::min()), QStringLiteral("-9,223,372,036,854,775,808"));
}

}  // namespace
