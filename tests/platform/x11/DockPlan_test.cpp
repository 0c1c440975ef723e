// Whether the bar docks or stands at its edge as an ordinary window.
#include "platform/x11/DockPlan.h"

#include <gtest/gtest.h>

#include "tests/platform/QtPrinters.h"

namespace {

// The name matches ignoring case and surrounding whitespace, and only when it is exactly i3.
// i3bar, an empty name and every other window manager count as docking on the sides.
TEST(DockPlan, OnlyI3IsKnownNotToDockOnTheSides) {
    const struct {
        QByteArray name;
        bool sides;
    } cases[] = {
        {"i3", false},
        {"I3", false},
        {" i3\n", false},
        {"Openbox", true},
        {"IceWM 3.3.1 (Linux 6.1/x86_64)", true},
        {"KWin", true},
        {"Mutter", true},
        {"i3bar", true},
        {"awesome", true},
        {"", true},
        {"xfwm4", true},
    };
    for (const auto& c : cases) EXPECT_EQ(DocksOnSides(c.name), c.sides) << c.name.constData();
}

// A bar taller than it is wide stands as an EdgeWindow only when sides cannot dock; a bar wider
// than tall always docks.
TEST(DockPlan, ASideBarWhereSidesCannotDockStandsAtTheEdge) {
    const PixelRect right{968, 0, 1024, 768}, left{0, 0, 56, 768}, top{0, 0, 1024, 56}, bottom{0, 712, 1024, 768};
    for (const PixelRect& side : {right, left}) {
        SCOPED_TRACE(testing::PrintToString(side));
        EXPECT_EQ(PlanFor(side, false), DockPlan::EdgeWindow);
        EXPECT_EQ(PlanFor(side, true), DockPlan::Dock);
    }
    for (const PixelRect& across : {top, bottom}) {
        SCOPED_TRACE(testing::PrintToString(across));
        EXPECT_EQ(PlanFor(across, false), DockPlan::Dock);
        EXPECT_EQ(PlanFor(across, true), DockPlan::Dock);
    }
    // No edge (Position out of range), and a square: nothing to decide, as before.
    EXPECT_EQ(PlanFor(PixelRect{}, false), DockPlan::Dock);
    EXPECT_EQ(PlanFor(PixelRect{0, 0, 56, 56}, false), DockPlan::Dock);
    // Coordinates far apart do not overflow into another answer.
    EXPECT_EQ(PlanFor(PixelRect{-2000000000, -2000000000, -1999999944, 2000000000}, false), DockPlan::EdgeWindow);
}

// The notice must be a single line that begins with the program's name, names the window manager
// and mentions the top and bottom.
TEST(DockPlan, TheNoticeNamesTheWindowManagerAndWhatTheBarDoes) {
    const QString line = EdgeWindowNotice(QStringLiteral("kova"), "i3");
    EXPECT_TRUE(line.startsWith(QLatin1String("kova: "))) << line.toStdString();
    EXPECT_TRUE(line.contains(QLatin1String(" i3 "))) << line.toStdString();
    EXPECT_TRUE(line.contains(QLatin1String("top and the bottom"))) << line.toStdString();
    EXPECT_FALSE(line.contains(QLatin1Char('\n'))) << line.toStdString();
}

}  // namespace
