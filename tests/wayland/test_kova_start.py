"""How KOVA and Vestamo start and end in Wayland sessions: where KOVA can dock
neither through the layer shell nor through XWayland it says so in one line
and ends with status 1; a compositor that goes away ends it the same way;
Vestamo, a plain window, runs on Qt's Wayland platform without XWayland."""

import unittest

import kovabar
from compositor import program, wait_for
from mutter import Mutter
from sway import SwayTestCase


class KovaWithoutAWayToDockTest(unittest.TestCase):
    def test_no_layer_shell_and_no_xwayland_is_one_line_and_status_1(self):
        with Mutter(size=(1280, 800)) as m:
            kova = kovabar.Kova(m, "right")
            self.assertEqual(kova.proc.wait(), 1)
            self.assertEqual(kova.proc.stderr(),
                             "kova: the Wayland compositor offers no layer shell (zwlr_layer_shell_v1) to dock KOVA "
                             "on, and there is no XWayland (DISPLAY is not set)\n")
            # Nothing written where it could not start.
            self.assertEqual(kova.ini(), "[Main]\nPosition=3\n")


class KovaCompositorGoneTest(SwayTestCase):
    def test_a_compositor_that_goes_away_ends_kova_with_status_one_and_says_why(self):
        s = self.sway
        kova = kovabar.Kova(s, "right")
        self.addCleanup(kova.stop)
        full = s.output_rects()["HEADLESS-1"]
        s.wait_for_value(lambda: s.workspace_rect("HEADLESS-1"), kovabar.less_strip(full, "right"),
                         message="KOVA docked")
        kova.wait_ticking()
        s.kill()
        self.assertEqual(kova.proc.wait(), 1)
        # KOVA's own connection and the toolkit's (which its dialogs use) both
        # see the compositor go. KOVA says so once; the toolkit, whose threads
        # may hear it first, ends the program at once with a line of its own
        # (one per thread that heard it). Never silent, never KOVA's twice.
        lines = kova.proc.stderr().splitlines()
        ours = [line for line in lines if line.startswith("kova:")]
        toolkit = [line for line in lines if "The Wayland connection broke" in line]
        self.assertLessEqual(len(ours), 1, kova.proc.stderr())
        self.assertTrue(ours or toolkit, kova.proc.stderr())


class VestamoOnWaylandTest(SwayTestCase):
    def test_vestamo_is_a_wayland_window_without_xwayland(self):
        s = self.sway
        vestamo = s.run([program("vestamo")], env={"QT_QPA_PLATFORM": None, "LANG": "C.UTF-8"}, name="vestamo")
        self.addCleanup(vestamo.stop)
        wait_for(lambda: [v for v in s.views() if v[0] == vestamo.pid] or (not vestamo.running() and self.fail(
            "vestamo ended (%s): %s" % (vestamo.returncode, vestamo.stderr()[-2000:]))), timeout=60,
            message="Vestamo's window")


if __name__ == "__main__":
    unittest.main()
