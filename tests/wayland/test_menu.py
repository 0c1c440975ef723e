"""A right click on the bar opens a menu that Qt draws, in a popup of the
bar's own (xdg_popup through the layer surface), which the pointer works."""

import re
import unittest

import demobar
import wire
from sway import SwayTestCase

OUTPUT = "HEADLESS-1"
WHITE = (255, 255, 255)


def placings(bar):
    """Each place the popup was given, relative to the bar: (x, y, w, h)."""
    found = re.findall(r"^menu at (-?\d+) (-?\d+) (\d+)x(\d+)$", bar.stdout(), re.M)
    return [tuple(int(v) for v in place) for place in found]


class MenuTest(SwayTestCase):
    OUTPUTS = ((1280, 800, 1),)

    def open_menu(self, bar, at):
        s = self.sway
        before = len(placings(bar))
        s.move(*at)
        s.input.click(wire.BTN_RIGHT)
        s.wait_for(lambda: len(placings(bar)) > before, message="the menu placed")
        return placings(bar)[-1]

    def test_the_menu_opens_at_the_pointer_turned_back_onto_the_screen_and_chooses(self):
        s = self.sway
        bar = demobar.start(s, "right", extra=["--menu"])
        self.addCleanup(bar.stop)
        s.wait_for(lambda: demobar.configured(bar), message="the bar configured")
        demobar.wait_ticking(s, bar)
        x, y, w, h = self.open_menu(bar, (1250, 400))
        # No room right of the pointer: the menu ends where the pointer is.
        self.assertEqual((x + w, y), (26, 401))
        left = 1224 + x
        self.assertGreater(w, 40)
        shot = s.wait_for(lambda: (lambda shot: shot if WHITE in shot.colours(left + 2, y + 2, 8, 8) else None)(
            s.screenshot(OUTPUT)), message="the menu drawn")
        self.assertNotIn(WHITE, shot.colours(left - 12, y + 2, 8, 8))
        # The second of three items.
        s.move(left + w // 2, y + h // 2)
        s.input.click(wire.BTN_LEFT)
        s.wait_for(lambda: "menu chose ベスタモ(&S)" in bar.lines(), message="the item chosen")

        # A click elsewhere closes it without a choice.
        self.open_menu(bar, (1250, 200))
        s.move(300, 300)
        s.input.click(wire.BTN_LEFT)
        s.wait_for(lambda: "menu dismissed" in bar.lines(), message="the menu dismissed")
        self.assertEqual([line for line in bar.lines() if line.startswith("menu chose")], ["menu chose ベスタモ(&S)"])
        self.assertEqual(demobar.quit(bar), 0, bar.stderr())


if __name__ == "__main__":
    unittest.main()
