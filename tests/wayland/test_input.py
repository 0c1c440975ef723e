"""What reaches the bar from the seat, and what becomes of it when there is
no compositor or the compositor goes away."""

import os
import subprocess
import unittest

import demobar
import wire
from compositor import program
from sway import SwayTestCase

OUTPUT = "HEADLESS-1"


def events(bar):
    return [line for line in bar.lines() if not line.startswith(("tick", "configured"))]


class PointerTest(SwayTestCase):
    OUTPUTS = ((1280, 800, 1),)

    def test_the_pointer_reaches_the_bar_in_its_own_coordinates(self):
        s = self.sway
        bar = demobar.start(s, "right")
        self.addCleanup(bar.stop)
        s.wait_for(lambda: demobar.configured(bar), message="the bar configured")
        demobar.wait_ticking(s, bar)
        # The bar lies at x 1224 to 1280 of the layout.
        s.move(1250, 400)
        s.move(1260, 410)
        s.input.click(wire.BTN_RIGHT)
        s.move(600, 400)
        expected = ["enter 26 400", "motion 36 410 ctrl 0", "button right press 36 410 ctrl 0",
                    "button right release 36 410 ctrl 0", "leave"]
        s.wait_for_value(lambda: events(bar), expected, message="the pointer's events on the bar")
        self.assertEqual(demobar.quit(bar), 0, bar.stderr())

    def test_ctrl_is_known_on_the_bar_only_while_it_holds_the_keyboard(self):
        # Wayland tells the modifiers only to the client with the keyboard
        # focus. A bar that never takes the keyboard hears nothing of Ctrl;
        # one that takes it while the pointer is on it hears Ctrl at its
        # first move, and the window that had the focus gets it back after.
        s = self.sway
        s.input  # the seat's keyboard, before the window asks for the focus
        window = s.run([program("wayland_window")], env={"QT_QPA_PLATFORM": "wayland"}, name="window")
        s.wait_for(lambda: window.lines()[-1:] == ["active"], message="the other window active")
        for keyboard, ctrl in (("never", 0), ("hover", 1)):
            with self.subTest(keyboard=keyboard):
                bar = demobar.start(s, "right", extra=["--keyboard", keyboard])
                self.addCleanup(bar.stop)
                demobar.wait_ticking(s, bar)
                self.assertEqual(window.lines()[-1:], ["active"], "a bar that only shows takes no focus")
                s.input.hold_ctrl(True)
                s.move(1250, 400)
                s.wait_for(lambda: "enter 26 400" in events(bar), message="the pointer on the bar")
                s.move(1251, 401)
                s.wait_for_value(lambda: events(bar)[-1], "motion 27 401 ctrl %d" % ctrl, message="Ctrl on the bar")
                s.input.hold_ctrl(False)
                s.move(1252, 402)
                s.wait_for_value(lambda: events(bar)[-1], "motion 28 402 ctrl 0", message="Ctrl let go")
                s.move(600, 400)
                s.wait_for_value(lambda: window.lines()[-1:], ["active"], message="the window's focus back")
                self.assertEqual(demobar.quit(bar), 0, bar.stderr())


class CompositorTest(SwayTestCase):
    OUTPUTS = ((1280, 800, 1),)

    def test_a_compositor_that_goes_away_ends_the_bar_with_one_line(self):
        s = self.sway
        bar = demobar.start(s, "bottom")
        self.addCleanup(bar.stop)
        s.wait_for(lambda: demobar.configured(bar), message="the bar configured")
        demobar.wait_ticking(s, bar)
        s.kill()
        self.assertEqual(bar.wait(), 1)
        lines = bar.stderr().splitlines()
        self.assertEqual(len(lines), 1, bar.stderr())
        self.assertRegex(lines[0], r"^wayland_bar: the Wayland compositor went away \(.+\)$")

    def test_no_compositor_at_the_named_socket_is_one_line(self):
        missing = os.path.join(self.sway.tmp, "no-such-wayland")
        done = subprocess.run([program("wayland_bar")], env=self.sway.client_env({"WAYLAND_DISPLAY": missing}),
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, "wayland_bar: cannot connect to the Wayland display %s: "
                         "No such file or directory\n" % missing)


if __name__ == "__main__":
    unittest.main()
