"""What `cmake --install` lays out, and what it lays out is fit for a desktop:
the exact file list, entries that desktop-file-validate accepts, manual pages
that man renders without a warning, and programs that answer --help and
--version on a terminal with no display, touching no file."""

import os
import stat
import struct
import subprocess
import tempfile
import unittest

from installed import InstalledCopy, env, quiet_env

SKINS = ["Default", "Ghost", "Graphite", "Phantom", "Sakura", "Small"]
EXPECTED = sorted([
    "bin/kova",
    "bin/vestamo",
    "share/applications/kova.desktop",
    "share/applications/vestamo.desktop",
    "share/doc/kova/changelog.gz",
    "share/doc/kova/copyright",
    "share/icons/hicolor/48x48/apps/kova.png",
    "share/icons/hicolor/scalable/apps/kova.svg",
    "share/kova/ReadMe.txt",
    "share/kova/translations/kova_en.qm",
    "share/kova/update.txt",
    "share/man/man1/kova.1.gz",
    "share/man/man1/vestamo.1.gz",
] + ["share/kova/Skin/%s.kvs" % s for s in SKINS])


def run(argv, **kw):
    return subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def desktop_keys(path):
    keys = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                k, _, v = line.rstrip("\n").partition("=")
                keys[k] = v
    return keys


class InstallTreeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.copy = InstalledCopy()

    @classmethod
    def tearDownClass(cls):
        cls.copy.close()

    def test_exactly_the_expected_files_with_their_modes(self):
        self.assertEqual(self.copy.files(), EXPECTED)
        for rel in EXPECTED:
            mode = stat.S_IMODE(os.lstat(self.copy.path(rel)).st_mode)
            self.assertEqual(mode, 0o755 if rel.startswith("bin/") else 0o644, rel)
        for rel in ["share/kova/ReadMe.txt", "share/kova/update.txt"] + ["share/kova/Skin/%s.kvs" % s for s in SKINS]:
            source = os.path.join(env("KOVA_SOURCE_DIR"), "docs" if rel.endswith(".txt") else "skins",
                                  os.path.basename(rel))
            with open(source, "rb") as a, open(self.copy.path(rel), "rb") as b:
                self.assertEqual(a.read(), b.read(), rel)

    def test_the_bitmap_icon_is_48_pixels_square(self):
        with open(self.copy.path("share/icons/hicolor/48x48/apps/kova.png"), "rb") as f:
            head = f.read(24)
        self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", head[16:24]), (48, 48))

    def test_desktop_entries_validate_and_name_what_is_installed(self):
        for program in ("kova", "vestamo"):
            with self.subTest(program=program):
                entry = self.copy.path("share/applications/%s.desktop" % program)
                result = run(["desktop-file-validate", entry])
                self.assertEqual((result.returncode, result.stdout + result.stderr), (0, b""))
                keys = desktop_keys(entry)
                self.assertEqual(keys["Exec"], program)
                # A copy left in ~/.config/autostart does nothing once the program is gone.
                self.assertEqual(keys.get("TryExec"), program)
                self.assertTrue(os.access(self.copy.path("bin/" + keys["Exec"]), os.X_OK))
                self.assertEqual(keys["Icon"], "kova")
                for key in ("Name", "Name[ja]", "Comment", "Comment[ja]"):
                    self.assertTrue(keys.get(key), key)
        # Copied into ~/.config/autostart it starts the bar: nothing in it waits for a terminal or a file.
        kova = desktop_keys(self.copy.path("share/applications/kova.desktop"))
        self.assertEqual(kova["Terminal"], "false")
        self.assertNotIn("%", kova["Exec"])

    def test_manual_pages_render_without_warnings(self):
        sections = {"kova": ["OPTIONS", "THE MENU", "FILES", "ENVIRONMENT", "AUTOSTART"],
                    "vestamo": ["OPTIONS", "FILES", "ENVIRONMENT"]}
        for page, wanted in sections.items():
            with self.subTest(page=page):
                path = self.copy.path("share/man/man1/%s.1.gz" % page)
                utf8 = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
                checked = run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", path], env=utf8)
                self.assertEqual((checked.returncode, checked.stderr.decode()), (0, ""))
                text = run(["man", "-l", path], env=utf8).stdout.decode()
                for heading in wanted:
                    self.assertIn("\n" + heading + "\n", text)
                self.assertIn("KOVA_HOME", text)
                whatis = run(["lexgrog", path]).stdout.decode()
                self.assertIn('"%s - ' % page, whatis)

    def test_one_licence_worded_the_same_everywhere(self):
        line = "Copyright (c) 2026 The KOVA developers"
        with open(os.path.join(env("KOVA_SOURCE_DIR"), "LICENSE"), encoding="utf-8") as f:
            licence = f.read()
        self.assertTrue(licence.startswith("MIT License\n\n" + line + "\n"))
        with open(self.copy.path("share/doc/kova/copyright"), encoding="utf-8") as f:
            copyright = f.read()
        self.assertIn("Copyright: 2026 The KOVA developers\nLicense: Expat\n", copyright)
        # The licence's own words, as LICENSE has them, in the Debian copyright file.
        body = licence.split(line + "\n\n", 1)[1].split("\n\n")
        for paragraph in body:
            self.assertIn(" " + paragraph.strip().replace("\n", "\n "), copyright)
        for program in ("kova", "vestamo"):
            out = run([self.copy.path("bin/" + program), "--version"], env=quiet_env(), timeout=60).stdout.decode()
            self.assertEqual(out.splitlines()[1], line + ". MIT License.")

    def test_the_layer_shell_protocol_kova_links_keeps_its_own_licence(self):
        path = os.path.join(env("KOVA_SOURCE_DIR"), "platform/wayland/protocols/wlr-layer-shell-unstable-v1.xml")
        with open(path, encoding="utf-8") as f:
            notice = f.read().split("<copyright>", 1)[1].split("</copyright>", 1)[0]
        with open(self.copy.path("share/doc/kova/copyright"), encoding="utf-8") as f:
            copyright = f.read()
        self.assertIn("Files: platform/wayland/protocols/wlr-layer-shell-unstable-v1.xml\n"
                      "Copyright: 2017 Drew DeVault\n", copyright)
        # Every paragraph after the copyright line, word for word.
        for paragraph in notice.strip().split("\n\n")[1:]:
            lines = [line.strip() for line in paragraph.splitlines()]
            self.assertIn(" " + "\n ".join(lines) + "\n", copyright)

    def test_help_and_version_need_no_display_and_touch_no_file(self):
        versions = {"kova": "KOVA " + env("KOVA_VERSION"), "vestamo": "Vestamo " + env("KOVA_VESTAMO_VERSION")}
        folders = {"build": env("KOVA_BIN_DIR"), "installed": self.copy.path("bin")}
        for where, folder in folders.items():
            for program, version in versions.items():
                for args, first_line in ((["--version"], version), (["--help"], "Usage: %s [--help] [--version]" % program),
                                         (["-x", "--version", "--help"], version)):
                    with self.subTest(where=where, program=program, args=args), tempfile.TemporaryDirectory() as home:
                        result = run([os.path.join(folder, program)] + args, env=quiet_env(HOME=home), timeout=60)
                        self.assertEqual(result.returncode, 0, result.stderr.decode())
                        out = result.stdout.decode()
                        self.assertEqual(out.splitlines()[0], first_line)
                        self.assertTrue(out.endswith("\n"))
                        self.assertEqual(result.stderr, b"")
                        self.assertEqual(os.listdir(home), [])


if __name__ == "__main__":
    unittest.main()
