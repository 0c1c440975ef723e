#!/usr/bin/python3
"""Screenshots of the real programs on a virtual desktop (Xvfb and openbox), in
Japanese (LANG=ja_JP.UTF-8) and in English (LANG=en_US.UTF-8): the bar with its
menu, every dialog and page the menu reaches, the message boxes, and Vestamo.
It also makes the README's picture of each language (docs/screenshot-ja.png,
docs/screenshot-en.png): the bar with its open menu beside a settings dialog.

    scripts/screenshots.py [--bin build/release/bin] [--out docs/screenshots] [--readme docs]

The programs come from --bin (scripts/run-kova.sh builds build/release); the
tools from scripts/install-deps.sh run (Xvfb, openbox, xdotool, imagemagick).
"""

import argparse
import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "x11"))

from desktop import Desktop  # noqa: E402

SCREEN = (1024, 768)
NO_SYSTEM_BUS = "unix:path=/nonexistent/kova-no-system-bus"

TITLES = {
    "ja": {"option": "KOVA\u3000設定", "memory": "KOVA - メモリーメーター設定", "cpu": "KOVA - CPUメーター設定",
           "drive": "KOVA - ドライブメーター設定", "network": "KOVA - ネットワークメーター設定",
           "sensor": "KOVA - 温度メーター設定", "battery": "KOVA - バッテリーメーター設定",
           "disk": "KOVA - ディスクメーター設定", "hosts": "KOVA - ホストメーター設定", "version": "バージョン情報"},
    "en": {"option": "KOVA Settings", "memory": "KOVA - Memory settings", "cpu": "KOVA - CPU settings",
           "drive": "KOVA - Drive settings", "network": "KOVA - Network settings",
           "sensor": "KOVA - Temperature settings", "battery": "KOVA - Battery settings",
           "disk": "KOVA - Disk activity settings", "hosts": "KOVA - Host settings", "version": "Version"},
}
LOCALES = {"ja": "ja_JP.UTF-8", "en": "en_US.UTF-8"}


def twips(n):
    return n // 15


class Shooter:
    def __init__(self, d, language, out):
        self.d = d
        self.language = language
        self.titles = TITLES[language]
        self.out = out
        self.env = {"LANG": LOCALES[language], "DBUS_SYSTEM_BUS_ADDRESS": NO_SYSTEM_BUS,
                    "DBUS_SESSION_BUS_ADDRESS": d.start_session_bus(), "ASAN_OPTIONS": "detect_leaks=0"}
        self.kova = None
        self.bar = None
        self.shots = []

    # -- taking pictures -------------------------------------------------------------

    def crop(self, name, rect):
        """The part rect (x, y, w, h) of the screen as out/<language>-<name>.png."""
        x, y, w, h = rect
        path = os.path.join(self.out, "%s-%s.png" % (self.language, name))
        full = self.d.screenshot()
        subprocess.run(["convert", full, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", path], check=True)
        os.remove(full)
        self.shots.append(path)
        return path

    def window(self, name, win):
        # Settle: the window has painted once the pointer move it is sent is answered.
        self.d.move(*self.d.pointer())
        return self.crop(name, self.d.frame_geometry(win))

    # -- KOVA --------------------------------------------------------------------------

    def menus(self):
        return [w for w in self.d.popup_menus() if self.d.wm_class(w) == ("kova", "kova")]

    def start_kova(self):
        d = self.d
        # Every kind in the order, so that each kind's dialog can be reached
        # on a machine without some of their devices.
        with open(os.path.join(d.kova_home, "KOVA.ini"), "w", encoding="utf-8") as f:
            f.write("[Meter]\nOrder=メモリー CPU ドライブ ネットワーク 温度 バッテリー ディスク\n")
        self.kova = d.run([d.program("kova")], env=self.env)
        self.wait_for_bar()
        self.settle(3)

    @staticmethod
    def settle(seconds):
        """Lets the gauges and figures tick a few times before a picture."""
        time.sleep(seconds)

    def wait_for_bar(self):
        d = self.d
        self.bar = d.wait_for_client(cls="kova", pid=self.kova.pid)
        d.wait_for(lambda: d.work_area() == (0, 0, SCREEN[0] - 56, SCREEN[1]), message="the bar's strip")

    def open_menu(self):
        d = self.d
        x, y, w, h = d.geometry(self.bar)
        # On the bar itself, beside the gauges: the menu opens near the top, by the gauges.
        d.click(x + 1, y + 200, button=3)
        return d.wait_for(self.menus, message="the context menu")

    def bar_and_menus(self):
        """The screen's right part: the bar's top and the menus open beside it."""
        d = self.d
        menus = [d.geometry(m) for m in self.menus()]
        left = min(r[0] for r in menus) - 24
        top = min(r[1] for r in menus) - 24
        bottom = max(r[1] + r[3] for r in menus) + 24
        return (left, 0, SCREEN[0] - left, max(bottom, 300)) if top < 300 else (left, top, SCREEN[0] - left, bottom - top)

    def dialog(self, title):
        d = self.d
        return d.wait_for_client(title=title, pid=self.kova.pid)

    def choose(self, *keys):
        self.open_menu()
        self.d.key(*keys)
        self.d.wait_for(lambda: not self.menus(), message="the menu to close")

    def close_dialog(self, win):
        """Cancel: the dialog goes and the bar comes back."""
        d = self.d
        d.wait_for_focus(win)
        d.key("Escape")
        d.wait_for(lambda: not d.is_viewable(win), message="the dialog to close")
        self.wait_for_bar()

    def click_in(self, win, x_twips, y_twips):
        x, y, _, _ = self.d.geometry(win)
        self.d.click(x + twips(x_twips), y + twips(y_twips))

    def kova_shots(self):
        d = self.d
        self.start_kova()
        self.open_menu()
        self.crop("menu", self.bar_and_menus())
        d.key("Down", "Down", "Down", "Right")
        d.wait_for(lambda: len(self.menus()) == 2, message="the meter sub-menu")
        readme_menu = self.crop("menu-meters", self.bar_and_menus())
        d.key("Escape", "Escape")
        d.wait_for(lambda: not self.menus(), message="the menu to close")

        # Settings: its three pages, chosen with the buttons across its top.
        self.choose("o")
        win = self.dialog(self.titles["option"])
        for page in range(3):
            self.click_in(win, 98 + page * 1080 + 500, 90 + 170)
            self.window("settings-%d" % (page + 1), win)
        self.close_dialog(win)

        # Memory: three pages.
        self.choose("Down", "Down", "Down", "Right", "m")
        win = self.dialog(self.titles["memory"])
        self.settle(2)  # the figures show at the first tick
        readme_dialog = None
        for page in range(3):
            self.click_in(win, 60 + page * 1395 + 690, 60 + 180)
            shot = self.window("memory-%d" % (page + 1), win)
            readme_dialog = readme_dialog or shot
        self.close_dialog(win)

        self.choose("Down", "Down", "Down", "Right", "c")
        win = self.dialog(self.titles["cpu"])
        self.window("cpu", win)
        self.close_dialog(win)

        self.choose("Down", "Down", "Down", "Right", "d")
        win = self.dialog(self.titles["drive"])
        self.settle(2)
        self.window("drive", win)
        self.close_dialog(win)

        # The later kinds and the other hosts, by their letters in the same sub-menu.
        for name, key in (("network", "n"), ("sensor", "t"), ("battery", "b"), ("disk", "k"), ("hosts", "h")):
            self.choose("Down", "Down", "Down", "Right", key)
            win = self.dialog(self.titles[name])
            self.settle(2)
            self.window(name, win)
            self.close_dialog(win)

        self.choose("v")
        win = self.dialog(self.titles["version"])
        self.window("version", win)
        d.wait_for_focus(win)
        d.key("Return")
        d.wait_for(lambda: not d.is_viewable(win), message="the version box to close")

        # The question before the skin editor starts; cancelled.
        self.choose("s", "Return")  # two items answer to S: the first is the skin editor
        win = d.wait_for(lambda: next((w for w in d.find_clients(title="KOVA", pid=self.kova.pid)
                                       if w != self.bar and d.is_viewable(w)), None), message="the question")
        self.window("question-vestamo", win)
        d.wait_for_focus(win)
        d.key("Escape")
        d.wait_for(lambda: not d.is_viewable(win), message="the question to close")

        self.kova.signal(15)
        self.kova.wait()
        return readme_menu, readme_dialog

    # -- Vestamo ---------------------------------------------------------------------

    def vestamo_shots(self):
        d = self.d
        vestamo = d.run([d.program("vestamo")], env=self.env)
        win = d.wait_for_client(title="Vestamo for KOVA", pid=vestamo.pid)
        self.window("vestamo", win)
        # The version box: the third icon button.
        self.click_in(win, 5970 + 150, 180 + 150)
        box = d.wait_for_client(title=self.titles["version"], pid=vestamo.pid)
        self.window("vestamo-version", box)
        d.wait_for_focus(box)
        d.key("Return")
        d.wait_for(lambda: not d.is_viewable(box), message="the version box to close")
        # An edit (the outer frame switched off), then closing asks whether to save it.
        self.click_in(win, 3450 + 90 + 120, 1320 - 30 + 150)
        d.wait_for_focus(win)
        d.key("alt+F4")
        question = d.wait_for(lambda: next((w for w in d.find_clients(title="Vestamo", pid=vestamo.pid)
                                            if d.is_viewable(w)), None), message="the question")
        self.window("vestamo-save", question)
        d.wait_for_focus(question)
        d.key("n")
        vestamo.wait(timeout=30)


def readme_picture(menu, dialog, path):
    """The bar with its menu beside a settings dialog, on a grey ground."""
    ground = "#d8d8d8"
    subprocess.run(["convert", "-background", ground, dialog, "-size", "16x1", "xc:" + ground, menu,
                    "-gravity", "north", "+append", "-bordercolor", ground, "-border", "16", path], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "bin"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "screenshots"))
    parser.add_argument("--readme", default=os.path.join(ROOT, "docs"))
    args = parser.parse_args()
    os.environ["KOVA_BIN_DIR"] = os.path.abspath(args.bin)
    os.makedirs(args.out, exist_ok=True)
    for language in ("ja", "en"):
        with Desktop(size=SCREEN) as d:
            shooter = Shooter(d, language, args.out)
            try:
                menu, dialog = shooter.kova_shots()
                shooter.vestamo_shots()
            except Exception:
                print("the screen when it went wrong:", d.screenshot(os.path.join(args.out, "failed.png")),
                      file=sys.stderr)
                raise
            readme = os.path.join(args.readme, "screenshot-%s.png" % language)
            readme_picture(menu, dialog, readme)
            for path in shooter.shots + [readme]:
                print(os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
