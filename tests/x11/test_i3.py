"""The real kova under i3 (Debian's i3-wm with a private configuration and no
i3bar).

i3 docks bars only at the top and the bottom: a dock on a side would become a
dock across the top of the screen, as tall as the screen, and push every other
window out of sight. At the top kova docks and i3 keeps its workspace clear
of the bar's strip. On a side kova stands at the edge as a floating window
above the others instead: it reserves nothing, a window opened next is on
the screen, the bar's menu opens, and kova says so once on standard error.
Each keeps kova ticking for a few seconds before it checks.
"""

import os
import signal
import time
import unittest

from desktop import DesktopTestCase

W, H = 1024, 768
THICK = 56  # 850 twips at 15 twips per pixel
TOP, LEFT, RIGHT = 0, 2, 3
TICKING = 3.0  # seconds kova runs before the checks


def find_node(tree, window):
    """The node of i3's layout tree that holds the X window, with its parent."""
    todo = [(tree, None)]
    while todo:
        node, parent = todo.pop()
        if node.get("window") == window:
            return node, parent
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            todo.append((child, node))
    return None, None


class I3Test(DesktopTestCase):
    WM = "i3"
    SCREEN = (W, H)

    def setUp(self):
        super().setUp()
        self.bus = self.desktop.start_session_bus()

    def start(self, position):
        d = self.desktop
        home = os.path.join(d.tmp, "home%d" % position)
        os.makedirs(home)
        with open(os.path.join(home, "KOVA.ini"), "w", encoding="utf-8") as f:
            f.write("[Main]\nPosition=%d\n" % position)
        kova = d.run([d.program("kova")], env={"KOVA_HOME": home, "DBUS_SESSION_BUS_ADDRESS": self.bus})
        # i3 lists no dock in _NET_CLIENT_LIST: the bar is kova's one viewable window.
        return kova, d.wait_for(lambda: self.only(d.windows_of(kova.pid)), message="kova's bar")

    @staticmethod
    def only(windows):
        return windows[0] if len(windows) == 1 else None

    def keep_ticking(self, kova, bar, place):
        """kova runs on for a few seconds, its gauges ticking, and its bar
        stays where it stands."""
        d = self.desktop
        time.sleep(TICKING)
        self.assertTrue(kova.running(), kova.stderr()[-2000:])
        self.assertEqual(d.geometry(bar), place)

    def quit(self, kova):
        kova.signal(signal.SIGTERM)
        self.assertEqual(kova.wait(), 0, kova.stderr()[-2000:])
        self.desktop.wait_for_value(self.desktop.i3_workspace_rect, (0, 0, W, H),
                                    message="the whole screen for the workspace after quitting")

    def test_at_the_top_kova_docks_and_i3_keeps_the_workspace_clear_of_its_strip(self):
        d = self.desktop
        kova, bar = self.start(TOP)
        place = (0, 0, W, THICK)
        d.wait_for_value(lambda: d.geometry(bar), place, message="the bar across the top")
        d.wait_for_value(d.i3_workspace_rect, (0, THICK, W, H - THICK), message="the workspace below the bar")
        self.keep_ticking(kova, bar, place)
        self.assertEqual(d.window_type(bar), ["_NET_WM_WINDOW_TYPE_DOCK"])
        node, parent = find_node(d.i3("-t", "get_tree"), bar)
        self.assertEqual(parent and parent.get("type"), "dockarea", node)
        # A window opened now is tiled below the bar.
        window, _ = d.start_client("next")
        x, y, w, h = d.frame_geometry(window)
        self.assertGreaterEqual(y, THICK)
        self.assertLessEqual(y + h, H)
        self.assertNotIn("i3", kova.stderr())
        self.quit(kova)

    def test_on_a_side_kova_stands_at_the_edge_above_the_others_and_reserves_nothing(self):
        for position, place in ((RIGHT, (W - THICK, 0, THICK, H)), (LEFT, (0, 0, THICK, H))):
            with self.subTest(position=position):
                kova, bar = self.start(position)
                try:
                    self.check_side(kova, bar, position, place)
                finally:
                    kova.stop()  # a failed check leaves no second instance behind

    def check_side(self, kova, bar, position, place):
        d = self.desktop
        # i3 centres a window asked for at the top left corner; kova asks again.
        d.wait_for_value(lambda: d.geometry(bar), place, message="the bar along its edge")
        self.keep_ticking(kova, bar, place)
        self.assertNotIn("_NET_WM_WINDOW_TYPE_DOCK", d.window_type(bar))
        node, _ = find_node(d.i3("-t", "get_tree"), bar)
        self.assertIn(node and node.get("floating"), ("auto_on", "user_on"), node)
        self.assertIsNone(d.strut(bar))
        self.assertEqual(d.i3_workspace_rect(), (0, 0, W, H), "nothing reserved")

        # A window opened next lies on the screen; the bar stays above it.
        window, client = d.start_client("next%d" % position)
        x, y, w, h = d.frame_geometry(window)
        self.assertTrue(0 <= x and 0 <= y and x + w <= W and y + h <= H, (x, y, w, h))
        stacking = d.client_list_stacking()
        self.assertGreater(stacking.index(bar), stacking.index(window), "the bar above the window")
        self.assertEqual(d.geometry(bar), place)

        # The bar's menu opens on a right click. (i3's frames are
        # override-redirect windows too: the menu is the one of kova's.)
        menus = lambda: [w for w in d.popup_menus() if d.wm_class(w) == ("kova", "kova")]
        d.click(place[0] + place[2] // 2, place[1] + place[3] - 20, button=3)
        d.wait_for(menus, message="the bar's menu")
        d.key("Escape")
        d.wait_for(lambda: not menus(), message="the menu to close")

        lines = [line for line in kova.stderr().splitlines() if "i3" in line]
        self.assertEqual(len(lines), 1, kova.stderr())
        self.assertIn("top and the bottom", lines[0])
        self.quit(kova)
        client.stop()

if __name__ == "__main__":
    unittest.main()
