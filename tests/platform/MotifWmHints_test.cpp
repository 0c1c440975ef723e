// The _MOTIF_WM_HINTS a fixed-size window gets for the buttons it offers.
#include <gtest/gtest.h>

#include "platform/x11/Ewmh.h"

namespace {

struct Case {
    bool close, minimize, maximize;
    std::array<uint32_t, 5> hints;
};

class MotifWmHints : public ::testing::TestWithParam<Case> {};

// Both functions and decorations are hinted, move always, resize never; the
// window menu goes with the close box.
TEST_P(MotifWmHints, HintFunctionsAndDecorations) {
    const Case c = GetParam();
    EXPECT_EQ(Ewmh::MotifWmHints(c.close, c.minimize, c.maximize), c.hints);
}

INSTANTIATE_TEST_SUITE_P(Buttons, MotifWmHints,
                         ::testing::Values(
                             // A settings dialog: title bar and border only.
                             Case{false, false, false, {0x3, 0x04, 0x0A, 0, 0}},
                             // The skin editor: window menu and close box.
                             Case{true, false, false, {0x3, 0x24, 0x1A, 0, 0}},
                             Case{false, true, false, {0x3, 0x0C, 0x2A, 0, 0}},
                             Case{true, true, true, {0x3, 0x3C, 0x7A, 0, 0}}));

}  // namespace
