"""The settings round trip of the real kova on a private desktop.

A right click on the bar, メーター設定 → メモリー: the bar goes (its strip of
the work area given back) and the memory dialog shows; an edited gauge text
and OK bring the bar back with its strip reserved, and Memory.ini holds the
edit.
"""

import os
import unittest

from desktop import DesktopTestCase

NO_SYSTEM_BUS = "unix:path=/nonexistent/kova-test-no-system-bus"
MWM_HINTS_FUNCTIONS = 1
MWM_FUNC_ALL = 1
MWM_FUNC_CLOSE = 0x20
MEMORY_DIALOG = "KOVA - メモリーメーター設定"


def ini_value(path, section, key):
    """A value of a profile file, read as the program reads it: names without
    regard to case, the first match wins."""
    current = None
    with open(path, encoding="utf-8-sig") as f:
        for raw in f.read().splitlines():
            line = raw.strip()
            if line.startswith("[") and "]" in line:
                current = line[1:line.rindex("]")].strip().lower()
            elif current == section.lower() and "=" in line:
                name, value = line.split("=", 1)
                if name.strip().lower() == key.lower():
                    return value.strip()
    return None


class MemoryDialogRoundTrip(DesktopTestCase):
    SCREEN = (1024, 768)

    def kova_windows(self, pid):
        d = self.desktop
        return [w for w in d.find_clients(pid=pid) if d.is_viewable(w)]

    def menus(self):
        """kova's visible pop-up menus (override-redirect windows of its own)."""
        d = self.desktop
        found = []
        for w in d.top_level_windows():
            info = d.window_info(w)
            if info and info["map_state"] == "IsViewable" and info["override_redirect"] and info["width"] >= 8 \
                    and d.wm_class(w) == ("kova", "kova"):
                found.append(w)
        return found

    def inside(self, window):
        """A point on the window's own surface, clear of its controls."""
        x, y, w, h = self.desktop.geometry(window)
        return x + w - 10, y + h - 5

    def open_memory_dialog(self, kova, bar, nudge=0):
        """The menu, then メーター設定 (no access key: the third item) and its item メモリー(&M)."""
        d = self.desktop
        x, y, w, h = d.geometry(bar)
        d.click(x + w // 2, y + h - 40 - nudge, button=3)
        d.wait_for(lambda: len(self.menus()) == 1, message="the context menu")
        d.key("Down", "Down", "Down", "Right")
        d.wait_for(lambda: len(self.menus()) == 2, message="the meter sub-menu")
        d.key("m")
        return d.wait_for_client(title=MEMORY_DIALOG, pid=kova.pid)

    def test_memory_dialog_from_the_menu_and_back_to_the_bar(self):
        d = self.desktop
        full = (0, 0, 1024, 768)
        docked = (0, 0, 1024 - 56, 768)
        kova = d.run([d.program("kova")], env={"DBUS_SYSTEM_BUS_ADDRESS": NO_SYSTEM_BUS})
        bar = d.wait_for_client(cls="kova")
        d.wait_for(lambda: d.work_area() == docked, message="the bar's strip")

        dialog = self.open_memory_dialog(kova, bar)
        d.wait_for(lambda: d.work_area() == full, message="the whole work area while the dialog is open")
        self.assertEqual(self.kova_windows(kova.pid), [dialog], "the bar is gone while the dialog is open")
        # No close box asked for: the Motif hints name the window's functions,
        # and closing is not among them. (openbox draws its buttons anyway.)
        motif = d.window_property(dialog, "_MOTIF_WM_HINTS", "32c")
        self.assertTrue(motif and motif[0] & MWM_HINTS_FUNCTIONS, motif)
        self.assertFalse(motif[1] & (MWM_FUNC_ALL | MWM_FUNC_CLOSE), motif)
        # Centred at its design width (4410 twips), then narrowed to 4290: 286 x 257 pixels at (365, 255).
        gx, gy, gw, gh = d.geometry(dialog)
        self.assertEqual((gw, gh), (286, 257))

        # The gauge text of physical memory (its box at 76, 116 pixels in the form): a click
        # into it, new text, Enter (OK is the default button).
        d.wait_for_focus(dialog)
        d.click(gx + 76 + 60, gy + 116 + 10)
        d.key("ctrl+a")
        d.type_text("RAM")
        d.key("Return")

        d.wait_for(lambda: not d.find_clients(title=MEMORY_DIALOG), message="the dialog to close")
        new_bar = d.wait_for_client(cls="kova")
        d.wait_for(lambda: d.work_area() == docked, message="the bar's strip again")
        self.assertTrue(d.strut(new_bar))
        self.assertTrue(kova.running())
        memory_ini = os.path.join(d.kova_home, "Memory.ini")
        self.assertEqual(ini_value(memory_ini, "Physical", "Title"), "RAM")

        # Closed by the window manager (its close key): a Cancel, the bar comes back.
        dialog = self.open_memory_dialog(kova, new_bar, nudge=7)
        d.wait_for(lambda: d.work_area() == full, message="the whole work area again")
        d.click(*self.inside(dialog))
        # alt+F4 is the window manager's key: it closes the window the manager holds active.
        d.wait_for(lambda: d.active_window() == dialog, message="the dialog active")
        d.key("alt+F4")
        d.wait_for(lambda: not d.find_clients(title=MEMORY_DIALOG), message="the dialog to close")
        d.wait_for_client(cls="kova")
        d.wait_for(lambda: d.work_area() == docked, message="the bar's strip after a close")
        self.assertTrue(kova.running())

        kova.signal(15)
        self.assertEqual(kova.wait(), 0)
        self.assertEqual(d.work_area(), full)
        self.assertEqual(ini_value(memory_ini, "Physical", "Title"), "RAM")


if __name__ == "__main__":
    unittest.main()
