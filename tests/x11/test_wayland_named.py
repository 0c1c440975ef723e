"""kova and vestamo in the environment of a Wayland user who tells Qt
programs to use Wayland (QT_QPA_PLATFORM=wayland, as many sway and Hyprland
users set): with an X display to be had (XWayland's), both run on it and the
bar docks as on any X11 desktop. The Wayland display named here has no
compositor behind it, so a program that tried Wayland would not start."""

import signal
import time
import unittest

from desktop import DesktopTestCase

W, H = 1024, 768
THICK = 56  # 850 twips at 15 twips per pixel
TICKING = 3.0  # seconds kova runs before the checks


class WaylandNamedTest(DesktopTestCase):
    SCREEN = (W, H)

    def test_wayland_named_for_qt_still_docks_on_x11(self):
        d = self.desktop
        env = {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "wayland-kova-test", "XDG_SESSION_TYPE": "wayland",
               "DBUS_SESSION_BUS_ADDRESS": d.start_session_bus()}
        kova = d.run([d.program("kova")], env=env)
        bar = d.wait_for_client(pid=kova.pid)
        place = (W - THICK, 0, THICK, H)
        d.wait_for_value(lambda: d.geometry(bar), place, message="the bar along the right edge")
        d.wait_for_value(d.work_area, (0, 0, W - THICK, H), message="the work area less the bar's strip")
        self.assertEqual(d.window_type(bar), ["_NET_WM_WINDOW_TYPE_DOCK"])
        time.sleep(TICKING)
        self.assertTrue(kova.running(), kova.stderr()[-2000:])
        self.assertEqual(d.geometry(bar), place)
        self.assertEqual(d.work_area(), (0, 0, W - THICK, H))

        vestamo = d.run([d.program("vestamo")], env=env)
        d.wait_for_client(pid=vestamo.pid)
        vestamo.stop()

        kova.signal(signal.SIGTERM)
        self.assertEqual(kova.wait(), 0, kova.stderr()[-2000:])
        d.wait_for_value(d.work_area, (0, 0, W, H), message="the work area whole again")


if __name__ == "__main__":
    unittest.main()
