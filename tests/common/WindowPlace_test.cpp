// Whether a window placed at a stored spot could still be taken by its title
// bar, over the monitor layouts a desktop goes through.
#include "common/WindowPlace.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

namespace {

const QRect Left(0, 0, 1920, 1080);
const QRect Right(1920, 0, 1280, 1024);
// A taller monitor to the left whose top lies above the primary's.
const QRect Raised(-1080, -500, 1080, 1920);
// The left monitor less a panel 40 pixels high along its top.
const QRect LeftBelowPanel(0, 40, 1920, 1040);

TEST(WindowPlace, TheTitleBarMustShowOnOneMonitor) {
    struct Case {
        const char* what;
        QRect frame;
        QList<QRect> areas;
        bool shows;
    } cases[] = {
        {"in the middle", {400, 300, 440, 260}, {Left}, true},
        {"on the second monitor", {2500, 300, 440, 260}, {Left, Right}, true},
        {"the second monitor removed", {2500, 300, 440, 260}, {Left}, false},
        {"no monitor at all", {400, 300, 440, 260}, {}, false},
        {"across two monitors", {1700, 300, 440, 260}, {Left, Right}, true},
        {"just a grip left on the right edge", {1860, 300, 440, 260}, {Left}, true},
        {"less than a grip on the right edge", {1870, 300, 440, 260}, {Left}, false},
        {"left of every monitor", {-500, 300, 440, 260}, {Left}, false},
        {"a grip on the left edge", {-380, 300, 440, 260}, {Left}, true},
        {"above the screen", {400, -40, 440, 260}, {Left}, false},
        {"title bar cut by the top", {400, -1, 440, 260}, {Left}, false},
        {"title bar on the last rows", {400, 1050, 440, 260}, {Left}, true},
        {"title bar cut by the bottom", {400, 1051, 440, 260}, {Left}, false},
        {"under a panel", {400, 20, 440, 260}, {LeftBelowPanel}, false},
        {"below the panel", {400, 40, 440, 260}, {LeftBelowPanel}, true},
        {"above the primary, on a raised monitor", {-700, -400, 440, 260}, {Raised, Left}, true},
        {"a window narrower than a grip", {1890, 300, 30, 30}, {Left}, true},
        {"a window with no width", {400, 300, 0, 260}, {Left}, false},
        // Two monitors each holding half a grip: neither holds a grip.
        {"split by a gap between monitors", {1890, 300, 120, 260}, {Left, QRect(1980, 0, 1280, 1024)}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(TitleBarOnScreen(c.frame, c.areas), c.shows) << c.what;
}

TEST(WindowPlace, MonitorAreasAreTheScreensAvailableAreas) {
    QList<QRect> expected;
    for (const QScreen* screen : QGuiApplication::screens()) expected << screen->availableGeometry();
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(MonitorAreas(), expected);
}

}  // namespace
