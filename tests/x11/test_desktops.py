"""The real kova on a matrix of desktops.

openbox; icewm, whose task bar is drawn by the window manager itself (no
client, no strut); a scale of 2 (QT_SCALE_FACTOR=2, or Xft.dpi 192) on a
3840 x 2160 screen; two monitors with the primary one on the left or on the
right; and monitors that change while kova runs. On each, for the bar at the
right (the default) and at the top:

- the bar's window lies wholly on the primary monitor, along the whole free
  length of the configured edge, as thick as 850 twips are in device pixels
  (56 at 96 dpi, 112 at a scale of 2);
- its strut reserves nothing but the bar's own rectangle on any monitor, and
  _NET_WORKAREA shrinks by exactly the bar's thickness while it runs;
- after quitting, the work area is what it was before.

A strut is measured from the edge of the whole screen, so a bar on an edge
between two monitors cannot reserve its strip without taking the
neighbour's; there it reserves nothing and the work area stays as it was.

And with no display at all, kova and vestamo end with status 1 after one
line of their own on standard error, and touch no file.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import unittest

from desktop import TIMEOUT_SCALE, DesktopTestCase, program

THICKNESS = 56  # 850 twips at 15 twips per logical pixel
RIGHT, TOP = 3, 0


def intersect(a, b):
    """The common part of two (x, y, w, h) rectangles, or None."""
    x, y = max(a[0], b[0]), max(a[1], b[1])
    right, bottom = min(a[0] + a[2], b[0] + b[2]), min(a[1] + a[3], b[1] + b[3])
    return (x, y, right - x, bottom - y) if right > x and bottom > y else None


def contains(outer, inner):
    return intersect(outer, inner) == tuple(inner)


def reserved(strut, screen):
    """The rectangles a _NET_WM_STRUT_PARTIAL reserves on a screen of (width, height)."""
    if not strut:
        return []
    w, h = screen
    left, right, top, bottom, ly0, ly1, ry0, ry1, tx0, tx1, bx0, bx1 = (list(strut) + [0] * 12)[:12]
    found = [(0, ly0, left, ly1 - ly0 + 1), (w - right, ry0, right, ry1 - ry0 + 1),
             (tx0, 0, tx1 - tx0 + 1, top), (bx0, h - bottom, bx1 - bx0 + 1, bottom)]
    return [r for r in found if r[2] > 0 and r[3] > 0]


def expected_bar(position, monitor, area, thickness):
    """Where the bar belongs: along the edge of what the work area leaves of the monitor."""
    free = intersect(monitor, area)
    x, y, w, h = free
    if position == RIGHT:
        return (x + w - thickness, y, thickness, h)
    return (x, y, w, thickness)


def reservable(position, bar, monitors, screen):
    """Whether the strip from the bar to the screen's edge crosses no other monitor."""
    x, y, w, h = bar
    strip = (x + w, y, screen[0] - x - w, h) if position == RIGHT else (x, 0, w, y)
    return strip[2] <= 0 or strip[3] <= 0 or not any(intersect(strip, m) for m in monitors)


def strut_for(position, bar, screen):
    """The _NET_WM_STRUT_PARTIAL that reserves exactly the bar's rectangle."""
    x, y, w, h = bar
    if position == RIGHT:
        return [0, screen[0] - x, 0, 0, 0, 0, y, y + h - 1, 0, 0, 0, 0]
    return [0, 0, y + h, 0, 0, 0, 0, 0, x, x + w - 1, 0, 0]


def shrunk(area, position, thickness):
    x, y, w, h = area
    return (x, y, w - thickness, h) if position == RIGHT else (x, y + thickness, w, h - thickness)


class BarMatrixTestCase(DesktopTestCase):
    """Runs kova at each edge on this class's desktop and checks where it
    docks and what it reserves."""

    def setUp(self):
        super().setUp()
        self.bus = self.desktop.start_session_bus()

    def home(self, name, position):
        path = os.path.join(self.desktop.tmp, name)
        os.makedirs(path)
        with open(os.path.join(path, "KOVA.ini"), "w", encoding="utf-8") as f:
            f.write("[Main]\nPosition=%d\n" % position)
        return path

    def start(self, home):
        d = self.desktop
        kova = d.run([d.program("kova")], env={"KOVA_HOME": home, "DBUS_SESSION_BUS_ADDRESS": self.bus})
        return kova, d.wait_for_client(pid=kova.pid)

    def assert_docked(self, bar, position, before):
        """Waits for the bar at its place on the primary monitor and the work
        area shrunk by it (or, on an edge between monitors, left alone)."""
        d = self.desktop
        monitors = [m.rect for m in d.monitors()]
        primary = d.primary_monitor()
        thickness = int(THICKNESS * d.scale)
        where = expected_bar(position, primary, before, thickness)
        d.wait_for_value(lambda: d.geometry(bar), where,
                         message="the bar %d device pixels thick along the %s edge of the primary monitor %r"
                         % (thickness, "right" if position == RIGHT else "top", primary))
        self.assertTrue(contains(primary, d.geometry(bar)))
        if reservable(position, where, [m for m in monitors if m != primary], d.size):
            area = shrunk(before, position, thickness)
            what = "the work area %r shrunk by the bar's %d pixels" % (before, thickness)
        else:
            area = before
            what = "the work area left alone (the bar's edge lies between two monitors)"
        d.wait_for_value(d.work_area, area, message=what)
        strut = d.strut(bar)
        for r in reserved(strut, d.size):
            for m in monitors:
                part = intersect(r, m)
                self.assertTrue(part is None or contains(where, part),
                                "the strut %r reserves %r of monitor %r, outside the bar %r" % (strut, part, m, where))

    def check_edge(self, position):
        d = self.desktop
        before = d.work_area()
        kova, bar = self.start(self.home("edge%d" % position, position))
        self.assert_docked(bar, position, before)
        kova.signal(signal.SIGTERM)
        self.assertEqual(kova.wait(), 0, kova.stderr()[-2000:])
        d.wait_for_value(d.work_area, before, message="the work area as before, after quitting")


class EdgesMixin:
    def test_right_edge(self):
        self.check_edge(RIGHT)

    def test_top_edge(self):
        self.check_edge(TOP)

    def test_a_panel_that_reserves_its_own_strip_passes_the_checks(self):
        # The desktop's side of the checks: a plain dock window with the
        # strut a bar should set, where the bar should stand, passes them, so
        # a failure above is the bar's.
        d = self.desktop
        for position in (RIGHT, TOP):
            with self.subTest(position=position):
                before = d.work_area()
                primary = d.primary_monitor()
                rect = expected_bar(position, primary, before, int(THICKNESS * d.scale))
                others = [m.rect for m in d.monitors() if m.rect != primary]
                strut = strut_for(position, rect, d.size) if reservable(position, rect, others, d.size) else None
                panel = d.dock_window(rect, strut)
                self.assert_docked(panel, position, before)
                d.destroy_window(panel)
                d.wait_for_value(d.work_area, before, message="the work area as before, the panel gone")


class OpenboxTest(EdgesMixin, BarMatrixTestCase):
    SCREEN = (1024, 768)


class IcewmTest(EdgesMixin, BarMatrixTestCase):
    """icewm's own task bar takes the bottom of the screen without a strut:
    the bar's strut must come from its own rectangle, not from the struts of
    other clients."""
    SCREEN = (1024, 768)
    WM = "icewm"


class ScaleFactorTest(EdgesMixin, BarMatrixTestCase):
    """QT_SCALE_FACTOR=2: the bar is 112 device pixels thick and everything
    X11 sees is in device pixels."""
    SCREEN = (3840, 2160)
    SCALE = 2


class XftDpiTest(EdgesMixin, BarMatrixTestCase):
    """Xft.dpi 192 in the X resources, as a desktop's settings set it: Qt
    scales by 2 of its own accord."""
    SCREEN = (3840, 2160)
    XFT_DPI = 192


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
        for monitors, primary in self.CHANGES:
            with self.subTest(monitors=monitors, primary=primary):
                d.set_monitors(monitors, primary)
                # On openbox with no panel the work area is the whole screen.
                self.assert_docked(bar, RIGHT, (0, 0) + tuple(d.size))
        kova.signal(signal.SIGTERM)
        self.assertEqual(kova.wait(), 0, kova.stderr()[-2000:])
        d.wait_for_value(d.work_area, (0, 0) + tuple(d.size), message="the whole screen as work area again")


class NoDisplayTest(unittest.TestCase):
    """Started with no X display: one line of the program's own, status 1, no file touched."""

    def test_each_program_says_so_and_ends(self):
        for name in ("kova", "vestamo"):
            with self.subTest(program=name):
                root = tempfile.mkdtemp(prefix="kova-nodisplay-")
                self.addCleanup(shutil.rmtree, root, ignore_errors=True)
                home = os.path.join(root, "home")
                os.makedirs(home)
                env = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY")}
                env.update({"KOVA_HOME": home, "XDG_CONFIG_HOME": os.path.join(root, "config"),
                            "XDG_CACHE_HOME": os.path.join(root, "cache"),
                            "XDG_RUNTIME_DIR": os.path.join(root, "runtime"), "HOME": root})
                r = subprocess.run([program(name)], env=env, cwd=root, stdin=subprocess.DEVNULL,
                                   capture_output=True, timeout=60 * TIMEOUT_SCALE)
                err = r.stderr.decode("utf-8", "replace")
                lines = [line for line in err.splitlines() if line.strip()]
                self.assertEqual(r.returncode, 1, err[-2000:])
                self.assertEqual(len(lines), 1, err[-2000:])
                self.assertNotIn("qt.qpa", lines[0])
                self.assertTrue(any(word in lines[0].lower() for word in ("display", "ディスプレイ")), lines[0])
                self.assertEqual(r.stdout, b"")
                self.assertEqual(sorted(os.listdir(root)), ["home"])
                self.assertEqual(os.listdir(home), [])


if __name__ == "__main__":
    unittest.main()
