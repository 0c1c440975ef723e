"""Real KOVA under KDE's KWin, which offers the layer shell: it docks there
on each edge, and the work area KWin publishes loses exactly the bar's
thickness and gets it back; and under GNOME's mutter, which offers none:
KOVA docks through mutter's XWayland as on any X11 desktop."""

import unittest

import kovabar
from compositor import wait_for, wait_for_value
from kwin import KWin
from mutter import Mutter

FULL = (0, 0, 1280, 800)


class KovaKWinTest(unittest.TestCase):
    def setUp(self):
        self.kwin = KWin(size=(1280, 800))
        self.addCleanup(self.kwin.close)
        self.kwin.start()

    def test_each_edge_reserves_the_bar_thickness_in_the_work_area_and_gives_it_back(self):
        k = self.kwin
        self.assertIn(k.work_area(), (None, FULL))
        for edge in ("right", "left", "top", "bottom"):
            with self.subTest(edge=edge):
                kova = kovabar.Kova(k, edge)
                self.addCleanup(kova.stop)
                wait_for_value(k.work_area, kovabar.less_strip(FULL, edge),
                               message="the work area less KOVA on the %s" % edge)
                kova.wait_ticking()
                self.assertEqual(k.work_area(), kovabar.less_strip(FULL, edge))
                self.assertEqual(kova.quit(), 0, kova.proc.stderr())
                wait_for_value(k.work_area, FULL, message="the strip on the %s given back" % edge)


class KovaMutterTest(unittest.TestCase):
    def test_without_a_layer_shell_kova_docks_through_xwayland(self):
        with Mutter(size=(1280, 800)) as m:
            x_env = wait_for(m.x_env, message="mutter's XWayland")
            kova = kovabar.Kova(m, "right", env=x_env)
            wait_for_value(m.work_area, kovabar.less_strip(FULL, "right"), timeout=60,
                           message="the work area less KOVA, docked through XWayland")
            kova.wait_ticking()
            self.assertEqual(m.work_area(), kovabar.less_strip(FULL, "right"))
            self.assertEqual(kova.quit(), 0, kova.proc.stderr())
            wait_for_value(m.work_area, FULL, message="the strip given back")


if __name__ == "__main__":
    unittest.main()
