"""The language and the icon of the real programs on a private desktop.

The locale decides the language, read from LANG as a desktop session sets it
(no generated glibc locale is needed): Japanese under ja_JP and C, English
under en_US. The window titles tell which, as a user or a pager reads them.
Every window a user can switch to (a settings dialog, a message box, Vestamo
and its message box) carries KOVA's icon (_NET_WM_ICON) in the sizes window
managers ask for.
"""

import unittest

from desktop import DesktopTestCase

NO_SYSTEM_BUS = "unix:path=/nonexistent/kova-test-no-system-bus"
SETTINGS = {"ja_JP.UTF-8": "KOVA\u3000設定", "C.UTF-8": "KOVA\u3000設定", "en_US.UTF-8": "KOVA Settings"}
VERSION = {"ja_JP.UTF-8": "バージョン情報", "en_US.UTF-8": "Version"}
VERSION_BUTTON = ((5970 + 150) // 15, (180 + 150) // 15)  # Vestamo's third icon button, client pixels


def icon_sizes(d, window):
    """The (width, height) of each picture in the window's _NET_WM_ICON."""
    data = d.window_property(window, "_NET_WM_ICON", "32c") or []
    sizes, i = [], 0
    while i + 2 <= len(data):
        w, h = data[i], data[i + 1]
        sizes.append((w, h))
        i += 2 + w * h
    return sizes


class LanguageAndIcon(DesktopTestCase):
    SCREEN = (1024, 768)

    def setUp(self):
        super().setUp()
        self.bus = self.desktop.start_session_bus()

    def env(self, locale):
        return {"LANG": locale, "DBUS_SESSION_BUS_ADDRESS": self.bus, "DBUS_SYSTEM_BUS_ADDRESS": NO_SYSTEM_BUS}

    def assert_kova_icon(self, window, what):
        sizes = icon_sizes(self.desktop, window)
        for size in ((16, 16), (32, 32), (48, 48)):
            self.assertIn(size, sizes, "%s: %s" % (what, sizes))

    def open_settings(self, kova, bar):
        d = self.desktop
        x, y, w, h = d.geometry(bar)
        d.click(x + w // 2, y + h - 40, button=3)
        d.wait_for(lambda: [m for m in d.popup_menus() if d.wm_class(m) == ("kova", "kova")], message="the menu")
        d.key("o")

    def test_the_locale_chooses_the_language_of_kova(self):
        d = self.desktop
        for locale in ("ja_JP.UTF-8", "C.UTF-8", "en_US.UTF-8"):
            with self.subTest(locale=locale):
                kova = d.run([d.program("kova")], env=self.env(locale))
                bar = d.wait_for_client(cls="kova", pid=kova.pid)
                self.open_settings(kova, bar)
                dialog = d.wait_for_client(title=SETTINGS[locale], pid=kova.pid)
                self.assert_kova_icon(dialog, "the settings dialog")
                d.wait_for_focus(dialog)
                d.key("Escape")
                d.wait_for(lambda: not d.find_clients(title=SETTINGS[locale], pid=kova.pid),
                           message="the dialog to close")
                d.wait_for_client(cls="kova", pid=kova.pid)
                kova.signal(15)
                self.assertEqual(kova.wait(), 0)

    def test_vestamo_speaks_the_locale_and_shows_kovas_icon(self):
        d = self.desktop
        for locale in ("ja_JP.UTF-8", "en_US.UTF-8"):
            with self.subTest(locale=locale):
                vestamo = d.run([d.program("vestamo")], env=self.env(locale))
                window = d.wait_for_client(title="Vestamo for KOVA", pid=vestamo.pid)
                self.assert_kova_icon(window, "Vestamo")
                x, y, _, _ = d.geometry(window)
                d.click(x + VERSION_BUTTON[0], y + VERSION_BUTTON[1])
                box = d.wait_for_client(title=VERSION[locale], pid=vestamo.pid)
                self.assert_kova_icon(box, "the version box")
                d.wait_for_focus(box)
                d.key("Return")
                d.wait_for(lambda: not d.find_clients(title=VERSION[locale], pid=vestamo.pid),
                           message="the version box to close")
                vestamo.signal(15)
                vestamo.wait()


if __name__ == "__main__":
    unittest.main()
