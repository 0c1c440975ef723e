"""A right click on real KOVA's layer-shell bar opens its menu, drawn by Qt
into a popup of the bar's surface, and the pointer works it: its first item
opens the options dialog (a window of its own, the bar gone meanwhile), its
last quits KOVA, the item under the pointer is highlighted, and its sub-menu
メーター設定 opens beside it when hovered, into a popup of the menu's popup,
its items opening the meters' dialogs."""

import unittest

import kovabar
import wire
from compositor import wait_for
from sway import SwayTestCase

OUTPUT = "HEADLESS-1"


def changed_box(before, after, width, height):
    """(x, y, w, h) of the pixels that differ between two shots, or None."""
    rows = [y for y in range(height) if before.region(0, y, width, 1) != after.region(0, y, width, 1)]
    if not rows:
        return None
    columns = set()
    for y in (rows[0] + 2, (rows[0] + rows[-1]) // 2, rows[-1] - 2):
        old, new = before.region(0, y, width, 1), after.region(0, y, width, 1)
        columns.update(x for x in range(width) if old[x * 3:x * 3 + 3] != new[x * 3:x * 3 + 3])
    return min(columns), rows[0], max(columns) - min(columns) + 1, rows[-1] - rows[0] + 1


def item_rows(shot, box):
    """(top, bottom) of each item's text in a menu's box, top down: the runs of
    rows with anything but the background on them, separator lines left out."""
    x, y, w, h = box
    x, y, w, h = x + 4, y + 3, w - 8, h - 6
    counts = {}
    for j in range(h):
        for i in range(0, w, 2):
            counts[shot.pixel(x + i, y + j)] = counts.get(shot.pixel(x + i, y + j), 0) + 1
    background = max(counts, key=counts.get)
    items, top = [], None
    for j in range(h + 1):
        ink = 0 if j == h else sum(shot.pixel(x + i, y + j) != background for i in range(w))
        text = 0 < ink < w * 0.6
        if text and top is None:
            top = y + j
        elif not text and top is not None:
            items.append((top, y + j - 1))
            top = None
    return items


class KovaMenuTest(SwayTestCase):
    OUTPUTS = ((1280, 800, 1),)

    def start(self):
        s = self.sway
        kova = kovabar.Kova(s, "right")
        self.addCleanup(kova.stop)
        full = s.output_rects()[OUTPUT]
        s.wait_for_value(lambda: s.workspace_rect(OUTPUT), kovabar.less_strip(full, "right"),
                         message="KOVA docked")
        kova.wait_ticking()
        return kova, full

    def open_menu(self, kova, full):
        """Right-clicks the bar; the menu's box on the screen."""
        s = self.sway
        x, y, w, h = kovabar.strip(full, "right")
        s.move(x + w // 2, h // 3)
        # The pointer is on the bar by the time KOVA has ticked again.
        kova.wait_ticking(2)
        # Still gauges: what changes on the screen is the menu.
        kova.freeze()
        before = s.screenshot(OUTPUT)
        s.input.click(wire.BTN_RIGHT)
        box = wait_for(lambda: changed_box(before, s.screenshot(OUTPUT), full[2], full[3]), timeout=60,
                       message="the menu on the screen")
        kova.thaw()
        mx, my, mw, mh = box
        # Beside the pointer, turned back left of it: no room on its right.
        self.assertEqual((mx + mw, my), (x + w // 2, h // 3 + 1))
        self.assertGreater(mh, 200, "a menu of many items: %r" % (box,))
        return box

    def test_the_first_item_opens_the_options_dialog(self):
        s = self.sway
        kova, full = self.start()
        mx, my, mw, mh = self.open_menu(kova, full)
        s.move(mx + mw // 2, my + 12)
        kova.wait_ticking(2)
        s.input.click(wire.BTN_LEFT)
        # The bar goes while a settings dialog is open, and the dialog is a window.
        s.wait_for_value(lambda: s.workspace_rect(OUTPUT), full, message="the bar gone for the dialog")
        wait_for(lambda: [v for v in s.views() if v[0] == kova.proc.pid], message="the options dialog's window")
        self.assertEqual(kova.quit(), 0, kova.proc.stderr())

    def test_the_meter_sub_menu_opens_a_meters_dialog(self):
        s = self.sway
        kova, full = self.start()
        menu = self.open_menu(kova, full)
        mx, my, mw, mh = menu
        shot = s.screenshot(OUTPUT)
        rows = item_rows(shot, menu)
        # 設定, ベスタモ, メーター設定 ▸, ...
        self.assertGreater(len(rows), 5, rows)

        def highlighted(row):
            # Left of the pointer, whose picture lies right of and below it.
            top, bottom = row
            return wait_for(lambda: s.screenshot(OUTPUT).region(mx + 4, top, mw // 2 - 8, bottom - top + 1)
                            != shot.region(mx + 4, top, mw // 2 - 8, bottom - top + 1),
                            message="the item under the pointer highlighted: %r" % (row,))

        # One move of the pointer is enough for the item under it.
        s.move(mx + mw // 2, (rows[1][0] + rows[1][1]) // 2)
        highlighted(rows[1])
        top, bottom = rows[2]
        s.move(mx + mw // 2, (top + bottom) // 2)
        # Highlighted, and its sub-menu beside it: no room at its right.
        highlighted(rows[2])
        sub = wait_for(lambda: changed_box(shot, s.screenshot(OUTPUT), mx, full[3]), message="the sub-menu")
        sx, sy, sw, sh = sub
        self.assertEqual(sx + sw, mx, "left of the menu: %r %r" % (sub, menu))
        self.assertLess(abs(sy - top), 12, "beside its item: %r %r" % (sub, rows[2]))
        # Its items: リソース (not on this system), メモリー, ...
        sub_rows = item_rows(s.screenshot(OUTPUT), sub)
        self.assertGreater(len(sub_rows), 3, sub_rows)
        top, bottom = sub_rows[1]
        s.move(sx + sw // 2, (top + bottom) // 2)
        kova.wait_ticking(2)
        s.input.click(wire.BTN_LEFT)
        s.wait_for_value(lambda: s.workspace_rect(OUTPUT), full, message="the bar gone for the dialog")
        wait_for(lambda: (kova.proc.pid, "KOVA - メモリーメーター設定") in s.views(),
                 message="the memory meter's dialog")
        self.assertEqual(kova.quit(), 0, kova.proc.stderr())

    def test_the_last_item_quits(self):
        s = self.sway
        kova, full = self.start()
        mx, my, mw, mh = self.open_menu(kova, full)
        s.move(mx + mw // 2, my + mh - 12)
        kova.wait_ticking(2)
        s.input.click(wire.BTN_LEFT)
        self.assertEqual(kova.proc.wait(), 0, kova.proc.stderr())
        s.wait_for_value(lambda: s.workspace_rect(OUTPUT), full, message="the strip given back")


if __name__ == "__main__":
    unittest.main()
