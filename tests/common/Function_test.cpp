/*
 * Tests for version detection, the translucency check, colour text and the window helpers, all run
 * against ScopedFakePlatform. Each test sets the version, compositor flag or directory it needs,
 * then reads back what the code produced or passed on. DetectWindowsVersion fills the globals
 * WindowsVersionName and PlatformId, which the later checks read.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "common/mFunction.h"
#include "common/mWndFunction.h"
#include "platform/fake/FakePlatform.h"

namespace {

// One row: the four VersionInfo fields and the name detection must give them.
struct VersionCase {
    uint32_t major, minor, build, platform;
    const char* name;
};

// Every row of the version table, with the edges of each condition.
const VersionCase VersionCases[] = {
    {4, 0, 950, 1, "Windows 95"},
    {4, 9, 950, 0, "Windows 95"},
    {4, 0, 951, 1, "Windows 95 SP1"},
    {4, 0, 0x040003B6, 1, "Windows 95 SP1"},  // the whole 32-bit build is compared
    {4, 10, 1998, 1, "Windows 98"},
    {4, 10, 2222, 1, "Windows 98 SP1"},
    {4, 10, 0x040A07CE, 0, "Windows 98 SP1"},
    {4, 11, 1998, 1, "Windows ME"},
    {4, 90, 3000, 1, "Windows ME"},
    {3, 51, 1057, 2, "Windows NT 3.51"},
    {4, 0, 1381, 2, "Windows NT 4.0"},
    {5, 0, 2195, 2, "Windows 2000"},
    {5, 1, 2600, 2, "Windows XP"},
    {5, 2, 3790, 2, "Windows XP"},
    {6, 1, 7601, 2, ""},
    {10, 0, 19045, 2, ""},
    {2, 0, 0, 2, ""},
    {5 + LinuxKernelMajorOffset, 15, 0, 2, ""},  // a Linux 5.15 kernel names nothing
    {6 + LinuxKernelMajorOffset, 1, 55, 2, ""},
    {1, 0, 0, 3, "Windows CE 1.0"},
    {2, 0, 0, 3, "Windows CE 2.0"},
    {2, 11, 0, 3, "Windows CE 2.1"},
    {3, 0, 0, 3, "Windows CE 3.0"},
    {0, 0, 0, 3, "Windows CE 3.0"},
    {5, 1, 2600, 4, "？？？？？？？"},
    {0, 0, 0, 0xFFFFFFFF, "？？？？？？？"},
};

TEST(Function, DetectWindowsVersionTable) {
    ScopedFakePlatform fake;
    for (const VersionCase& c : VersionCases) {
        fake->Version = VersionInfo{c.major, c.minor, c.build, c.platform};
        // Every row reruns detection on the same fake, so a name must not carry over from the
        // previous row. PlatformId must be the platform number cast unchanged.
        DetectWindowsVersion();
        EXPECT_EQ(WindowsVersionName, QString::fromUtf8(c.name))
            << c.major << "." << c.minor << "." << c.build << " / " << c.platform;
        EXPECT_EQ(PlatformId, static_cast<PlatformFamily>(c.platform));
    }
}

TEST(Function, LaterNtVersionLeavesNoOldName) {
    ScopedFakePlatform fake;
    fake->Version = VersionInfo{5, 1, 2600, 2};
    DetectWindowsVersion();
    ASSERT_EQ(WindowsVersionName, "Windows XP");
    fake->Version = VersionInfo{6, 0, 6000, 2};
    // A version with no name must clear the XP name left by the earlier call.
    DetectWindowsVersion();
    EXPECT_EQ(WindowsVersionName, "");
}

TEST(Function, TranslucencyGate) {
    struct Case {
        VersionInfo version;
        bool compositor;
        bool available;
    } cases[] = {
        {{5, 0, 2195, 2}, false, true},    // Windows 2000
        {{5, 1, 2600, 2}, false, true},    // Windows XP
        {{4, 10, 1998, 1}, false, false},  // Windows 98
        {{4, 0, 1381, 2}, false, false},   // NT 4.0
        {{106, 1, 0, 2}, false, false},    // Linux, no compositor
        {{106, 1, 0, 2}, true, true},      // Linux with a compositor
    };
    ScopedFakePlatform fake;
    for (const Case& c : cases) {
        fake->Version = c.version;
        fake->Translucent = c.compositor;
        // TranslucencyAvailable reads what detection stored, so detection runs first. With the
        // flag off, 2000 and XP still report it, while 98 and NT 4.0 do not; the Linux version
        // needs the flag.
        DetectWindowsVersion();
        EXPECT_EQ(TranslucencyAvailable(), c.available) << c.version.MajorVersion << "." << c.version.MinorVersion;
    }
}

TEST(Function, ToHexColorText) {
    struct Case {
        int32_t value;
        const char* text;
    } cases[] = {
        {16777215, "FFFFFF"}, {255, "0000FF"},           {0, "000000"},       {16777216, "1000000"},
        {-1, "FFFFFFFF"},     {-2147483633, "8000000F"}, {0xABCDE, "0ABCDE"}, {14898176, "E35400"},
    };
    // Six digits at least, zero-padded, so 255 gives 0000FF. Values past 24 bits keep every digit,
    // and negatives print as their 32-bit pattern, so -1 gives FFFFFFFF.
    for (const Case& c : cases) EXPECT_EQ(ToHexColorText(c.value), c.text) << c.value;
}

TEST(Function, SystemDirComesFromThePlatform) {
    ScopedFakePlatform fake;
    fake->SystemDirectory = "/usr/lib/kova-system";
    EXPECT_EQ(GetSystemDir(), "/usr/lib/kova-system");
}

TEST(WndFunction, WindowCallsCarryTheNativeWindow) {
    ScopedFakePlatform fake;
    QWidget window;
    // The fake records native ids, so the widget's winId is cast to the same type for comparison.
    const auto id = static_cast<NativeWindow>(window.winId());
    SetTopMost(&window);
    EXPECT_EQ(fake->TopMostCalls, QList<NativeWindow>{id});
    SetWindowAlpha(128, &window);
    SetWindowAlpha(255, &window);
    SetWindowAlpha(0, &window);
    // Out of range: clamped, never wrapped (300 would wrap to an almost invisible 44).
    SetWindowAlpha(300, &window);
    SetWindowAlpha(-5, &window);
    const QList<QPair<NativeWindow, int32_t>> expected{{id, 128}, {id, 255}, {id, 0}, {id, 255}, {id, 0}};
    EXPECT_EQ(fake->AlphaCalls, expected);
    // Null windows reach the platform with no call, so both lists keep their sizes.
    SetTopMost(nullptr);
    SetWindowAlpha(128, nullptr);
    EXPECT_EQ(fake->TopMostCalls.size(), 1);
    EXPECT_EQ(fake->AlphaCalls.size(), 5);
}

}  // namespace
