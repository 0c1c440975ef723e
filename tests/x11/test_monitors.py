"""The real kova with two monitors, the primary one on the left or on the
right, and with monitors that change while it runs: its gauges tick on and
show what kova drew after each change. (The checks: bar_matrix.py.)
"""

import signal
import unittest

from bar_matrix import RIGHT, BarMatrixTestCase, EdgesMixin


class PrimaryLeftTest(EdgesMixin, BarMatrixTestCase):
    """The primary monitor on the left, smaller than the one on its right:
    at the right, the bar stands on the edge between the two."""
    SCREEN = None
    MONITORS = [(0, 0, 1280, 1024), (1280, 0, 1920, 1080)]
    PRIMARY = 0


class PrimaryRightTest(EdgesMixin, BarMatrixTestCase):
    """The primary monitor on the right, shorter than the screen."""
    SCREEN = None
    MONITORS = [(0, 0, 1920, 1080), (1920, 0, 1280, 1024)]
    PRIMARY = 1


class MonitorsChangeTest(BarMatrixTestCase):
    """Monitors plugged in, made primary, unplugged and resized while kova
    runs: the bar docks again on the primary monitor each time."""
    SCREEN = (3200, 1080)  # the largest the screen grows to
    MONITORS = [(0, 0, 1920, 1080)]

    # (monitors, index of the primary one): a monitor plugged in on the left,
    # the primary moved to it, the other unplugged, the last one resized.
    CHANGES = [
        ([(0, 0, 1280, 1024), (1280, 0, 1920, 1080)], 1),
        ([(0, 0, 1280, 1024), (1280, 0, 1920, 1080)], 0),
        ([(0, 0, 1280, 1024)], 0),
        ([(0, 0, 1024, 768)], 0),
    ]

    def test_the_bar_follows_the_primary_monitor(self):
        d = self.desktop
        before = d.work_area()
        kova, bar = self.start(self.home("changes", RIGHT))
        self.assert_docked(bar, RIGHT, before)
        self.witness.assert_ticking_and_shown(self, kova, bar)
        for monitors, primary in self.CHANGES:
            with self.subTest(monitors=monitors, primary=primary):
                d.set_monitors(monitors, primary)
                # On openbox with no panel the work area is the whole screen.
                self.assert_docked(bar, RIGHT, (0, 0) + tuple(d.size))
                self.witness.assert_ticking_and_shown(self, kova, bar)
        kova.signal(signal.SIGTERM)
        self.assertEqual(kova.wait(), 0, kova.stderr()[-2000:])
        d.wait_for_value(d.work_area, (0, 0) + tuple(d.size), message="the whole screen as work area again")


if __name__ == "__main__":
    unittest.main()
