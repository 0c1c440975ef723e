"""The context menu of the real kova on a private desktop.

A right click on the bar opens the menu; its items are chosen with the keys a
user would press. The desktop commands must rearrange three small client
windows as a user sees it while the bar stays where it is with its strut; the
skin editor item starts vestamo and ends kova; restart talks to a mock logind
on a private bus (never the machine's own) and a refusal leaves the bar up.
"""

import os
import shutil
import subprocess
import sys
import unittest

from desktop import DesktopError, DesktopTestCase, require

# Every kova of these tests gets a system bus of its own: a dead address
# unless a test starts a mock logind, so no click can reach the real one.
NO_SYSTEM_BUS = "unix:path=/nonexistent/kova-test-no-system-bus"


def overlap(a, b):
    """Whether two (x, y, width, height) rectangles share any pixel."""
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def inside(rect, area):
    x, y, w, h = rect
    ax, ay, aw, ah = area
    return ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah


class MenuTestCase(DesktopTestCase):
    def start_kova(self, system_bus=NO_SYSTEM_BUS):
        d = self.desktop
        self.kova = d.run([d.program("kova")], env={"DBUS_SYSTEM_BUS_ADDRESS": system_bus})
        self.bar = d.wait_for_client(cls="kova")
        # Docked on the right at 56 pixels (850 twips), the strip reserved.
        d.wait_for(lambda: d.work_area() == (0, 0, self.SCREEN[0] - 56, self.SCREEN[1]), message="the bar's strip")
        self.bar_geometry = d.geometry(self.bar)
        self.bar_strut = d.strut(self.bar)
        self.work_area = d.work_area()
        return self.kova

    def menu_windows(self):
        """kova's visible pop-up menus."""
        d = self.desktop
        return [w for w in d.popup_menus() if d.wm_class(w) == ("kova", "kova")]

    def open_menu(self):
        d = self.desktop
        x, y, w, h = d.geometry(self.bar)
        d.click(x + w // 2, y + h - 30, button=3)
        return d.wait_for(self.menu_windows, message="the context menu")

    def choose(self, *keys):
        """Opens the menu and presses keys in it; waits until it has closed."""
        self.open_menu()
        self.desktop.key(*keys)
        self.desktop.wait_for(lambda: not self.menu_windows(), message="the menu to close")

    def assert_bar_unmoved(self):
        d = self.desktop
        self.assertTrue(d.is_viewable(self.bar))
        self.assertEqual(d.geometry(self.bar), self.bar_geometry)
        self.assertEqual(d.strut(self.bar), self.bar_strut)
        self.assertEqual(d.work_area(), self.work_area)
        self.assertTrue(self.kova.running())

    def kova_dialog(self, title):
        """A window of kova's other than the bar (a message box) with the given title, once shown."""
        d = self.desktop

        def one():
            found = [w for w in d.find_clients(title=title, pid=self.kova.pid) if w != self.bar and d.is_viewable(w)]
            return found[0] if len(found) == 1 else None
        return d.wait_for(one, message="a message box titled %r" % title)


class DesktopCommandsTest(MenuTestCase):
    def setUp(self):
        super().setUp()
        d = self.desktop
        self.start_kova()
        self.clients = [d.start_client(geometry=g)[0] for g in ("200x100+50+60", "200x100+300+200", "200x100+120+400")]

    def frames(self):
        d = self.desktop
        return [d.frame_geometry(w) for w in self.clients]

    def wait_arranged(self, check, what):
        # The window manager applies the moves asynchronously.
        def arranged():
            frames = self.frames()
            return frames if check(frames) else None
        return self.desktop.wait_for(arranged, message=what)

    def test_cascade_and_tiles_rearrange_the_windows_inside_the_work_area(self):
        area = self.work_area
        ax, ay, aw, ah = area

        self.choose("c")  # 重ねて表示(&C)

        def cascaded(frames):
            ordered = sorted(frames)
            steps = {(b[0] - a[0], b[1] - a[1]) for a, b in zip(ordered, ordered[1:])}
            return (len(steps) == 1 and next(iter(steps))[0] > 0 and next(iter(steps))[0] == next(iter(steps))[1]
                    and all(inside(f, area) for f in frames) and all(overlap(a, b) for a in frames for b in frames))
        self.wait_arranged(cascaded, "a cascade: equal steps down and right, overlapping, inside the work area")
        self.assert_bar_unmoved()

        self.choose("t")  # 上下に並べて表示(&T)

        def one_above_other(frames):
            ordered = sorted(frames, key=lambda f: f[1])
            return (all(f[0] == ax and f[2] == aw for f in frames) and ordered[0][1] == ay
                    and all(a[1] + a[3] == b[1] for a, b in zip(ordered, ordered[1:]))
                    and ordered[-1][1] + ordered[-1][3] == ay + ah
                    and max(f[3] for f in frames) - min(f[3] for f in frames) <= 1)
        self.wait_arranged(one_above_other, "three even rows filling the work area")
        self.assert_bar_unmoved()

        # 左右に並べて表示(&S): "s" first marks ベスタモ(&S), the second press the tile item.
        self.choose("s", "s", "Return")

        def side_by_side(frames):
            ordered = sorted(frames)
            return (all(f[1] == ay and f[3] == ah for f in frames) and ordered[0][0] == ax
                    and all(a[0] + a[2] == b[0] for a, b in zip(ordered, ordered[1:]))
                    and ordered[-1][0] + ordered[-1][2] == ax + aw
                    and max(f[2] for f in frames) - min(f[2] for f in frames) <= 1)
        self.wait_arranged(side_by_side, "three even columns filling the work area")
        self.assert_bar_unmoved()
        self.assertTrue(set(self.clients) <= set(self.desktop.client_list()))

    def test_minimise_all_and_undo(self):
        d = self.desktop
        before = self.frames()

        self.choose("n")  # 全ウィンドウを最小化(&N)
        d.wait_for(lambda: not any(d.is_viewable(w) for w in self.clients), message="every client window hidden")
        self.assert_bar_unmoved()
        # Hidden, not closed: still managed, and shown as hidden to pagers.
        self.assertTrue(set(self.clients) <= set(d.client_list()))
        self.assertTrue(d.showing_desktop() or all(d.is_minimized(w) for w in self.clients))

        self.choose("u", "Return")  # 元に戻す(&U); the first "u" only marks it (電源を切る is &U too)
        d.wait_for(lambda: all(d.is_viewable(w) and not d.is_minimized(w) for w in self.clients),
                   message="every client window back")
        self.assertFalse(d.showing_desktop())
        self.assertEqual(self.frames(), before)
        for w in self.clients:
            self.assertNotIn("_NET_WM_STATE_HIDDEN", d.window_state(w))
        self.assert_bar_unmoved()

    def test_quit_ends_kova_and_gives_the_strip_back(self):
        d = self.desktop
        self.choose("x")  # 終了(&X)
        self.assertEqual(self.kova.wait(), 0)
        d.wait_for(lambda: d.work_area() == (0, 0) + tuple(self.SCREEN), message="the whole screen as work area")
        with open(os.path.join(d.kova_home, "KOVA.ini"), encoding="utf-8") as f:
            self.assertIn("Position=3", f.read())


class SkinEditorTest(MenuTestCase):
    def test_the_skin_editor_item_asks_then_starts_vestamo_and_ends_kova(self):
        d = self.desktop
        d.program("vestamo")  # built beside kova
        self.start_kova()

        self.choose("s", "Return")  # ベスタモ(&S): the first "s" only marks it (左右に並べて表示 is &S too)
        question = self.kova_dialog("KOVA")
        d.key("Escape")  # Cancel: nothing happens
        d.wait_for(lambda: question not in d.client_list(), message="the question to close")
        self.assert_bar_unmoved()
        self.assertEqual(d.find_clients(cls="vestamo"), [])

        self.choose("s", "Return")
        self.kova_dialog("KOVA")
        d.key("Return")  # OK
        editor = d.wait_for_client(cls="vestamo")
        self.assertEqual(self.kova.wait(), 0)
        d.wait_for(lambda: d.work_area() == (0, 0) + tuple(self.SCREEN), message="the strip given back")
        pid = d.window_property(editor, "_NET_WM_PID")
        if pid:
            os.kill(pid[0], 15)


def dbusmock_python():
    """An interpreter that has python-dbusmock (Debian installs it for the system python)."""
    for candidate in (sys.executable, "/usr/bin/python3", shutil.which("python3")):
        if candidate and os.path.exists(candidate):
            probe = subprocess.run([candidate, "-c", "import dbusmock"], capture_output=True, timeout=60)
            if probe.returncode == 0:
                return candidate
    raise DesktopError("python3-dbusmock is not installed (scripts/install-deps.sh installs it)")


class SessionExitTest(MenuTestCase):
    """Restart against python-dbusmock's logind template on a private bus."""

    def setUp(self):
        super().setUp()
        # Missing tools fail the test: a skip would hide that CI does not test session exit.
        self.python = dbusmock_python()
        require("dbus-daemon", "dbus-send")
        d = self.desktop
        bus = d.run(["dbus-daemon", "--session", "--nofork", "--print-address=1"], name="private-bus")
        self.bus = d.wait_for(lambda: bus.stdout().strip().splitlines()[0] if bus.stdout().strip() else None,
                              message="the private bus address")
        self.assertNotIn("system_bus_socket", self.bus)
        self.log = os.path.join(d.tmp, "logind-calls.log")
        self.mock = d.run([self.python, "-m", "dbusmock", "--system", "--template", "logind", "-l", self.log],
                          env={"DBUS_SYSTEM_BUS_ADDRESS": self.bus}, name="mock-logind")
        d.wait_for(self.mock_ready, message="the mock logind on the private bus")

    def dbus_send(self, *args):
        return subprocess.run(["dbus-send", "--bus=" + self.bus, "--print-reply"] + list(args), capture_output=True,
                              text=True, timeout=30)

    def mock_ready(self):
        if not self.mock.running():
            raise DesktopError("the mock logind ended: " + self.mock.stderr())
        r = self.dbus_send("--dest=org.freedesktop.DBus", "/", "org.freedesktop.DBus.NameHasOwner",
                           "string:org.freedesktop.login1")
        return "boolean true" in r.stdout

    def calls(self):
        """The logind methods called so far, in order."""
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            return [line.split()[1] for line in f if len(line.split()) >= 2 and " raised: " not in line]

    def refuse(self, method):
        r = self.dbus_send("--dest=org.freedesktop.login1", "/org/freedesktop/login1",
                           "org.freedesktop.DBus.Mock.AddMethod", "string:org.freedesktop.login1.Manager",
                           "string:" + method, "string:b", "string:",
                           "string:raise dbus.exceptions.DBusException('Interactive authentication required.', "
                           "name='org.freedesktop.DBus.Error.InteractiveAuthorizationRequired')")
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_restart_makes_one_reboot_call_then_kova_ends(self):
        d = self.desktop
        self.start_kova(system_bus=self.bus)
        self.choose("r")  # 再起動(&R)
        self.assertEqual(self.kova.wait(), 0)
        self.assertEqual(self.calls(), ["Reboot"])
        d.wait_for(lambda: d.work_area() == (0, 0) + tuple(self.SCREEN), message="the strip given back")
        with open(os.path.join(d.kova_home, "KOVA.ini"), encoding="utf-8") as f:
            self.assertIn("[Menu]", f.read())

    def test_a_refused_restart_shows_the_failure_and_keeps_the_bar(self):
        d = self.desktop
        self.refuse("Reboot")
        self.start_kova(system_bus=self.bus)
        ini = os.path.join(d.kova_home, "KOVA.ini")
        with open(ini, "rb") as f:
            before = f.read()

        self.choose("r")  # 再起動(&R)
        box = self.kova_dialog("KOVA")
        self.assertEqual(self.calls(), ["Reboot"])
        self.assert_bar_unmoved()
        with open(ini, "rb") as f:
            self.assertEqual(f.read(), before, "nothing is saved when the restart was refused")

        d.key("Return")
        d.wait_for(lambda: box not in d.client_list(), message="the message to close")
        self.assert_bar_unmoved()
        self.assertEqual(self.calls(), ["Reboot"])


if __name__ == "__main__":
    unittest.main()
