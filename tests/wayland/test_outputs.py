"""The bar on the output asked for, among several, as outputs come and change
their scale, and on an output at scale 2."""

import unittest

import demobar
from sway import SwayTestCase

FIRST, SECOND = "HEADLESS-1", "HEADLESS-2"


class TwoOutputsTest(SwayTestCase):
    OUTPUTS = ((1280, 800, 1), (1024, 768, 1))

    def test_the_bar_docks_on_the_output_asked_for_else_the_first(self):
        s = self.sway
        rects = s.output_rects()
        for asked, lands in ((SECOND, SECOND), (None, FIRST), ("NO-SUCH-OUTPUT", FIRST)):
            with self.subTest(output=asked):
                other = FIRST if lands == SECOND else SECOND
                bar = demobar.start(s, "right", output=asked)
                self.addCleanup(bar.stop)
                s.wait_for_value(lambda: s.workspace_rect(lands), demobar.less_strip(rects[lands], "right"),
                                 message="the bar's strip on %s" % lands)
                demobar.wait_ticking(s, bar)
                self.assertEqual(s.workspace_rect(other), rects[other])
                self.assertEqual(demobar.configured(bar)[0], lands)
                x, y, w, h = demobar.strip((0, 0) + rects[lands][2:], "right")
                self.assertIn(demobar.BACKGROUND, s.screenshot(lands).colours(x, y, w, h))
                self.assertNotIn(demobar.BACKGROUND, s.screenshot(other).colours(x, y, w, h))
                self.assertEqual(demobar.quit(bar), 0, bar.stderr())
                s.wait_for_value(lambda: s.workspace_rect(lands), rects[lands], message="the strip given back")

    def test_the_bar_waits_on_the_first_output_for_its_own_to_come(self):
        # sway 1.7 cannot take a headless output away again (its disable
        # fails to commit and it has no unplug), so only the coming is played.
        s = self.sway
        rects = s.output_rects()
        third = "HEADLESS-3"
        bar = demobar.start(s, "top", output=third)
        self.addCleanup(bar.stop)
        s.wait_for_value(lambda: s.workspace_rect(FIRST), demobar.less_strip(rects[FIRST], "top"),
                         message="the bar on the first output while its own is missing")
        demobar.wait_ticking(s, bar)

        s.ipc.command("create_output")
        s.ipc.command("output %s resolution 800x600 position 2304 0" % third)
        s.wait_for_value(lambda: s.workspace_rect(third), (2304, 56, 800, 544),
                         message="the bar on its own output once it came")
        s.wait_for_value(lambda: s.workspace_rect(FIRST), rects[FIRST], message="the first output's strip back")
        demobar.wait_ticking(s, bar)
        self.assertEqual(demobar.configured(bar), (third, (800, 56), 1.0, (800, 56)))
        self.assertIn(demobar.BACKGROUND, s.screenshot(third).colours(0, 0, 800, 56))
        self.assertEqual(demobar.quit(bar), 0, bar.stderr())

    def test_the_bar_follows_its_output_to_a_new_scale(self):
        s = self.sway
        bar = demobar.start(s, "right", output=SECOND)
        self.addCleanup(bar.stop)
        s.wait_for(lambda: demobar.configured(bar), message="the bar configured")
        demobar.wait_ticking(s, bar)
        s.ipc.command("output %s scale 2" % SECOND)
        # 1024 x 768 at scale 2 are 512 x 384 logical pixels.
        s.wait_for_value(lambda: s.workspace_rect(SECOND), (1280, 0, 512 - 56, 384),
                         message="the strip at scale 2")
        s.wait_for_value(lambda: demobar.configured(bar), (SECOND, (56, 384), 2.0, (112, 768)),
                         message="the bar's buffers at scale 2")
        demobar.wait_ticking(s, bar)
        shot = s.screenshot(SECOND)
        self.assertIn(demobar.BACKGROUND, shot.colours(1024 - 110, 700, 8, 8))
        self.assertNotIn(demobar.BACKGROUND, shot.colours(1024 - 122, 700, 8, 8))
        self.assertEqual(demobar.quit(bar), 0, bar.stderr())


class ScaleTwoTest(SwayTestCase):
    # 1600 x 1000 device pixels at scale 2: 800 x 500 logical ones.
    OUTPUTS = ((1600, 1000, 2),)

    def test_the_bar_is_its_thickness_in_logical_pixels_and_drawn_at_scale_2(self):
        s = self.sway
        full = s.output_rects()[FIRST]
        self.assertEqual(full, (0, 0, 800, 500))
        bar = demobar.start(s, "left")
        self.addCleanup(bar.stop)
        s.wait_for_value(lambda: s.workspace_rect(FIRST), demobar.less_strip(full, "left"),
                         message="the workspace less 56 logical pixels")
        demobar.wait_ticking(s, bar)
        self.assertEqual(demobar.configured(bar), (FIRST, (56, 500), 2.0, (112, 1000)))

        shot = s.screenshot(FIRST)
        self.assertEqual((shot.width, shot.height), (1600, 1000))
        # The strip is 112 device pixels wide, and nothing of the bar beyond it.
        self.assertIn(demobar.BACKGROUND, shot.colours(100, 900, 8, 8))
        self.assertNotIn(demobar.BACKGROUND, shot.colours(114, 900, 8, 8))
        # The gauges were drawn at scale 2, not magnified: the disc's edge is
        # smooth at device pixels, so a gauge box holds colours between its
        # used and free colours that a doubled picture of one at scale 1
        # would hold in 2 x 2 blocks only.
        gx, gy, gw, gh = demobar.gauge_box("left", 0, scale=2)
        box = shot.region(gx, gy, gw, gh)
        odd_steps = sum(1 for j in range(0, gh) for i in range(1, gw, 2)
                        if box[(j * gw + i) * 3:(j * gw + i) * 3 + 3] != box[(j * gw + i - 1) * 3:(j * gw + i) * 3])
        self.assertGreater(odd_steps, 0, "the gauge looks magnified from scale 1")
        self.assertEqual(demobar.quit(bar), 0, bar.stderr())
        s.wait_for_value(lambda: s.workspace_rect(FIRST), full, message="the strip given back")


if __name__ == "__main__":
    unittest.main()
