"""The real vestamo on a private desktop, driven with the pointer and keys.

The user picks the small size, switches the title band off, saves the skin
over itself and starts KOVA from Vestamo: KOVA docks with the small metrics
(615 twips thick, 41 px at 15 twips per pixel) and no title band, its first
gauge drawn from 50 twips after the bar's start.
"""

import os
import signal
import unittest

from desktop import DesktopTestCase

W, H = 1024, 768
TWIPS = 15
SMALL = 615 // TWIPS  # 41


def px(twips):
    return twips // TWIPS


def centre(left, top, width, height):
    """Centre of a control placed in twips, in client pixels."""
    return px(left) + px(width) // 2, px(top) + px(height) // 2


# Control places in the window's client area, in twips.
SIZE_LIST = centre(1440, 660, 1605, 300)
TITLE_BAND_BOX = (px(3450 + 90) + 7, px(2070 - 30) + px(315) // 2)  # on the check mark
SAVE = centre(5490, 180, 315, 315)
START_KOVA = centre(180, 3450, 1065, 375)
QUIT = centre(5460, 3450, 975, 375)

BACK = (0x80, 0x00, 0x00)       # skin BackColor 128 (0x00BBGGRR): dark red
TITLE_BACK = (0x00, 0x00, 0xFF)  # skin TitleBackColor 16711680: blue
BARE = (0, 0, 0)  # the screen where no window is painted


def read_keys(path):
    """section -> {key: value} of a profile file; names lower-cased."""
    keys, section = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            line = line.strip()
            if line.startswith("["):
                section = keys.setdefault(line[1:line.rfind("]")].lower(), {})
            elif "=" in line and section is not None:
                k, v = line.split("=", 1)
                section.setdefault(k.strip().lower(), v.strip())
    return keys


class VestamoTest(DesktopTestCase):
    SCREEN = (W, H)

    def setUp(self):
        super().setUp()
        self.bus = self.desktop.start_session_bus()

    def write(self, relpath, text):
        path = os.path.join(self.desktop.kova_home, relpath)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def row(self, y, x0, width):
        """Screen pixels (r, g, b) of one row."""
        return self.desktop.pixels(x0, y, width, 1)[0]

    def test_small_skin_without_title_band_saved_and_kova_started_with_it(self):
        d = self.desktop
        skin = self.write("Skin/Default.kvs",
                          "[Main]\nSize=0\nMode=0\nFader=False\nTransparency=128\nClear=False\n"
                          "[TitleBar]\nTitle=True\nBackColor=16711680\nForeColor=16777215\n"
                          "[BackGround]\nBackColor=128\n[Outer]\nFrame=False\nColor=0\n")
        ini = self.write("KOVA.ini", "[Main]\nPosition=0\n[Skin]\nFileName=Default\n")
        env = {"DBUS_SESSION_BUS_ADDRESS": self.bus}
        vestamo = d.run([d.program("vestamo")], env=env)
        win = d.wait_for_client(pid=vestamo.pid)
        self.assertEqual(d.title(win), "Vestamo for KOVA")
        x0, y0, _, _ = d.wait_for(lambda: d.geometry(win), message="vestamo's geometry")

        def click(at):
            d.click(x0 + at[0], y0 + at[1])

        # Size: open the list, one entry down ("小さめ"), take it.
        click(SIZE_LIST)
        d.wait_for(lambda: [w for w in d.popups() if d.window_property(w, "_NET_WM_PID") == [vestamo.pid]],
                   message="the size list to drop down")
        d.key("Down", "Return")
        d.wait_for(lambda: not [w for w in d.popups() if d.window_property(w, "_NET_WM_PID") == [vestamo.pid]],
                   message="the size list to close")
        click(TITLE_BAND_BOX)
        click(SAVE)

        def saved():
            keys = read_keys(skin)
            done = (keys["main"].get("size"), keys["titlebar"].get("title"), keys.get("version", {}).get("skinver"))
            return keys if done == ("1", "False", "0.20") else None

        # One click on Save: a first click that does not save is a failure, not a reason to click again.
        keys = d.wait_for(saved, message="the skin saved with the small size and no title band")
        self.assertEqual(keys["titlebar"]["backcolor"], "-2147483633")

        click(START_KOVA)
        bar = d.wait_for_client(instance="kova")
        d.wait_for(lambda: d.geometry(bar) == (0, 0, W, SMALL), message="the bar docked at the top, 41 px thick")
        d.wait_for(lambda: d.work_area() == (0, SMALL, W, H - SMALL), message="the work area below the bar")
        self.assertEqual(read_keys(ini)["skin"]["filename"], "Default")

        # No title band: the first pixels of the bar are the background,
        # and the first gauge is drawn from 50 twips (3 px) on.
        def drawn():
            # The bare screen is black until the bar paints; then a gauge stands out of its background.
            r = self.row(SMALL // 2, 0, 80)
            return r if r[:3] != [BARE] * 3 and any(p != r[0] for p in r[3:]) else None

        row = d.wait_for(drawn, message="the bar painted and its first gauge drawn")
        self.assertNotIn(TITLE_BACK, row[:px(300)], row[:px(300)])
        self.assertEqual(row[:3], [BACK] * 3, row[:6])
        first = next(x for x, p in enumerate(row) if p != BACK)
        self.assertGreaterEqual(first, px(50))
        self.assertLess(first, px(50) + 30)  # within the first gauge box

        # KOVA ends on SIGTERM and gives the work area back; then Vestamo quits.
        kova_pid = d.window_property(bar, "_NET_WM_PID")[0]
        os.kill(kova_pid, signal.SIGTERM)
        d.wait_for(lambda: d.work_area() == (0, 0, W, H), message="the work area given back")
        click(QUIT)
        self.assertEqual(vestamo.wait(), 0, vestamo.stderr()[-2000:])
        keys = read_keys(ini)
        self.assertEqual(keys["skin"]["filename"], "Default")
        self.assertIn("top", keys["vestamo"])


if __name__ == "__main__":
    unittest.main()
