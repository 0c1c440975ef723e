"""An installed copy started as a new user would start it, on a private X
desktop: no KOVA_HOME, a fresh home. It keeps its settings in ~/.config/kova,
which every start fills with the shipped skins and documents from
prefix/share/kova, and it writes nothing into the prefix."""

import os
import signal
import unittest

from desktop import DesktopTestCase
from installed import InstalledCopy

SKINS = ["Default.kvs", "Ghost.kvs", "Graphite.kvs", "Phantom.kvs", "Sakura.kvs", "Small.kvs"]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def tree(folder):
    found = {}
    for top, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(top, name)
            found[os.path.relpath(path, folder)] = read(path)
    return found


class FreshHomeTest(DesktopTestCase):
    SCREEN = (1024, 768)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.copy = InstalledCopy()

    @classmethod
    def tearDownClass(cls):
        cls.copy.close()
        super().tearDownClass()

    def setUp(self):
        super().setUp()
        self.bus = self.desktop.start_session_bus()
        self.home = os.path.join(self.desktop.tmp, "user")
        os.makedirs(self.home)
        self.folder = os.path.join(self.home, ".config", "kova")
        self.prefix_before = tree(self.copy.prefix)

    def start(self, program):
        d = self.desktop
        proc = d.run([self.copy.path("bin/" + program)],
                     env={"KOVA_HOME": None, "XDG_CONFIG_HOME": None, "HOME": self.home,
                          "DBUS_SESSION_BUS_ADDRESS": self.bus})
        d.wait_for_client(pid=proc.pid)
        return proc

    def assertShippedFilesArrived(self):
        shipped = self.copy.path("share/kova")
        self.assertEqual(sorted(os.listdir(os.path.join(self.folder, "Skin"))), SKINS)
        for rel in ["ReadMe.txt", "update.txt"] + ["Skin/" + s for s in SKINS]:
            self.assertEqual(read(os.path.join(self.folder, rel)), read(os.path.join(shipped, rel)), rel)

    def test_kova_fills_a_fresh_config_folder_and_leaves_the_prefix_alone(self):
        kova = self.start("kova")
        self.assertShippedFilesArrived()
        kova.signal(signal.SIGTERM)
        self.assertEqual(kova.wait(), 0)
        self.assertTrue(os.path.exists(os.path.join(self.folder, "KOVA.ini")))
        self.assertEqual(tree(self.copy.prefix), self.prefix_before)

    def test_a_folder_the_user_made_first_gets_the_skins_and_the_manual(self):
        os.makedirs(self.folder)
        program_ini = "[Main]\nCount=1\n[Program1]\nName=xterm\nFile=/usr/bin/xterm\n".encode()
        with open(os.path.join(self.folder, "Program.ini"), "wb") as f:
            f.write(program_ini)
        kova = self.start("kova")
        self.assertShippedFilesArrived()
        self.assertEqual(read(os.path.join(self.folder, "Program.ini")), program_ini)
        kova.signal(signal.SIGTERM)
        self.assertEqual(kova.wait(), 0)

    def test_vestamo_fills_it_too(self):
        vestamo = self.start("vestamo")
        self.assertShippedFilesArrived()
        vestamo.stop()
        self.assertEqual(tree(self.copy.prefix), self.prefix_before)


if __name__ == "__main__":
    unittest.main()
