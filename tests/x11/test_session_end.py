"""The real kova when the session ends under it.

A logout may kill the X server before any signal reaches kova, and Qt then
ends the program on the spot. Nothing the user changed may be lost that way:

- a change made in the options dialog is in KOVA.ini as soon as OK is pressed,
  so an X server that dies right after it takes nothing away;
- whichever way the session takes kova down (SIGTERM, SIGHUP, its X connection
  cut, the X server killed) kova writes what its own Quit writes;
- a file that cannot be written holds up nothing when the session ends: the
  failure goes to standard error, not into a box no one may answer;
- files that a start and quit leave unchanged keep every byte, even bytes of
  an old CP932 file that reading could not give back;
- a folder the user may not write does not stop the saves into the files in
  it that they may;
- a SIGTERM while kova is still starting ends it cleanly, with status 0, at
  every step of the start (the test build holds each step on request), and at
  every early moment, from the first millisecond on.
"""

import collections
import os
import signal
import socket
import struct
import sys
import time
import unittest

from desktop import DesktopTestCase

W, H = 1024, 768
THICK = 56  # 850 twips at 15 twips per pixel
FULL = (0, 0, W, H)
DOCKED_RIGHT = (0, 0, W - THICK, H)
DOCKED_LEFT = (THICK, 0, W - THICK, H)
OPTIONS_DIALOG = "KOVA\u3000設定"
MAIN_KEYS = {
    "Main": ["Position", "TopMost"],
    "Skin": ["Folder", "FileName"],
    "Meter": ["Order"],
    "Menu": ["Desktop", "Cascade", "Horizon", "Vertical", "Minimized", "Undo", "Close", "LogOff", "Reboot",
             "PowerOff"],
}
METER_FILES = ["Memory.ini", "CPU.ini", "Drive.ini"]
# The files of the later kinds, which a new folder takes where the machine has
# their devices: written by some machines, not by others.
LATER_METER_FILES = ["Network.ini", "Sensor.ini", "Battery.ini", "Disk.ini"]
# Written on Windows: no Linux machine has this folder.
WINDOWS_SKIN_FOLDER = "C:\\Program Files\\KOVA\\Skin"


def read_profile(path):
    """{section: {key: value}} in file order, names as written; the first of
    duplicates wins, as the program reads them."""
    sections = {}
    current = None
    with open(path, encoding="utf-8-sig") as f:
        for raw in f.read().splitlines():
            line = raw.strip()
            if line.startswith("[") and "]" in line:
                current = sections.setdefault(line[1:line.rindex("]")].strip(), {})
            elif current is not None and "=" in line:
                key, value = line.split("=", 1)
                current.setdefault(key.strip(), value.strip())
    return sections


def sigterm_caught(pid):
    """Whether the process has a handler of its own for SIGTERM now."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return bool(int(line.split()[1], 16) & (1 << (signal.SIGTERM - 1)))
    except OSError:
        pass
    return False


def x_server_pid(display):
    """The process that serves display: whoever listens on its socket."""
    number = display.lstrip(":").split(".")[0]
    for address in ("\0/tmp/.X11-unix/X" + number, "/tmp/.X11-unix/X" + number):
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            sock.connect(address)
            creds = sock.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
            return struct.unpack("3i", creds)[0]
        except OSError:
            continue
        finally:
            sock.close()
    raise AssertionError("no X server listens for display %s" % display)


class SessionEndTestCase(DesktopTestCase):
    SCREEN = (W, H)

    def setUp(self):
        super().setUp()
        self.bus = self.desktop.start_session_bus()

    def home(self, name, windows_ini=False):
        """A fresh program folder; with windows_ini its KOVA.ini names the skin
        folder as Windows wrote it, which kova corrects in memory."""
        path = os.path.join(self.desktop.tmp, name)
        os.makedirs(os.path.join(path, "Skin"))
        with open(os.path.join(path, "Skin", "Default.kvs"), "w", encoding="utf-8") as f:
            f.write("[Main]\nSize=0\nMode=0\n")
        if windows_ini:
            with open(os.path.join(path, "KOVA.ini"), "w", encoding="utf-8", newline="") as f:
                f.write("[Skin]\r\nFolder=%s\r\nFileName=Default\r\n" % WINDOWS_SKIN_FOLDER)
        return path

    def run_kova(self, home, **env):
        env.update({"KOVA_HOME": home, "DBUS_SESSION_BUS_ADDRESS": self.bus})
        return self.desktop.run([self.desktop.program("kova")], env=env)

    def start(self, home):
        d = self.desktop
        kova = self.run_kova(home)
        bar = d.wait_for_client(pid=kova.pid)
        d.wait_for(lambda: d.work_area() == DOCKED_RIGHT, message="the bar docked on the right")
        return kova, bar

    def kill_x_server(self):
        os.kill(x_server_pid(self.desktop.display), signal.SIGKILL)

    def assert_written_as_quit_writes(self, home, position="3"):
        ini = read_profile(os.path.join(home, "KOVA.ini"))
        for section, keys in MAIN_KEYS.items():
            self.assertEqual(list(ini.get(section, {})), keys, section)
        self.assertEqual(ini["Main"]["Position"], position)
        # The skin folder as kova uses it, not as the file had it.
        self.assertEqual(ini["Skin"]["Folder"], os.path.join(home, "Skin"))
        for name in METER_FILES:
            self.assertTrue(os.path.exists(os.path.join(home, name)), name)


class OptionsChangeTest(SessionEndTestCase):
    def open_options(self, bar):
        """The context menu, then 設定(&O)."""
        d = self.desktop
        x, y, w, h = d.geometry(bar)
        d.click(x + w // 2, y + h - 20, button=3)  # below the gauges, on the bar itself
        d.wait_for(lambda: d.popup_menus(), message="the context menu")
        d.key("o")
        return d.wait_for_client(title=OPTIONS_DIALOG)

    def test_a_change_made_in_the_options_dialog_survives_the_x_server_dying(self):
        d = self.desktop
        home = self.home("options")
        kova, bar = self.start(home)
        dialog = self.open_options(bar)
        d.wait_for(lambda: d.work_area() == FULL, message="the whole work area while the dialog is open")
        self.assertEqual(read_profile(os.path.join(home, "KOVA.ini"))["Main"]["Position"], "3")

        # 左 (optPos(2): 3098, 705 twips in the form, 780 x 300), then Enter for OK.
        gx, gy, _, _ = d.geometry(dialog)
        d.click(gx + (3098 + 390) // 15, gy + (705 + 150) // 15)
        d.key("Return")
        d.wait_for(lambda: not d.find_clients(title=OPTIONS_DIALOG), message="the dialog to close")
        d.wait_for(lambda: d.work_area() == DOCKED_LEFT, message="the bar back on the left")
        # Written with OK, not at the bar's next unload.
        self.assertEqual(read_profile(os.path.join(home, "KOVA.ini"))["Main"]["Position"], "2")

        self.kill_x_server()
        # Qt ends the program at once on a broken connection, with status 1.
        self.assertEqual(kova.wait(), 1, kova.stderr()[-2000:])
        self.assert_written_as_quit_writes(home, position="2")


class WaysOutTest(SessionEndTestCase):
    def test_signals_and_a_cut_connection_write_what_a_quit_writes(self):
        d = self.desktop
        ways = [
            ("SIGTERM", lambda kova, bar: kova.signal(signal.SIGTERM), 0),
            ("SIGHUP", lambda kova, bar: kova.signal(signal.SIGHUP), 0),
            # The X server closes kova's connection (XKillClient), as it does
            # for every client when the session goes.
            ("X connection cut", lambda kova, bar: d.tool("xdotool", "windowkill", str(bar)), 1),
        ]
        for name, end, status in ways:
            with self.subTest(way=name):
                home = self.home(name.replace(" ", "-"), windows_ini=True)
                kova, bar = self.start(home)
                # Nothing but the captured work area is written while the bar runs.
                self.assertEqual(sorted(os.listdir(home)), ["KOVA.ini", "ReadMe.txt", "Skin", "update.txt"])
                self.assertEqual(read_profile(os.path.join(home, "KOVA.ini"))["Skin"]["Folder"],
                                 WINDOWS_SKIN_FOLDER)
                end(kova, bar)
                self.assertEqual(kova.wait(), status, kova.stderr()[-2000:])
                self.assert_written_as_quit_writes(home)
                # Given back by kova, or by the server with kova's windows.
                d.wait_for(lambda: d.work_area() == FULL, message="the whole screen as work area again")

    def test_the_x_server_killed_under_kova(self):
        home = self.home("killed", windows_ini=True)
        kova, _ = self.start(home)
        self.kill_x_server()
        self.assertEqual(kova.wait(), 1, kova.stderr()[-2000:])
        self.assert_written_as_quit_writes(home)


class UnwritableFileTest(SessionEndTestCase):
    """Memory.ini is a folder: kova reads it as missing and cannot write it.
    The files saved after it (CPU.ini, Drive.ini) must not depend on it."""

    def start_unwritable(self, name):
        home = self.home(name)
        os.mkdir(os.path.join(home, "Memory.ini"))
        kova, bar = self.start(home)
        return home, kova, bar

    def boxes(self, kova, bar):
        d = self.desktop
        return [w for w in d.find_clients(pid=kova.pid) if w != bar and d.is_viewable(w)]

    def assert_the_rest_written(self, home, kova):
        self.assertIn(os.path.join(home, "Memory.ini") + ": [Physical] Enabled: not written: open: it is a folder",
                      kova.stderr())
        self.assertEqual(read_profile(os.path.join(home, "KOVA.ini"))["Main"]["Position"], "3")
        for name in ("CPU.ini", "Drive.ini"):
            path = os.path.join(home, name)
            self.assertTrue(os.path.isfile(path) and read_profile(path), name)

    def test_a_logout_waits_at_no_message_box(self):
        d = self.desktop
        home, kova, bar = self.start_unwritable("logout")
        kova.signal(signal.SIGTERM)
        state = d.wait_for(lambda: "ended" if not kova.running() else "box" if self.boxes(kova, bar) else None,
                           message="kova to end or to show a message box")
        if state == "box":
            # Nobody answers it: the session's X server goes, and kova with it.
            self.kill_x_server()
        self.assertEqual(kova.wait(), 0, kova.stderr()[-2000:])
        self.assert_the_rest_written(home, kova)

    def test_a_quit_from_the_menu_shows_the_failure_in_a_box(self):
        d = self.desktop
        home, kova, bar = self.start_unwritable("menu")
        x, y, w, h = d.geometry(bar)
        d.click(x + w // 2, y + h - 20, button=3)
        d.wait_for(lambda: d.popup_menus(), message="the context menu")
        d.key("x")  # 終了(&X)
        box = d.wait_for(lambda: self.boxes(kova, bar), message="the message box")[0]
        self.assertEqual(d.title(box), "KOVA")
        self.assertTrue(kova.running(), "the quit waits for the box")
        d.key("Return")
        self.assertEqual(kova.wait(), 0, kova.stderr()[-2000:])
        self.assert_the_rest_written(home, kova)


def as_damaged_cp932(path, key):
    """The file as the Windows program left it: CP932 and CRLF, each value of
    key ending in bytes the code page has no character for and a lead byte
    whose trail byte is gone."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    out = b""
    for line in lines:
        data = line.encode("cp932")
        if data.startswith(key + b"="):
            data += b"\x80\xa0\xfd\x83"
        out += data + b"\r\n"
    return out


class UnchangedFilesTest(SessionEndTestCase):
    def test_a_start_and_quit_that_change_nothing_leave_the_files_byte_for_byte(self):
        d = self.desktop
        home = self.home("unchanged")
        kova, _ = self.start(home)
        kova.signal(signal.SIGTERM)
        self.assertEqual(kova.wait(), 0, kova.stderr()[-2000:])
        d.wait_for(lambda: d.work_area() == FULL, message="the strip given back")

        before = {}
        for name, key in [("KOVA.ini", b"FileName")] + [(name, b"Title") for name in METER_FILES]:
            path = os.path.join(home, name)
            before[name] = as_damaged_cp932(path, key)
            with open(path, "wb") as f:
                f.write(before[name])
        # The skin's name now names no file: the bar takes the default skin.
        kova = self.run_kova(home)
        d.wait_for_client(pid=kova.pid)
        d.wait_for(lambda: d.work_area() != FULL, message="the bar docked")
        kova.signal(signal.SIGTERM)
        self.assertEqual(kova.wait(), 0, kova.stderr()[-2000:])
        for name, data in before.items():
            with open(os.path.join(home, name), "rb") as f:
                self.assertEqual(f.read(), data, name)


class ReadOnlyFolderTest(SessionEndTestCase):
    """A program folder its user may not write, with the settings files in it
    given to them (a copy that root installed). Root may write anywhere, so
    when the tests run as root kova runs as nobody (setpriv, util-linux) in a
    folder that root owns; anyone else runs it as themselves in a folder made
    read-only."""

    NOBODY = 65534

    def test_kova_saves_into_the_files_of_a_folder_it_may_not_write(self):
        d = self.desktop
        root = os.geteuid() == 0
        home = self.home("read-only")
        private = os.path.join(d.tmp, "user")
        os.makedirs(private)
        files = ["KOVA.ini"] + METER_FILES + LATER_METER_FILES
        for name in files:
            open(os.path.join(home, name), "w").close()
        argv = [d.program("kova")]
        if root:
            os.chmod(d.tmp, 0o755)  # the way in for nobody
            for path in [private] + [os.path.join(home, name) for name in files]:
                os.chown(path, self.NOBODY, self.NOBODY)
            argv = ["setpriv", "--reuid=%d" % self.NOBODY, "--regid=%d" % self.NOBODY, "--clear-groups", "--"] + argv
        for folder in (home, os.path.join(home, "Skin")):
            os.chmod(folder, 0o755 if root else 0o555)
        try:
            kova = d.run(argv, env={"KOVA_HOME": home, "HOME": private, "XDG_RUNTIME_DIR": private,
                                    "XDG_CACHE_HOME": private, "XDG_CONFIG_HOME": private,
                                    # Without an address Qt would start a bus of its own.
                                    "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(private, "no-bus")})
            d.wait_for_client(pid=kova.pid)
            d.wait_for(lambda: d.work_area() == DOCKED_RIGHT, message="the bar docked on the right")
            kova.signal(signal.SIGTERM)
            self.assertEqual(kova.wait(), 0, kova.stderr()[-2000:])
            self.assertNotIn("not written", kova.stderr())
            self.assert_written_as_quit_writes(home)
            self.assertTrue(read_profile(os.path.join(home, "KOVA.ini"))["WorkArea"])
            for name in METER_FILES:
                self.assertTrue(read_profile(os.path.join(home, name)), name)
            self.assertEqual(sorted(os.listdir(home)), sorted(files + ["Skin"]))
        finally:
            os.chmod(home, 0o755)
            os.chmod(os.path.join(home, "Skin"), 0o755)


class SlowStartTest(SessionEndTestCase):
    """KOVA_TEST_STEP_FILE makes the test build hold at every step boundary of
    the start: it writes the step's number into the file and waits until the
    file is removed or a termination signal arrives."""

    def start_held(self, home, step_file):
        return self.run_kova(home, KOVA_TEST_STEP_FILE=step_file)

    def wait_for_step(self, kova, step_file):
        """The number of the step kova holds at; None once it no longer holds
        (its bar shows: the start is complete)."""
        d = self.desktop

        def held():
            if not kova.running():
                return "ended"
            try:
                with open(step_file) as f:
                    text = f.read()
            except FileNotFoundError:
                return "shown" if d.find_clients(pid=kova.pid) else None
            # The number ends with a line end; without it the file was just created.
            return int(text) if text.endswith("\n") else None

        state = d.wait_for(held, message="kova to hold at a step or to show its bar")
        self.assertNotEqual(state, "ended", kova.stderr()[-2000:])
        return None if state == "shown" else state

    def run_to_step(self, kova, step_file, target):
        """Releases the steps before target; returns the step kova holds at
        (None when the start completed first)."""
        while True:
            step = self.wait_for_step(kova, step_file)
            if step is None or step >= target:
                return step
            os.remove(step_file)

    def test_a_sigterm_at_any_step_of_the_start_ends_kova_cleanly(self):
        d = self.desktop
        step_file = os.path.join(d.tmp, "step")
        # A start let through step by step: how many steps there are.
        home = self.home("complete")
        kova = self.start_held(home, step_file)
        steps = 0
        while self.run_to_step(kova, step_file, steps + 1) is not None:
            steps += 1
            os.remove(step_file)
        d.wait_for_client(pid=kova.pid)
        d.wait_for(lambda: d.work_area() == DOCKED_RIGHT, message="the bar docked on the right")
        kova.signal(signal.SIGTERM)
        self.assertEqual(kova.wait(), 0)
        self.assertGreaterEqual(steps, 5, "the start-up and the bar's load stop between steps")

        for step in range(1, steps + 1):
            with self.subTest(step=step):
                if os.path.exists(step_file):
                    os.remove(step_file)
                home = self.home("step%d" % step, windows_ini=True)
                kova = self.start_held(home, step_file)
                self.assertEqual(self.run_to_step(kova, step_file, step), step)
                kova.signal(signal.SIGTERM)
                self.assertEqual(kova.wait(), 0, kova.stderr()[-2000:])
                self.assertEqual(d.find_clients(pid=kova.pid), [], "the bar never showed")
                self.assertEqual(d.work_area(), FULL)
                ini = read_profile(os.path.join(home, "KOVA.ini"))
                if step == 1:
                    # Before anything was read: nothing written.
                    self.assertEqual(list(ini), ["Skin"])
                    self.assertEqual(sorted(os.listdir(home)), ["KOVA.ini", "ReadMe.txt", "Skin", "update.txt"])
                elif "Main" in ini:
                    # Once read, the main settings are written back whole, the
                    # skin folder as kova uses it.
                    for section, keys in MAIN_KEYS.items():
                        self.assertEqual(list(ini[section]), keys, section)
                    self.assertEqual(ini["Skin"]["Folder"], os.path.join(home, "Skin"))
                if step == steps:
                    # The last step follows the last meter: every meter wrote its file.
                    self.assert_written_as_quit_writes(home)
                # A meter file is there whole or not at all.
                for name in METER_FILES + LATER_METER_FILES:
                    path = os.path.join(home, name)
                    if os.path.exists(path):
                        self.assertTrue(read_profile(path), name)


class EarlySignalTest(SessionEndTestCase):
    """Many starts of kova into an empty program folder, each sent SIGTERM a
    little later than the one before, from the moment it was started on.

    Before kova runs any code of its own the loader is at work (for half a
    second and more in a sanitized build on a busy machine), and there the
    signal's default action ends it, having done nothing. The first thing kova
    does is to take the signal in hand; it soon fills the program folder,
    and a signal from then on must end it as quitting does. The starts come
    thickest around the moment the folder is filled, measured first."""

    def delays(self):
        """Milliseconds after the start: from 0 upwards, every 2 around the
        moment the folder is filled, coarser elsewhere."""
        d = self.desktop
        filled = []
        for attempt in range(2):
            home = os.path.join(d.tmp, "measure%d" % attempt)
            os.makedirs(home)
            started = time.monotonic()
            kova = self.run_kova(home)
            d.wait_for(lambda: os.listdir(home), interval=0.001, message="kova to fill its program folder")
            filled.append(int((time.monotonic() - started) * 1000))
            kova.stop()
        moment = min(filled)
        early, late = max(0, moment - 60), moment + 60
        return list(range(0, early, 25)) + list(range(early, late, 2)) + list(range(late, late + 1200, 60))
    def shipped(self):
        """What the start copies into an empty folder: the files beside the program, by path and content."""
        source = os.path.dirname(self.desktop.program("kova"))
        files = {name: os.path.join(source, name) for name in ("ReadMe.txt", "update.txt")}
        for name in os.listdir(os.path.join(source, "Skin")):
            files[os.path.join("Skin", name)] = os.path.join(source, "Skin", name)
        contents = {}
        for name, path in files.items():
            with open(path, "rb") as f:
                contents[name] = f.read()
        return contents

    def contents(self, home):
        """Every file under home, by path and content."""
        found = {}
        for folder, _, names in os.walk(home):
            for name in names:
                path = os.path.join(folder, name)
                with open(path, "rb") as f:
                    found[os.path.relpath(path, home)] = f.read()
        return found

    def test_a_sigterm_at_any_early_moment_ends_kova_cleanly(self):
        d = self.desktop
        shipped = self.shipped()
        seen = collections.Counter()
        for delay in self.delays():
            home = os.path.join(d.tmp, "early%d" % delay)
            os.makedirs(home)
            kova = self.run_kova(home)
            time.sleep(delay / 1000.0)
            # Only while the loader is still at work, before kova runs any
            # code of its own, can a signal end it by its default action.
            handled = sigterm_caught(kova.pid)
            kova.signal(signal.SIGTERM)
            status = kova.wait()
            with self.subTest(delay_ms=delay):
                written = self.contents(home)
                if status == -signal.SIGTERM:
                    self.assertFalse(handled, "ended by the signal although kova handles it")
                    self.assertEqual(sorted(written), [], "ended by the signal once it had written")
                    seen["ended before kova ran"] += 1
                else:
                    self.assertEqual(status, 0, kova.stderr()[-2000:])
                    if written:
                        # Every shipped file whole, the profile files whole, nothing else.
                        for name, content in shipped.items():
                            self.assertEqual(written.get(name), content, name)
                        own = sorted(set(written) - set(shipped))
                        self.assertLessEqual(set(own), {"KOVA.ini"} | set(METER_FILES + LATER_METER_FILES), own)
                        for name in own:
                            self.assertTrue(read_profile(os.path.join(home, name)), name)
                    seen["quit, %s" % ("files written" if written else "nothing written")] += 1
                self.assertEqual(d.find_clients(pid=kova.pid), [])
                d.wait_for_value(d.work_area, FULL, message="the whole work area after kova ended")
        sys.stderr.write("early SIGTERMs: %s\n" % dict(seen))


if __name__ == "__main__":
    unittest.main()
