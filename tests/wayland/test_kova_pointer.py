"""Real KOVA's layer-shell bar and the pointer resting on it under sway: in
phantom mode the bar reserves nothing, clears under the pointer (the surface
stays, wholly transparent, hearing the pointer) and shows again when it
leaves, unless Ctrl is held; in the standard mode a gauge shows its tooltip
beside it."""

import unittest

import kovabar
from compositor import wait_for
from sway import SwayTestCase

OUTPUT = "HEADLESS-1"


def changed_box(before, after, width, height):
    """(x, y, w, h) of the pixels that differ between two shots in the
    rectangle (0, 0, width, height), or None."""
    rows = [y for y in range(height) if before.region(0, y, width, 1) != after.region(0, y, width, 1)]
    if not rows:
        return None
    columns = set()
    for y in rows:
        old, new = before.region(0, y, width, 1), after.region(0, y, width, 1)
        columns.update(x for x in range(width) if old[x * 3:x * 3 + 3] != new[x * 3:x * 3 + 3])
    return min(columns), rows[0], max(columns) - min(columns) + 1, rows[-1] - rows[0] + 1


class KovaPhantomTest(SwayTestCase):
    OUTPUTS = ((1280, 800, 1),)

    def test_the_bar_clears_under_the_pointer_and_shows_when_it_leaves_unless_ctrl_is_held(self):
        s = self.sway
        full = s.output_rects()[OUTPUT]
        kova = kovabar.Kova(s, "right", skin="Phantom")
        self.addCleanup(kova.stop)
        x, y, w, h = kovabar.strip(full, "right")
        desktop = s.screenshot(OUTPUT).pixel(100, 100)
        # A spot of the bar below the gauges, and one beside it for the pointer.
        spot = (x + 4, h - 60)
        on_bar = (x + w // 2, h - 40)

        def bar_shown():
            return s.screenshot(OUTPUT).pixel(*spot) != desktop

        wait_for(bar_shown, message="the phantom bar drawn")
        kova.wait_ticking()
        # Phantom mode reserves nothing.
        self.assertEqual(s.workspace_rect(OUTPUT), full)

        s.move(*on_bar)
        steps = [0]

        def moved_and_cleared():
            # The pointer moving on the bar, as a hand does.
            steps[0] += 1
            s.move(on_bar[0], on_bar[1] - steps[0] % 8)
            return not bar_shown()

        wait_for(moved_and_cleared, message="the bar cleared under the pointer")
        kova.wait_ticking(2)
        self.assertFalse(bar_shown(), "the bar stays clear while the pointer is on it")

        s.move(600, 400)
        wait_for(bar_shown, message="the bar back once the pointer left")

        s.input.hold_ctrl(True)
        self.addCleanup(s.input.hold_ctrl, False)
        s.move(*on_bar)
        s.move(on_bar[0], on_bar[1] - 4)
        s.move(on_bar[0], on_bar[1] - 8)
        kova.wait_ticking(4)
        self.assertTrue(bar_shown(), "Ctrl keeps the bar")
        s.input.hold_ctrl(False)
        s.move(600, 400)

        self.assertEqual(kova.quit(), 0, kova.proc.stderr())


class KovaTooltipTest(SwayTestCase):
    OUTPUTS = ((1280, 800, 1),)

    def test_a_gauge_shows_its_tooltip_beside_it_and_not_after_the_pointer_left(self):
        s = self.sway
        full = s.output_rects()[OUTPUT]
        kova = kovabar.Kova(s, "right")
        self.addCleanup(kova.stop)
        s.wait_for_value(lambda: s.workspace_rect(OUTPUT), kovabar.less_strip(full, "right"), message="KOVA docked")
        kova.wait_ticking()
        x, y, w, h = kovabar.strip(full, "right")
        gauges = kova.freeze()
        (gx, gy, gw, gh), _ = gauges[1]
        before = s.screenshot(OUTPUT)
        s.move(x + gx + gw // 2, y + gy + gh // 2)
        # Left of the bar (the pointer and the bar stay out of the comparison).
        box = wait_for(lambda: changed_box(before, s.screenshot(OUTPUT), x, h), timeout=60,
                       message="the gauge's tooltip")
        tx, ty, tw, th = box
        self.assertGreater(tw, 20)
        # Below the gauge, turned back onto the screen: from left of the bar over it.
        self.assertEqual(ty, y + gy + gh)
        self.assertEqual(tx + tw, x)

        s.move(600, 400)
        wait_for(lambda: changed_box(before, s.screenshot(OUTPUT), x, h) is None
                 or changed_box(before, s.screenshot(OUTPUT), x, h)[1] > y + gy + gh + th,
                 message="the tooltip gone with the pointer")
        kova.thaw()
        self.assertEqual(kova.quit(), 0, kova.proc.stderr())


if __name__ == "__main__":
    unittest.main()
