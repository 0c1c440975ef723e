// The decoration hints on a real X server under openbox: what the settings
// dialogs and the skin editor set is what the window carries once Qt has
// shown it and the window manager has framed it.
#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "platform/x11/X11Desktop.h"
#include "tests/x11/XObserver.h"

namespace {

struct Case {
    const char* name;
    Qt::WindowFlags flags;
    bool close;
    std::vector<uint32_t> hints;
};

class WindowDecorations : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"))
            << "these tests need an X server: run them through tests/x11/with_desktop.py";
        ASSERT_TRUE(obs.Connected());
        ASSERT_TRUE(desktop.Available());
    }

    XObserver obs;
    X11Desktop desktop;
};

TEST_P(WindowDecorations, HintsSurviveShowingAndTheTitleBarStays) {
    const Case c = GetParam();
    QWidget window(nullptr, c.flags);
    window.setWindowTitle(QString::fromLatin1(c.name));
    window.setFixedSize(300, 150);
    // As the forms do: when Qt has written its own hints, before the window is mapped.
    const auto id = static_cast<xcb_window_t>(window.winId());
    desktop.SetWindowDecorations(static_cast<NativeWindow>(id), c.close, false, false);
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return obs.Managed(id); })) << "window not mapped by the window manager";

    EXPECT_EQ(obs.Property(id, "_MOTIF_WM_HINTS", obs.Atom("_MOTIF_WM_HINTS")), c.hints);
    // Framed with a title bar: frame extents left, right, top, bottom.
    const std::vector<uint32_t> frame = obs.Property(id, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_GT(frame[2], frame[3]) << "no title bar";
    // A fixed-size window offers neither resizing nor maximising.
    std::vector<QString> actions = obs.AtomNames(id, "_NET_WM_ALLOWED_ACTIONS");
    for (const char* absent : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
        EXPECT_EQ(std::count(actions.begin(), actions.end(), QString::fromLatin1(absent)), 0) << absent;
    window.hide();
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowDecorations,
                         ::testing::Values(Case{"SettingsForm",
                                                Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint,
                                                false,
                                                {0x3, 0x04, 0x0A, 0, 0}},
                                           Case{"fVestamo",
                                                Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                                    Qt::MSWindowsFixedSizeDialogHint,
                                                true,
                                                {0x3, 0x24, 0x1A, 0, 0}}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
