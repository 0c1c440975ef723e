// Phantom mode on its own: a window that hides on a mouse move over its own
// surface (not with Ctrl held, not when disabled) and that a timer tick shows
// again once the pointer is outside its rectangle, edges counting as inside.
#include "kova/core/cPhantom.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// A pointer move onto pos of w. The pointer first goes somewhere else, so the
// move is one even when it already rests there.
void PointerTo(QWidget* w, QPoint pos) {
    QCursor::setPos(QPoint(600, 400));
    QTest::mouseMove(w, pos);
}

// The window's rectangle: left 200, top 100, right 256, bottom 500.
const QRect Frame(200, 100, 56, 400);

class PhantomTest : public ::testing::Test {
protected:
    PhantomTest() {
        form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        form.setGeometry(Frame);
        child = new QWidget(&form);
        child->setGeometry(3, 30, 49, 49);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        timer.setInterval(100);
        // As the bar sets it up: Form, Timer, Interval, Enabled.
        phantom.SetForm(&form);
        phantom.SetTimer(&timer);
        phantom.SetInterval(100);
        phantom.SetEnabled(true);
    }
    ~PhantomTest() override {
        if (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) QTest::keyRelease(&form, Qt::Key_Control);
    }

    // Hidden by a move over the surface, the timer polling.
    void Hide() {
        phantom.mobjForm_MouseMove();
        ASSERT_FALSE(form.isVisible());
        ASSERT_TRUE(timer.isActive());
    }

    QWidget form;
    QWidget* child = nullptr;
    QTimer timer;
    cPhantom phantom;
};

TEST_F(PhantomTest, MoveOverTheSurfaceHidesAndStartsPolling) {
    PointerTo(&form, QPoint(28, 300));
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(timer.isActive());
    EXPECT_FALSE(phantom.CtrlKey());
}

TEST_F(PhantomTest, MoveOverAChildLeavesTheWindowAlone) {
    PointerTo(child, QPoint(10, 10));
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(timer.isActive());
}

TEST_F(PhantomTest, CtrlKeepsTheWindowAndIsRemembered) {
    // The move is handed over directly: a synthetic pointer move carries no
    // modifiers and would itself release Ctrl in the application's key state.
    QTest::keyPress(&form, Qt::Key_Control, Qt::ControlModifier);
    ASSERT_TRUE(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    phantom.mobjForm_MouseMove();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(timer.isActive());
    EXPECT_TRUE(phantom.CtrlKey());

    QTest::keyRelease(&form, Qt::Key_Control);
    PointerTo(&form, QPoint(28, 310));
    EXPECT_FALSE(phantom.CtrlKey());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(PhantomTest, DisabledNeverHides) {
    phantom.SetEnabled(false);
    PointerTo(&form, QPoint(28, 300));
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(timer.isActive());
}

TEST_F(PhantomTest, EnabledNeitherStartsNorStopsTheTimer) {
    timer.start();
    phantom.SetEnabled(false);
    EXPECT_TRUE(timer.isActive());
    timer.stop();
    phantom.SetEnabled(true);
    EXPECT_FALSE(timer.isActive());
}

struct TickCase {
    QPoint pointer;
    bool shown;
};

class PhantomTick : public PhantomTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(PhantomTick, ShowsOnlyWhenThePointerIsOutsideTheRectangle) {
    const TickCase c = GetParam();
    Hide();
    QCursor::setPos(c.pointer);
    phantom.mctlTimer_Timer();
    EXPECT_EQ(form.isVisible(), c.shown) << c.pointer.x() << "," << c.pointer.y();
    EXPECT_EQ(timer.isActive(), !c.shown);
}

INSTANTIATE_TEST_SUITE_P(EdgesAreInside, PhantomTick,
                         ::testing::Values(TickCase{{228, 300}, false},   // middle
                                           TickCase{{200, 100}, false},   // top-left corner
                                           TickCase{{256, 300}, false},   // right edge line
                                           TickCase{{228, 500}, false},   // bottom edge line
                                           TickCase{{256, 500}, false},   // bottom-right corner
                                           TickCase{{199, 300}, true},    // left of it
                                           TickCase{{257, 300}, true},    // right of it
                                           TickCase{{228, 99}, true},     // above
                                           TickCase{{228, 501}, true},    // below
                                           TickCase{{600, 600}, true}));  // far away

TEST_F(PhantomTest, TheTimerBringsTheWindowBack) {
    PointerTo(&form, QPoint(28, 300));
    ASSERT_FALSE(form.isVisible());
    QCursor::setPos(QPoint(600, 600));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.isVisible(); }, 5000));
    EXPECT_FALSE(timer.isActive());
}

TEST_F(PhantomTest, NegativeIntervalStoresZeroAndLeavesTheTimer) {
    phantom.SetInterval(-5);
    EXPECT_EQ(phantom.Interval(), 0);
    EXPECT_EQ(timer.interval(), 100);

    phantom.SetInterval(250);
    EXPECT_EQ(phantom.Interval(), 250);
    EXPECT_EQ(timer.interval(), 250);
}

TEST_F(PhantomTest, AZeroIntervalNeverHidesTheWindowForGood) {
    // Nothing could bring the window back, and the timer would spin.
    phantom.SetInterval(0);
    EXPECT_EQ(timer.interval(), 0);
    PointerTo(&form, QPoint(28, 300));
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(timer.isActive());
}

TEST_F(PhantomTest, ReleasedControllerNoLongerWatches) {
    auto* own = new cPhantom;
    own->SetForm(&form);
    own->SetTimer(&timer);
    own->SetInterval(100);
    own->SetEnabled(true);
    phantom.SetEnabled(false);
    delete own;
    PointerTo(&form, QPoint(28, 300));
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(timer.isActive());
}

}  // namespace
