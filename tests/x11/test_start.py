"""kova started in a desktop session without a session bus (no
DBUS_SESSION_BUS_ADDRESS, no bus in XDG_RUNTIME_DIR) starts no bus of its own:
no dbus-launch or dbus-daemon while it runs, opens its menu and quits, and
none left behind.
"""

import os
import signal
import time
import unittest

from test_bar import EDGES, H, THICK, W, BarTestCase

BUS_PROGRAMS = ("dbus-launch", "dbus-daemon")


def bus_processes_of(marker):
    """The pids of dbus-launch and dbus-daemon processes whose environment holds marker
    (a KOVA_HOME=... entry that only the kova under test and what it starts have)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % entry) as f:
                name = f.read().strip()
            if name not in BUS_PROGRAMS:
                continue
            with open("/proc/%s/environ" % entry, "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:  # gone meanwhile, or not ours to read
            continue
        if marker in environment:
            found.append(int(entry))
    return found


class SessionBusTest(BarTestCase):
    def setUp(self):
        # No session bus for this desktop: BarTestCase's is not started.
        super(BarTestCase, self).setUp()

    def watch(self, kova, marker, seconds):
        """Fails as soon as a bus process of kova's shows up within seconds while kova runs."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.assertEqual(bus_processes_of(marker), [], "kova started a session bus")
            self.assertTrue(kova.running(), kova.stderr()[-2000:])
            time.sleep(0.1)

    def leave_nothing(self, marker):
        # A bus started by kova outlives it: ended here, by pid, whatever the test found.
        def end_them():
            for pid in bus_processes_of(marker):
                try:
                    os.kill(pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        self.addCleanup(end_them)

    def run_session(self, name, env):
        d = self.desktop
        home = self.home(name)
        marker = ("KOVA_HOME=" + home).encode()
        self.leave_nothing(marker)
        kova = d.run([d.program("kova")], env=dict(env, KOVA_HOME=home))
        d.wait_for_client(pid=kova.pid)
        d.wait_for(lambda: d.work_area() == EDGES[3][1], message="the bar docked on the right")
        # The bar ticks a while, its menu opens and closes: every window kova shows.
        self.watch(kova, marker, 3.0)
        d.click(W - THICK // 2, H - 20, button=3)
        d.wait_for(lambda: self.menus(kova), message="the context menu")
        d.key("Escape")
        d.wait_for(lambda: not self.menus(kova), message="the menu to close")
        self.watch(kova, marker, 2.0)
        self.quit(kova)
        self.assertEqual(bus_processes_of(marker), [], "a session bus outlived kova")

    def test_without_a_session_bus_none_is_started(self):
        runtime = self.desktop.env["XDG_RUNTIME_DIR"]
        self.assertFalse(os.path.exists(os.path.join(runtime, "bus")))
        # No address at all, and an empty one, which the D-Bus library takes for none.
        for name, address in (("unset", None), ("empty", "")):
            with self.subTest(address=address):
                self.run_session(name, {"DBUS_SESSION_BUS_ADDRESS": address})


if __name__ == "__main__":
    unittest.main()
