"""Real KOVA under sway, docked through the layer shell on each edge: the
workspace shrinks by exactly the bar's thickness while it runs and comes back
when it quits, and the screen shows the gauges KOVA drew, tick after tick.

With KOVA_WAYLAND_KEEP naming a folder, each edge's screenshot and the
workspace rectangles before, during and after are left there."""

import os
import shutil
import unittest

import kovabar
from sway import SwayTestCase

OUTPUT = "HEADLESS-1"
KEEP = os.environ.get("KOVA_WAYLAND_KEEP")


class KovaEdgeTest(SwayTestCase):
    OUTPUTS = ((1280, 800, 1),)

    def keep(self, edge, shot, rects):
        if not KEEP:
            return
        os.makedirs(KEEP, exist_ok=True)
        shutil.copy(shot.path, os.path.join(KEEP, "sway-%s.ppm" % edge))
        with open(os.path.join(KEEP, "workspaces.txt"), "a", encoding="ascii") as f:
            f.write("%s before %r during %r after %r\n" % ((edge,) + rects))

    def test_each_edge_reserves_the_thickness_shows_the_gauges_and_gives_the_strip_back(self):
        s = self.sway
        full = s.output_rects()[OUTPUT]
        for edge in ("right", "left", "top", "bottom"):
            with self.subTest(edge=edge):
                before = s.workspace_rect(OUTPUT)
                self.assertEqual(before, full)
                kova = kovabar.Kova(s, edge)
                self.addCleanup(kova.stop)
                during = kovabar.less_strip(full, edge)
                s.wait_for_value(lambda: s.workspace_rect(OUTPUT), during,
                                 message="the workspace less KOVA on the %s" % edge)
                kova.wait_ticking()
                self.assertEqual(s.workspace_rect(OUTPUT), during)

                x, y, w, h = kovabar.strip(full, edge)
                gauges = kova.freeze()
                self.assertGreaterEqual(len(gauges), 3, "gauges on the %s" % edge)
                shot = s.wait_for(lambda: (lambda shot: shot if not kovabar.mismatched_gauges(
                    shot, (x, y), gauges) else None)(s.screenshot(OUTPUT)),
                    message="the screen showing the gauges KOVA drew on the %s" % edge)
                # Nothing of the bar outside its strip.
                ox, oy, ow, oh = during
                self.assertEqual(len(shot.colours(ox + 8, oy + 8, ow - 16, oh - 16)), 1)

                # Ticking again, the seam draws another figure each tick: the
                # screen follows.
                kova.thaw()
                (gx, gy, gw, gh), _ = gauges[1]
                seen = set()
                for _ in range(4):
                    kova.wait_ticking(2)
                    seen.add(s.screenshot(OUTPUT).region(x + gx, y + gy, gw, gh))
                self.assertGreaterEqual(len(seen), 3, "the first gauge on the %s showed %d pictures in 4 shots"
                                        % (edge, len(seen)))

                self.assertEqual(kova.quit(), 0, kova.proc.stderr())
                s.wait_for_value(lambda: s.workspace_rect(OUTPUT), full,
                                 message="the strip on the %s given back" % edge)
                self.keep(edge, shot, (before, during, s.workspace_rect(OUTPUT)))


if __name__ == "__main__":
    unittest.main()
