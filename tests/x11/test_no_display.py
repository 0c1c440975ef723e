"""kova and vestamo started with no X display to run on: each ends with
status 1 after one line of its own on standard error, and touches no file.
No display at all, and a live X server that lacks the screen named
(DISPLAY=:N.3), where the toolkit would abort."""

import os
import shutil
import subprocess
import tempfile
import unittest

from desktop import TIMEOUT_SCALE, Desktop, program


class RefusedTestCase(unittest.TestCase):
    def run_refused(self, name, args=(), **variables):
        """Runs the program with a clean environment plus variables and checks
        that it refused to start: status 1, one line of its own naming the
        display, nothing on standard output, no file written. Returns the line."""
        root = tempfile.mkdtemp(prefix="kova-nodisplay-")
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        home = os.path.join(root, "home")
        os.makedirs(home)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY")}
        env.update({"KOVA_HOME": home, "XDG_CONFIG_HOME": os.path.join(root, "config"),
                    "XDG_CACHE_HOME": os.path.join(root, "cache"),
                    "XDG_RUNTIME_DIR": os.path.join(root, "runtime"), "HOME": root})
        env.update(variables)
        r = subprocess.run([program(name)] + list(args), env=env, cwd=root, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=60 * TIMEOUT_SCALE)
        err = r.stderr.decode("utf-8", "replace")
        lines = [line for line in err.splitlines() if line.strip()]
        self.assertEqual(r.returncode, 1, err[-2000:])
        self.assertEqual(len(lines), 1, err[-2000:])
        self.assertTrue(lines[0].startswith(name + ": "), lines[0])
        self.assertNotIn("qt.qpa", lines[0])
        self.assertTrue(any(word in lines[0].lower() for word in ("display", "ディスプレイ")), lines[0])
        self.assertEqual(r.stdout, b"")
        self.assertEqual(sorted(os.listdir(root)), ["home"])
        self.assertEqual(os.listdir(home), [])
        return lines[0]


class NoDisplayTest(RefusedTestCase):
    """Started with no X display: one line of the program's own, status 1, no file touched."""

    def test_each_program_says_so_and_ends(self):
        for name in ("kova", "vestamo"):
            with self.subTest(program=name):
                self.run_refused(name)


class MissingScreenTest(RefusedTestCase):
    """A live X server asked for a screen it does not have: refused like a
    display where no server answers, before the program folder is filled."""

    def test_each_program_refuses_a_screen_the_server_lacks(self):
        with Desktop(wm=None) as d:
            missing = d.display + ".3"
            for name in ("kova", "vestamo"):
                with self.subTest(program=name, by="DISPLAY"):
                    line = self.run_refused(name, DISPLAY=missing)
                    self.assertIn("DISPLAY=%s has no screen 3" % missing, line)
                with self.subTest(program=name, by="-display"):
                    line = self.run_refused(name, ["-display", missing], DISPLAY=d.display)
                    self.assertIn("-display %s has no screen 3" % missing, line)


if __name__ == "__main__":
    unittest.main()
