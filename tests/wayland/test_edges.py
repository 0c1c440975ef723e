"""The bar on each edge of one output: it reserves exactly its thickness while
it runs, draws its skin and gauges, and gives the strip back when it ends."""

import unittest

import demobar
from sway import SwayTestCase

OUTPUT = "HEADLESS-1"


class EdgeTest(SwayTestCase):
    OUTPUTS = ((1280, 800, 1),)

    def test_each_edge_reserves_the_bar_thickness_and_gives_it_back(self):
        s = self.sway
        full = s.output_rects()[OUTPUT]
        self.assertEqual(s.workspace_rect(OUTPUT), full)
        for edge in ("right", "left", "top", "bottom"):
            with self.subTest(edge=edge):
                bar = demobar.start(s, edge)
                self.addCleanup(bar.stop)
                s.wait_for_value(lambda: s.workspace_rect(OUTPUT), demobar.less_strip(full, edge),
                                 message="the workspace less the bar on the %s" % edge)
                demobar.wait_ticking(s, bar)
                self.assertEqual(s.workspace_rect(OUTPUT), demobar.less_strip(full, edge))
                x, y, w, h = demobar.strip(full, edge)
                self.assertEqual(demobar.configured(bar), (OUTPUT, (w, h), 1.0, (w, h)))

                shot = s.screenshot(OUTPUT)
                gx, gy, gw, gh = demobar.gauge_box(edge, 0)
                self.assertIn(demobar.BACKGROUND, shot.colours(x, y, w, h), "the skin on the %s" % edge)
                # The gauges follow each other along the bar; the second's colour shows.
                along = (gw * 3, gh) if edge in ("top", "bottom") else (gw, gh * 3)
                self.assertIn(demobar.USED[1], shot.colours(x + gx, y + gy, *along), "the gauges on the %s" % edge)
                # Nothing of the bar outside its strip.
                ox, oy, ow, oh = demobar.less_strip(full, edge)
                self.assertNotIn(demobar.BACKGROUND, shot.colours(ox + ow // 2, oy + oh // 2, 8, 8))

                self.assertEqual(demobar.quit(bar), 0, bar.stderr())
                s.wait_for_value(lambda: s.workspace_rect(OUTPUT), full,
                                 message="the strip on the %s given back" % edge)

    def test_gauges_change_on_the_screen_from_tick_to_tick(self):
        s = self.sway
        bar = demobar.start(s, "right")
        demobar.wait_ticking(s, bar)
        x, y, w, h = demobar.strip(s.output_rects()[OUTPUT], "right")
        gx, gy, gw, gh = demobar.gauge_box("right", 0)
        seen = []
        for _ in range(4):
            demobar.wait_ticking(s, bar, more=2)
            seen.append(s.screenshot(OUTPUT).region(x + gx, y + gy, gw, gh))
        distinct = len(set(seen))
        self.assertGreaterEqual(distinct, 3, "the first gauge showed %d pictures in 4 shots" % distinct)
        # One frame a tick at most: nothing is sent when nothing changed.
        self.assertLessEqual(demobar.frames(bar), demobar.ticks(bar) + 1)
        self.assertEqual(demobar.quit(bar), 0, bar.stderr())


if __name__ == "__main__":
    unittest.main()
