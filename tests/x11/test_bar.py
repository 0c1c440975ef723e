"""The real kova bar on a private desktop.

For every edge: the work area before, while the bar runs and after it quits;
the bar is a dock on all desktops at the right place. Phantom mode reserves
nothing and gets out of the pointer's way. A right click opens the menu. The
files kova writes when it quits, for each of the signals that end it. A second
kova shows its message box and touches no file. And when the X server goes away,
kova ends instead of hanging.
"""

import configparser
import os
import signal
import unittest

from desktop import DesktopTestCase

W, H = 1024, 768
THICK = 56  # 850 twips at 15 twips per pixel

# Position: (bar geometry, work area while it runs), both (x, y, w, h).
EDGES = {
    0: ((0, 0, W, THICK), (0, THICK, W, H - THICK)),
    1: ((0, H - THICK, W, THICK), (0, 0, W, H - THICK)),
    2: ((0, 0, THICK, H), (THICK, 0, W - THICK, H)),
    3: ((W - THICK, 0, THICK, H), (0, 0, W - THICK, H)),
}
ALL_DESKTOPS = 0xFFFFFFFF
MENU_KEYS = ["Desktop", "Cascade", "Horizon", "Vertical", "Minimized", "Undo", "Close", "LogOff", "Reboot",
             "PowerOff"]


def read_ini(path):
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str  # keep the keys' spelling
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return parser


def snapshot(folder):
    """Every file under folder with its bytes and modification time."""
    found = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = (f.read(), os.stat(path).st_mtime_ns)
    return found


class BarTestCase(DesktopTestCase):
    SCREEN = (W, H)

    def setUp(self):
        super().setUp()
        self.bus = self.desktop.start_session_bus()

    def home(self, name):
        """A fresh program folder of its own."""
        path = os.path.join(self.desktop.tmp, name)
        os.makedirs(path, exist_ok=True)
        return path

    def write(self, home, relpath, text):
        path = os.path.join(home, relpath)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def start(self, home):
        d = self.desktop
        proc = d.run([d.program("kova")], env=self.env(home))
        bar = d.wait_for_client(pid=proc.pid)
        return proc, bar

    def env(self, home):
        return {"KOVA_HOME": home, "DBUS_SESSION_BUS_ADDRESS": self.bus}

    def menus(self, proc):
        """kova's visible pop-up windows: override-redirect windows of its own."""
        d = self.desktop
        found = []
        for w in d.top_level_windows():
            info = d.window_info(w)
            if (info and info["map_state"] == "IsViewable" and info["override_redirect"] and info["width"] >= 8
                    and d.window_property(w, "_NET_WM_PID") == [proc.pid]):
                found.append(w)
        return found

    def quit(self, proc, sig=signal.SIGTERM):
        proc.signal(sig)
        self.assertEqual(proc.wait(), 0, proc.stderr()[-2000:])


class EdgesTest(BarTestCase):
    def test_each_edge_docks_reserves_its_strip_and_gives_it_back(self):
        d = self.desktop
        for position, (geometry, area) in EDGES.items():
            with self.subTest(position=position):
                self.assertEqual(d.work_area(), (0, 0, W, H))
                home = self.home("edge%d" % position)
                self.write(home, "KOVA.ini", "[Main]\nPosition=%d\n" % position)
                kova, bar = self.start(home)
                d.wait_for(lambda: d.work_area() == area, message="the work area without the bar's strip")
                self.assertEqual(d.geometry(bar), geometry)
                self.assertIn("_NET_WM_WINDOW_TYPE_DOCK", d.window_type(bar))
                self.assertEqual(d.desktop_of(bar), ALL_DESKTOPS)
                self.assertEqual(d.title(bar), "KOVA")

                self.quit(kova)
                # The window manager applies the given-back strip on its own time.
                d.wait_for(lambda: d.work_area() == (0, 0, W, H), message="the whole screen as work area again")
                d.wait_for(lambda: not d.is_viewable(bar), message="the bar gone")
                # The rectangle captured at the first start is the whole screen.
                ini = read_ini(os.path.join(home, "KOVA.ini"))
                self.assertEqual({k: ini["WorkArea"][k] for k in ("Left", "Top", "Right", "Bottom")},
                                 {"Left": "0", "Top": "0", "Right": str(W), "Bottom": str(H)})
                self.assertEqual(ini["Main"]["Position"], str(position))

    def test_a_right_click_on_the_bar_opens_the_menu(self):
        d = self.desktop
        kova, bar = self.start(self.home("menu"))
        d.wait_for(lambda: d.work_area() == EDGES[3][1], message="the bar docked on the right")
        self.assertEqual(self.menus(kova), [])
        d.click(W - THICK // 2, H - 20, button=3)  # below the gauges, on the bar itself
        menu = d.wait_for(lambda: self.menus(kova), message="the context menu")
        self.assertEqual(len(menu), 1)
        d.key("Escape")
        d.wait_for(lambda: not self.menus(kova), message="the menu to close")
        self.assertTrue(d.is_viewable(bar))
        self.assertTrue(kova.running())


class PhantomTest(BarTestCase):
    def test_phantom_mode_reserves_nothing_and_gets_out_of_the_way(self):
        d = self.desktop
        home = self.home("phantom")
        self.write(home, "Skin/Ghostly.kvs", "[Main]\nSize=0\nMode=1\nClear=False\n")
        self.write(home, "KOVA.ini", "[Main]\nPosition=1\n[Skin]\nFileName=Ghostly\n")
        kova, bar = self.start(home)
        self.assertEqual(d.geometry(bar), EDGES[1][0])
        self.assertIn("_NET_WM_WINDOW_TYPE_DOCK", d.window_type(bar))

        # The pointer onto the title band at the bar's left end: the bar vanishes.
        d.move(500, 300)
        d.move(10, H - THICK // 2)
        d.wait_for(lambda: not d.is_viewable(bar), message="the bar to hide under the pointer")
        # Away from its rectangle: back within an interval or so.
        d.move(500, 300)
        d.wait_for(lambda: d.is_viewable(bar), timeout=10, message="the bar to come back")
        self.assertEqual(d.geometry(bar), EDGES[1][0])
        self.assertEqual(d.work_area(), (0, 0, W, H))

        self.quit(kova)
        self.assertEqual(d.work_area(), (0, 0, W, H))


class FilesTest(BarTestCase):
    def test_quitting_writes_the_settings_and_meter_files(self):
        d = self.desktop
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                home = self.home("files-%s" % sig.name)
                kova, bar = self.start(home)
                d.wait_for(lambda: d.work_area() == EDGES[3][1], message="the bar docked on the right")
                # Nothing but the captured work area is written before the bar unloads
                # (beside the shipped skins and documents that every start brings in).
                self.assertEqual(sorted(os.listdir(home)), ["KOVA.ini", "ReadMe.txt", "Skin", "update.txt"])
                self.quit(kova, sig)
                d.wait_for(lambda: d.work_area() == (0, 0, W, H), message="the whole screen as work area again")

                ini = read_ini(os.path.join(home, "KOVA.ini"))
                self.assertEqual(list(ini["Main"]), ["Position", "TopMost"])
                self.assertEqual(ini["Main"]["Position"], "3")
                self.assertEqual(ini["Main"]["TopMost"], "True")
                self.assertEqual(ini["Skin"]["Folder"], os.path.join(home, "Skin"))
                self.assertEqual(ini["Skin"]["FileName"], "Default")
                # The old default, then the later kinds this machine has, in their order.
                order = ini["Meter"]["Order"].split(" ")
                self.assertEqual(order[:3], ["メモリー", "CPU", "ドライブ"])
                later = ["ネットワーク", "温度", "バッテリー", "ディスク"]
                self.assertEqual(order[3:], [k for k in later if k in order[3:]])
                self.assertEqual(list(ini["Menu"]), MENU_KEYS)

                memory = read_ini(os.path.join(home, "Memory.ini"))
                for section in ("Physical", "PageFile", "Virtual"):
                    self.assertEqual(list(memory[section]), ["Enabled", "GraphColor", "ForeColor", "Title"])
                self.assertEqual(dict(memory["Main"]), {"Graph": "0", "Interval": "1000"})
                self.assertEqual(memory["Status"]["Byte"], "2")

                cpu = read_ini(os.path.join(home, "CPU.ini"))
                self.assertEqual(cpu["CPU"]["Enabled"], "True")
                self.assertEqual(cpu["Main"]["Interval"], "1000")

                drive = read_ini(os.path.join(home, "Drive.ini"))
                self.assertIn("/", drive.sections())
                self.assertEqual(list(drive["/"]), ["Enabled", "GraphColor", "ForeColor", "Alert", "Title"])
                self.assertNotIn("Resource.ini", os.listdir(home))


class SecondInstanceTest(BarTestCase):
    def test_a_second_kova_says_so_and_touches_no_file(self):
        d = self.desktop
        home = self.home("single")
        first, bar = self.start(home)
        d.wait_for(lambda: d.work_area() == EDGES[3][1], message="the first bar docked")
        before = snapshot(home)

        second = d.run([d.program("kova")], env=self.env(home))
        # A message box titled KOVA with an OK button. (Its text cannot be read
        # from outside on X11; the start-up tests check it through the message seam.)
        box = d.wait_for_client(pid=second.pid, title="KOVA")
        self.assertIn("_NET_WM_WINDOW_TYPE_DIALOG", d.window_type(box))
        self.assertEqual(d.find_clients(pid=second.pid), [box])
        d.tool("xdotool", "windowactivate", "--sync", str(box))
        d.key("Return")
        self.assertEqual(second.wait(), 0)
        self.assertEqual(snapshot(home), before)
        self.assertTrue(first.running())
        self.assertEqual(d.work_area(), EDGES[3][1])
        self.assertEqual(d.find_clients(pid=first.pid), [bar])


class LostDisplayTest(BarTestCase):
    def test_kova_ends_when_the_x_server_goes_away(self):
        d = self.desktop
        kova, _ = self.start(self.home("lost"))
        d.wait_for(lambda: d.work_area() == EDGES[3][1], message="the bar docked")
        d._xvfb.signal(signal.SIGKILL)  # the display dies under it (no public hook for that)
        # Ended, however it ended: Qt leaves at once on a broken connection.
        kova.wait(timeout=30)


if __name__ == "__main__":
    unittest.main()
