"""Real KOVA under sway with more than one output, and on an output at scale
2: it docks on the first output, or on the one [Main] Output names, and at
scale 2 draws its gauges in the output's device pixels."""

import re
import unittest

import kovabar
from sway import SwayTestCase


class KovaTwoOutputsTest(SwayTestCase):
    OUTPUTS = ((1280, 800, 1), (1024, 768, 1))

    def test_the_first_output_unless_one_is_named(self):
        s = self.sway
        rects = s.output_rects()
        for named, docked, other in ((None, "HEADLESS-1", "HEADLESS-2"), ("HEADLESS-2", "HEADLESS-2", "HEADLESS-1"),
                                     ("DP-9", "HEADLESS-1", "HEADLESS-2")):
            with self.subTest(output=named):
                kova = kovabar.Kova(s, "left", output=named)
                self.addCleanup(kova.stop)
                s.wait_for_value(lambda: s.workspace_rect(docked), kovabar.less_strip(rects[docked], "left"),
                                 message="KOVA on %s" % docked)
                kova.wait_ticking()
                self.assertEqual(s.workspace_rect(docked), kovabar.less_strip(rects[docked], "left"))
                self.assertEqual(s.workspace_rect(other), rects[other])
                self.assertEqual(kova.quit(), 0, kova.proc.stderr())
                s.wait_for_value(lambda: s.workspace_rect(docked), rects[docked], message="the strip given back")
                # The key is the user's: kept as written, never added.
                found = re.findall(r"^Output=(.*)$", kova.ini(), re.M)
                self.assertEqual(found, [named] if named else [])


class KovaScaleTwoTest(SwayTestCase):
    OUTPUTS = ((1600, 1000, 2),)

    def test_the_bar_keeps_its_logical_thickness_and_draws_device_pixels(self):
        s = self.sway
        full = s.output_rects()["HEADLESS-1"]
        self.assertEqual(full, (0, 0, 800, 500))
        kova = kovabar.Kova(s, "right")
        self.addCleanup(kova.stop)
        s.wait_for_value(lambda: s.workspace_rect("HEADLESS-1"), kovabar.less_strip(full, "right"),
                         message="KOVA docked at scale 2")
        kova.wait_ticking()
        gauges = kova.freeze()
        # Gauges of 49 logical pixels are 98 device pixels.
        self.assertEqual({g[0][2:] for g in gauges.values()}, {(98, 98)})
        x, y, w, h = kovabar.strip(full, "right")
        s.wait_for(lambda: not kovabar.mismatched_gauges(s.screenshot("HEADLESS-1"), (x, y), gauges, scale=2),
                   message="the screen showing KOVA's gauges at scale 2")
        kova.thaw()
        self.assertEqual(kova.quit(), 0, kova.proc.stderr())
        s.wait_for_value(lambda: s.workspace_rect("HEADLESS-1"), full, message="the strip given back")


if __name__ == "__main__":
    unittest.main()
