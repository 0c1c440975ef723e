"""The X11 test harness itself: every X11 test stands on it."""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from unittest import mock

from desktop import TIMEOUT_SCALE, Desktop, DesktopError, DesktopTestCase, WaitTimeout, wait_for, wait_for_value

HERE = os.path.dirname(os.path.abspath(__file__))


def _alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A zombie has ended; only its parent has not collected it yet.
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(")")[-1].split()[0] != "Z"
    except OSError:
        return False


def png_size(path):
    """(width, height) of a PNG file; fails the test if it is no PNG."""
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError("%s is no PNG" % path)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def first_line(child, timeout=60):
    """The child's first line of output; a child that prints nothing in time fails the test."""
    ready, _, _ = select.select([child.stdout], [], [], timeout * TIMEOUT_SCALE)
    if not ready:
        raise WaitTimeout("the child printed nothing within %.0f s" % (timeout * TIMEOUT_SCALE))
    return child.stdout.readline()


class DesktopTest(DesktopTestCase):
    SCREEN = (800, 600)

    def test_screen_and_window_manager(self):
        d = self.desktop
        self.assertEqual(d.work_area(), (0, 0, 800, 600))
        self.assertEqual(d.work_area_rect(), (0, 0, 800, 600))
        self.assertIn("_NET_SHOWING_DESKTOP", d.supported())
        self.assertEqual(d.root_property("_NET_NUMBER_OF_DESKTOPS"), [2])
        self.assertEqual(d.client_list(), [])
        self.assertIsNone(d.root_property("_KOVA_NO_SUCH_PROPERTY"))

    def test_client_windows_as_the_window_manager_shows_them(self):
        d = self.desktop
        one, _ = d.start_client("one", "300x200+40+50")
        two, proc = d.start_client("two", "200x100+400+300")
        self.assertEqual(d.client_list_stacking(), [one, two])
        self.assertEqual(d.find_clients(instance="two"), [two])
        self.assertEqual(d.find_clients(cls="Xmessage"), [one, two])
        self.assertEqual(d.find_clients(title="one"), [one])
        self.assertEqual(d.wm_class(one), ("one", "Xmessage"))
        self.assertEqual(d.title(two), "two")
        self.assertEqual(d.wm_state(one), "Normal")
        self.assertEqual(d.geometry(one)[2:], (300, 200))
        left, right, top, bottom = d.frame_extents(one)
        self.assertGreater(top, 0)
        self.assertEqual(d.frame_geometry(one), (40, 50, 300 + left + right, 200 + top + bottom))
        self.assertNotIn("_NET_WM_STATE_HIDDEN", d.window_state(one))

        d.tool("xdotool", "windowminimize", str(one))
        d.wait_for(lambda: d.is_minimized(one))
        self.assertFalse(d.is_viewable(one))
        self.assertIn("_NET_WM_STATE_HIDDEN", d.window_state(one))

        proc.stop()
        d.wait_for(lambda: two not in d.client_list())
        self.assertIsNone(d.geometry(two))
        self.assertIsNone(d.window_property(two, "WM_CLASS", "8s"))

    def test_pointer_and_keyboard_reach_the_windows(self):
        d = self.desktop
        first, _ = d.start_client("first", "200x100+50+50")
        second, _ = d.start_client("second", "200x100+400+300")
        d.wait_for(lambda: d.active_window() == second)
        x, y, w, h = d.geometry(first)
        d.click(x + w // 2, y + 10)
        self.assertEqual(d.pointer(), (x + w // 2, y + 10))
        d.wait_for(lambda: d.active_window() == first, message="a click to focus the first window")

        # Return presses the default button of a focused xmessage, which ends it with status 0.
        proc = d.run(["xmessage", "-name", "keys", "-default", "okay", "-geometry", "+100+100", "press Return"])
        keys = d.wait_for_client(instance="keys")
        d.wait_for(lambda: d.active_window() == keys)
        d.key("Return")
        self.assertEqual(proc.wait(), 0)

    def test_programs_get_the_desktop_environment(self):
        d = self.desktop
        p = d.run([sys.executable, "-c", "import os; print(os.environ['DISPLAY'], os.environ['KOVA_HOME'], "
                   "os.environ['QT_QPA_PLATFORM'], os.environ.get('GONE'), os.environ['EXTRA'])"],
                  env={"EXTRA": "x y", "GONE": None})
        self.assertEqual(p.wait(), 0)
        self.assertEqual(p.stdout().split(), [d.display, d.kova_home, "xcb", "None", "x", "y"])
        self.assertTrue(os.path.isdir(d.kova_home))

    def test_pixels_read_over_the_connection(self):
        d = self.desktop
        panel = d.dock_window((700, 500, 20, 10), colour=0x123456)
        d.wait_for(lambda: d.is_viewable(panel))
        self.assertEqual(d.pixels(705, 503, 3, 2), [[(0x12, 0x34, 0x56)] * 3] * 2)
        d.destroy_window(panel)
        self.assertIsNone(d.geometry(panel))

    def test_screenshot_is_a_png_of_the_screen(self):
        self.assertEqual(png_size(self.desktop.screenshot()), (800, 600))


class WaitForTest(unittest.TestCase):
    def test_returns_the_first_true_value(self):
        values = iter([0, None, [], "ready"])
        self.assertEqual(wait_for(lambda: next(values), timeout=5, interval=0), "ready")

    def test_times_out_as_a_test_failure_naming_what_it_waited_for(self):
        start = time.monotonic()
        with self.assertRaises(AssertionError) as caught:
            wait_for(lambda: 0, timeout=0.2, message="the moon")
        self.assertIsInstance(caught.exception, WaitTimeout)
        self.assertIn("the moon", str(caught.exception))
        self.assertGreaterEqual(time.monotonic() - start, 0.2)


    def test_wait_for_value_names_the_last_value_seen(self):
        values = iter([1, 2, 3])
        with self.assertRaises(WaitTimeout) as caught:
            wait_for_value(lambda: next(values, 3), 4, timeout=0.1, message="four")
        self.assertIn("four: 4 (last value: 3)", str(caught.exception))


class MatrixTest(unittest.TestCase):
    """The set-ups the bar is tested on: window managers, scales, monitors."""

    def test_icewm_keeps_its_task_bar_clear_and_counts_a_panel_strut(self):
        with Desktop(size=(800, 600), wm="icewm") as d:
            x, y, w, h = d.work_area()
            # The task bar at the bottom is icewm's own window, not a client with a strut.
            self.assertEqual((x, y, w), (0, 0, 800))
            self.assertLess(h, 600)
            self.assertEqual(d.client_list(), [])
            panel = d.dock_window((760, 0, 40, h), [0, 40, 0, 0, 0, 0, 0, h - 1, 0, 0, 0, 0])
            d.wait_for_value(d.work_area, (0, 0, 760, h), message="the panel's strip taken")
            d.destroy_window(panel)
            d.wait_for_value(d.work_area, (0, 0, 800, h), message="the strip given back")

    def test_monitors_as_randr_shows_them_and_as_they_change(self):
        with Desktop(size=(3200, 1080), monitors=[(0, 0, 1920, 1080), (1920, 0, 1280, 1024)], primary=1) as d:
            self.assertEqual([(m.rect, m.primary) for m in d.monitors()],
                             [((1920, 0, 1280, 1024), True), ((0, 0, 1920, 1080), False)])
            self.assertEqual(d.primary_monitor(), (1920, 0, 1280, 1024))
            self.assertEqual(d.size, (3200, 1080))
            self.assertEqual(d.work_area(), (0, 0, 3200, 1080))
            # Unplugged: the screen shrinks to what is left, and the window manager follows.
            d.set_monitors([(0, 0, 1280, 1024)])
            self.assertEqual([(m.rect, m.primary) for m in d.monitors()], [((0, 0, 1280, 1024), True)])
            self.assertEqual(d.size, (1280, 1024))
            self.assertEqual(png_size(d.screenshot()), (1280, 1024))
            d.wait_for_value(d.work_area, (0, 0, 1280, 1024), message="the work area of the smaller screen")
            # Plugged in again, up to the size the desktop was made for.
            d.set_monitors([(0, 0, 1920, 1080), (1920, 0, 1280, 1024)], primary=0)
            self.assertEqual(d.primary_monitor(), (0, 0, 1920, 1080))
            d.wait_for_value(d.work_area, (0, 0, 3200, 1080), message="the work area of both monitors")
            with self.assertRaises(ValueError):
                d.set_monitors([(0, 0, 3840, 1080)])

    def test_the_scale_reaches_the_programs(self):
        script = "import os; print(os.environ.get('QT_SCALE_FACTOR'))"
        with Desktop(size=(640, 480), wm=None, scale=2) as d:
            p = d.run([sys.executable, "-c", script])
            self.assertEqual(p.wait(), 0)
            self.assertEqual(p.stdout().split(), ["2"])
            self.assertEqual(d.scale, 2)
        with Desktop(size=(640, 480), wm=None, xft_dpi=192) as d:
            p = d.run([sys.executable, "-c", script])
            self.assertEqual(p.wait(), 0)
            self.assertEqual(p.stdout().split(), ["None"])
            self.assertIn("Xft.dpi:\t192", d.root_property("RESOURCE_MANAGER", "8s")[0])
            self.assertEqual(d.scale, 2)

    def test_a_missing_tool_fails_naming_its_package(self):
        bin_dir = tempfile.mkdtemp(prefix="kova-path-")
        self.addCleanup(shutil.rmtree, bin_dir)
        with mock.patch.dict(os.environ, {"PATH": bin_dir}):
            with self.assertRaises(DesktopError) as caught:
                Desktop(wm="icewm").start()
            self.assertIn("Xvfb is not installed (Debian package xvfb; scripts/install-deps.sh", str(caught.exception))
            os.symlink(shutil.which("Xvfb", path="/usr/bin:/bin") or "/usr/bin/Xvfb", os.path.join(bin_dir, "Xvfb"))
            with self.assertRaises(DesktopError) as caught:
                Desktop(wm="icewm").start()
            self.assertIn("icewm is not installed (Debian package icewm", str(caught.exception))
            with Desktop(wm=None) as d:
                with self.assertRaises(DesktopError) as caught:
                    d.tool("xdotool", "getmouselocation")
                self.assertIn("Debian package xdotool", str(caught.exception))


class TeardownTest(unittest.TestCase):
    def test_close_ends_everything_and_removes_the_folder(self):
        d = Desktop(size=(640, 480)).start()
        sleeper = d.run(["sleep", "600"])
        _, client = d.start_client()
        pids = [sleeper.pid, client.pid, d._wm.pid, d._xvfb.pid]
        tmp = d.tmp
        d.close()
        for pid in pids:
            self.assertFalse(_alive(pid), pid)
        self.assertFalse(os.path.exists(tmp))
        d.close()  # twice is harmless

    def test_a_killed_test_takes_its_desktop_with_it(self):
        # A ctest timeout kills the test process outright: no finally, no atexit.
        script = ("import sys; sys.path.insert(0, %r)\n"
                  "from desktop import Desktop\n"
                  "d = Desktop(size=(640, 480)).start()\n"
                  "p = d.run(['sleep', '600'])\n"
                  "print(d._xvfb.pid, d._wm.pid, p.pid, d.tmp, flush=True)\n"
                  "import time; time.sleep(600)\n" % HERE)
        child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True)
        tmp = None
        try:
            *pids, tmp = first_line(child).split()
            pids = [int(x) for x in pids]
            self.assertEqual(len(pids), 3)
            child.send_signal(signal.SIGKILL)
            child.wait()
            wait_for(lambda: not any(_alive(p) for p in pids), timeout=30, message="the orphans to end")
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()
            child.stdout.close()
            if tmp:  # nobody was left to remove it
                shutil.rmtree(tmp, ignore_errors=True)

    def test_an_interrupted_test_tears_down(self):
        script = ("import sys; sys.path.insert(0, %r)\n"
                  "from desktop import Desktop\n"
                  "d = Desktop(size=(640, 480)).start()\n"
                  "print(d._xvfb.pid, d._wm.pid, d.tmp, flush=True)\n"
                  "import time; time.sleep(600)\n" % HERE)
        child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True)
        try:
            xvfb, wm, tmp = first_line(child).split()
            child.send_signal(signal.SIGTERM)
            child.wait(timeout=60)
            self.assertFalse(_alive(int(xvfb)))
            self.assertFalse(_alive(int(wm)))
            self.assertFalse(os.path.exists(tmp))
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()
            child.stdout.close()


class WithDesktopTest(unittest.TestCase):
    def test_runs_the_command_on_the_desktop_and_returns_its_exit_code(self):
        code = ("import os, subprocess, sys\n"
                "out = subprocess.run(['xprop', '-root', '_NET_WORKAREA'], capture_output=True, text=True).stdout\n"
                "ok = '0, 0, 640, 480' in out and os.environ['QT_QPA_PLATFORM'] == 'xcb'\n"
                "sys.exit(7 if ok else 1)\n")
        r = subprocess.run([sys.executable, os.path.join(HERE, "with_desktop.py"), "--size", "640x480", "--",
                            sys.executable, "-c", code], timeout=120)
        self.assertEqual(r.returncode, 7)


if __name__ == "__main__":
    unittest.main()
