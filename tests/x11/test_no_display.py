"""kova and vestamo started with no X display: each ends with status 1
after one line of its own on standard error, and touches no file."""

import os
import shutil
import subprocess
import tempfile
import unittest

from desktop import TIMEOUT_SCALE, program


class NoDisplayTest(unittest.TestCase):
    """Started with no X display: one line of the program's own, status 1, no file touched."""

    def test_each_program_says_so_and_ends(self):
        for name in ("kova", "vestamo"):
            with self.subTest(program=name):
                root = tempfile.mkdtemp(prefix="kova-nodisplay-")
                self.addCleanup(shutil.rmtree, root, ignore_errors=True)
                home = os.path.join(root, "home")
                os.makedirs(home)
                env = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY")}
                env.update({"KOVA_HOME": home, "XDG_CONFIG_HOME": os.path.join(root, "config"),
                            "XDG_CACHE_HOME": os.path.join(root, "cache"),
                            "XDG_RUNTIME_DIR": os.path.join(root, "runtime"), "HOME": root})
                r = subprocess.run([program(name)], env=env, cwd=root, stdin=subprocess.DEVNULL,
                                   capture_output=True, timeout=60 * TIMEOUT_SCALE)
                err = r.stderr.decode("utf-8", "replace")
                lines = [line for line in err.splitlines() if line.strip()]
                self.assertEqual(r.returncode, 1, err[-2000:])
                self.assertEqual(len(lines), 1, err[-2000:])
                self.assertNotIn("qt.qpa", lines[0])
                self.assertTrue(any(word in lines[0].lower() for word in ("display", "ディスプレイ")), lines[0])
                self.assertEqual(r.stdout, b"")
                self.assertEqual(sorted(os.listdir(root)), ["home"])
                self.assertEqual(os.listdir(home), [])


if __name__ == "__main__":
    unittest.main()
