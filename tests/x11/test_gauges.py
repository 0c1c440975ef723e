"""The real kova's gauges, kept changing on every tick (gauge_witness.py):
the screen shows exactly what kova drew after a window covered the bar and
went, after phantom mode hid the bar and showed it again, and on a 16-bit
screen, whose pixels kova cannot put as they are (the toolkit then draws
the gauges). A right click on a gauge opens the menu: the pointer's events
go through a gauge's picture to the bar.
"""

import os
import signal
import unittest

from desktop import DesktopTestCase
from gauge_witness import GaugeWitness, prepare_home

W, H = 1024, 768
THICK = 56  # 850 twips at 15 twips per pixel


class GaugeTestCase(DesktopTestCase):
    SCREEN = (W, H)

    def setUp(self):
        super().setUp()
        self.bus = self.desktop.start_session_bus()

    def start(self, position=3, skin=None):
        """kova at position (3: right) with the skin text given, if any."""
        d = self.desktop
        home = os.path.join(d.tmp, "home-%d" % position)
        os.makedirs(os.path.join(home, "Skin"))
        ini = "[Main]\nPosition=%d\n" % position
        if skin:
            with open(os.path.join(home, "Skin", "Test.kvs"), "w", encoding="utf-8") as f:
                f.write(skin)
            ini += "[Skin]\nFileName=Test\n"
        with open(os.path.join(home, "KOVA.ini"), "w", encoding="utf-8") as f:
            f.write(ini)
        prepare_home(home)
        self.witness = GaugeWitness(d, "position%d" % position)
        kova = d.run([d.program("kova")], env=dict(self.witness.env(), KOVA_HOME=home,
                                                     DBUS_SESSION_BUS_ADDRESS=self.bus))
        return kova, d.wait_for_client(pid=kova.pid)

    def ticks_meanwhile(self, kova, ticks=5):
        """Waits until the gauges have changed on ticks more ticks."""
        w = self.witness
        wanted = w.ticks() + ticks
        self.desktop.wait_for(lambda: w.ticks() >= wanted or not kova.running(), message="%d more ticks" % ticks)

    def menus(self, kova):
        """kova's visible pop-up windows."""
        d = self.desktop
        return [w for w in d.popup_menus() if d.window_property(w, "_NET_WM_PID") == [kova.pid]]

    def quit(self, kova):
        kova.signal(signal.SIGTERM)
        self.assertEqual(kova.wait(), 0, kova.stderr()[-2000:])


class OnTheBarTest(GaugeTestCase):
    def test_covered_and_uncovered_the_gauges_show_what_was_drawn(self):
        d = self.desktop
        kova, bar = self.start()
        self.witness.wait_ticking(self, kova)
        cover = d.cover(d.geometry(bar))
        # The gauges change under the cover and stand still there: no tick
        # after the cover goes shows them again, only the expose.
        self.ticks_meanwhile(kova)
        gauges = self.witness.freeze()
        d.uncover(cover)
        self.witness.assert_shown(self, kova, bar, gauges)
        self.quit(kova)

    def test_a_right_click_on_a_gauge_opens_the_menu(self):
        d = self.desktop
        kova, bar = self.start()
        self.witness.wait_ticking(self, kova)
        n, (left, top, width, height), _ = self.witness.freeze()[0]
        self.witness.thaw()
        x, y = d.geometry(bar)[:2]
        self.assertEqual(self.menus(kova), [])
        d.click(x + left + width // 2, y + top + height // 2, button=3)
        d.wait_for(lambda: self.menus(kova), message="the context menu from a right click on gauge %d" % n)
        d.key("Escape")
        d.wait_for(lambda: not self.menus(kova), message="the menu to close")
        self.witness.assert_shown(self, kova, bar)
        self.quit(kova)


class PhantomTest(GaugeTestCase):
    def test_a_phantom_bar_comes_back_with_the_gauges_it_drew_while_hidden(self):
        d = self.desktop
        kova, bar = self.start(position=1, skin="[Main]\nSize=0\nMode=1\nClear=False\n")
        self.witness.wait_ticking(self, kova)
        # The pointer onto the title band at the bar's left end: the bar vanishes.
        d.move(500, 300)
        d.move(10, H - THICK // 2)
        d.wait_for(lambda: not d.is_viewable(bar), message="the bar to hide under the pointer")
        # The gauges change while it is hidden, then stand still: the bar
        # must come back with the newest, with no tick to show them.
        self.ticks_meanwhile(kova)
        gauges = self.witness.freeze()
        d.move(500, 300)
        d.wait_for(lambda: d.is_viewable(bar), message="the bar to come back")
        self.witness.assert_shown(self, kova, bar, gauges)
        self.quit(kova)


class SixteenBitScreenTest(GaugeTestCase):
    """A 16-bit screen takes no 32-bit pixels as they are: the toolkit draws
    the gauges, and the screen keeps the top 5, 6 and 5 bits of each colour."""
    DEPTH = 16

    def test_the_gauges_show_what_was_drawn(self):
        kova, bar = self.start()
        self.witness.assert_ticking_and_shown(self, kova, bar)
        cover = self.desktop.cover(self.desktop.geometry(bar))
        self.ticks_meanwhile(kova)
        gauges = self.witness.freeze()
        self.desktop.uncover(cover)
        self.witness.assert_shown(self, kova, bar, gauges)
        self.quit(kova)


if __name__ == "__main__":
    unittest.main()
