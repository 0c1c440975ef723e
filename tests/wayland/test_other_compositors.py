"""The bar under KDE's KWin, which offers the layer shell too: it reserves
exactly its thickness on each edge while it runs, and gives it back; and
under GNOME's mutter, which does not: there it says so and ends."""

import unittest

import demobar
from compositor import wait_for_value
from kwin import KWin
from mutter import Mutter


class KWinTest(unittest.TestCase):
    def setUp(self):
        self.kwin = KWin(size=(1280, 800))
        self.addCleanup(self.kwin.close)
        self.kwin.start()

    def test_each_edge_reserves_the_bar_thickness_and_gives_it_back(self):
        k = self.kwin
        full = (0, 0, 1280, 800)
        self.assertIn(k.work_area(), (None, full))
        for edge in ("right", "left", "top", "bottom"):
            with self.subTest(edge=edge):
                bar = demobar.start(k, edge)
                self.addCleanup(bar.stop)
                wait_for_value(k.work_area, demobar.less_strip(full, edge),
                               message="the work area less the bar on the %s" % edge)
                demobar.wait_ticking(k, bar)
                self.assertEqual(k.work_area(), demobar.less_strip(full, edge))
                x, y, w, h = demobar.strip(full, edge)
                self.assertEqual(demobar.configured(bar)[1:], ((w, h), 1.0, (w, h)))
                self.assertEqual(demobar.quit(bar), 0, bar.stderr())
                wait_for_value(k.work_area, full, message="the strip on the %s given back" % edge)


class MutterTest(unittest.TestCase):
    def test_without_a_layer_shell_the_bar_ends_with_one_line(self):
        with Mutter(size=(1280, 800)) as m:
            bar = demobar.start(m, "right")
            self.assertEqual(bar.wait(), 1)
            self.assertEqual(bar.stderr(), "wayland_bar: the compositor offers no layer shell (zwlr_layer_shell_v1)\n")


if __name__ == "__main__":
    unittest.main()
