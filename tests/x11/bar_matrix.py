"""The checks of the real kova on a matrix of desktops (test_desktops,
test_scale, test_monitors). On each desktop, for the bar at the right (the
default) and at the top:

- the bar's window lies wholly on the primary monitor, along the whole free
  length of the configured edge, as thick as 850 twips are in device pixels
  (56 at 96 dpi, 112 at a scale of 2);
- its strut reserves nothing but the bar's own rectangle on any monitor, and
  _NET_WORKAREA shrinks by exactly the bar's thickness while it runs;
- kova keeps running for at least 3 s with its gauges changing on every
  tick, and the screen shows exactly the pixels it drew for each gauge
  (gauge_witness.py);
- after quitting, the work area is what it was before.

A strut is measured from the edge of the whole screen, so a bar on an edge
between two monitors cannot reserve its strip without taking the
neighbour's; there it reserves nothing and the work area stays as it was.
"""

import os
import signal

from desktop import DesktopTestCase, WaitTimeout
from gauge_witness import GaugeWitness, prepare_home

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
        prepare_home(path)
        return path

    def start(self, home):
        """kova on this desktop; self.witness compares its gauges with the screen."""
        d = self.desktop
        self.witness = GaugeWitness(d, os.path.basename(home))
        kova = d.run([d.program("kova")], env=dict(self.witness.env(), KOVA_HOME=home,
                                                     DBUS_SESSION_BUS_ADDRESS=self.bus))
        return kova, d.wait_for_client(pid=kova.pid)

    def assert_docked(self, bar, position, before):
        """Waits for the bar at its place on the primary monitor and the work
        area shrunk by it (or, on an edge between monitors, left alone)."""
        d = self.desktop
        monitors = [m.rect for m in d.monitors()]
        primary = d.primary_monitor()
        thickness = int(THICKNESS * d.scale)
        where = expected_bar(position, primary, before, thickness)
        try:
            d.wait_for_value(lambda: d.geometry(bar), where,
                             message="the bar %d device pixels thick along the %s edge of the primary monitor %r"
                             % (thickness, "right" if position == RIGHT else "top", primary))
        except WaitTimeout as e:
            # Whose fault: the window manager's view of the screen, and the bar's strut.
            raise WaitTimeout("%s; the work area now %r, the window manager's screen %r, the bar's strut %r"
                              % (e, d.work_area(), d.root_property("_NET_DESKTOP_GEOMETRY"), d.strut(bar))) from None
        self.assertTrue(contains(primary, d.geometry(bar)))
        if reservable(position, where, [m for m in monitors if m != primary], d.size):
            area = shrunk(before, position, thickness)
            what = "the work area %r shrunk by the bar's %d pixels" % (before, thickness)
        else:
            area = before
            what = "the work area left alone (the bar's edge lies between two monitors)"
        try:
            d.wait_for_value(d.work_area, area, message=what)
        except WaitTimeout as e:
            raise WaitTimeout("%s; the bar's strut: %r" % (e, d.strut(bar))) from None
        strut = d.strut(bar)
        if area != before:
            self.assertEqual(list(strut or [])[:12], strut_for(position, where, d.size),
                             "the strut reserves exactly the bar's %d device pixels" % thickness)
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
        self.witness.assert_ticking_and_shown(self, kova, bar)
        kova.signal(signal.SIGTERM)
        self.assertEqual(kova.wait(), 0, kova.stderr()[-2000:])
        d.wait_for_value(d.work_area, before, message="the work area as before, after quitting")


class EdgesMixin:
    def test_right_edge(self):
        self.check_edge(RIGHT)

    def test_top_edge(self):
        self.check_edge(TOP)

    def test_a_panel_that_reserves_its_own_strip_passes_the_checks(self):
        # The desktop's side of the checks: a plain dock window where the bar
        # belongs, with the strut it should set, passes them; so when the
        # bar's own tests fail, the fault is the bar's, not the desktop's.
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
