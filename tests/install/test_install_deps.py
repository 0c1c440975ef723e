"""scripts/install-deps.sh with a package manager of the test's own on PATH:
each purpose asks for what it needs and no more, and every apt-get waits for
the package manager's lock instead of failing at once."""

import os
import stat
import subprocess
import tempfile
import textwrap
import unittest

from installed import env

SCRIPT = os.path.join(env("KOVA_SOURCE_DIR"), "scripts", "install-deps.sh")
# Only the tests need these; building or packaging never does.
TEST_ONLY = {"clang", "libclang-rt-14-dev", "clang-format", "libgtest-dev", "libgmock-dev", "googletest",
             "libbenchmark-dev", "python3-xlib", "icewm", "python3-dbusmock", "xvfb", "openbox", "xdotool"}


def listed(*purposes):
    result = subprocess.run(["bash", SCRIPT, "--list", *purposes], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)
    return result.stdout.decode().split()


class FakePackageManager:
    """dpkg-query that finds nothing installed, apt-get that logs each call and
    answers "Could not get lock" to the first `locked` calls, sudo that runs
    its command."""

    def __init__(self, locked=0):
        self.dir = tempfile.TemporaryDirectory()
        self.log = os.path.join(self.dir.name, "apt-get.log")
        self.count = os.path.join(self.dir.name, "count")
        self.write("dpkg-query", "exit 1\n")
        self.write("sudo", 'exec "$@"\n')
        self.write("apt-get", textwrap.dedent("""\
            n=$(cat {count} 2>/dev/null || echo 0); echo $((n + 1)) > {count}
            echo "$*" >> {log}
            if [ "$n" -lt {locked} ]; then
              echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1 (apt-get)" >&2
              exit 100
            fi
            """).format(count=self.count, log=self.log, locked=locked))

    def write(self, name, body):
        path = os.path.join(self.dir.name, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(path, stat.S_IRWXU)

    def run(self, *purposes, wait=60):
        e = dict(os.environ, PATH=self.dir.name + os.pathsep + os.environ["PATH"], KOVA_APT_LOCK_WAIT=str(wait))
        return subprocess.run(["bash", SCRIPT, *purposes], env=e, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)

    def calls(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return f.read().splitlines()

    def close(self):
        self.dir.cleanup()


class InstallDepsTest(unittest.TestCase):
    def test_each_purpose_asks_for_what_it_needs(self):
        build, run, package, everything = listed("build"), listed("run"), listed("package"), listed()
        self.assertEqual(everything, listed("test"))
        for name, packages in (("build", build), ("package", package)):
            self.assertFalse(TEST_ONLY & set(packages), name)
        for name, packages in (("build", build), ("run", run), ("package", package), ("test", everything)):
            self.assertTrue(set(build) <= set(packages), name)
            self.assertIn("qt6-l10n-tools", packages, name)
        self.assertTrue({"dpkg-dev", "lintian"} <= set(package))
        self.assertTrue({"xvfb", "openbox", "fonts-ipafont-gothic"} <= set(run))
        self.assertTrue(set(run) | set(package) | TEST_ONLY <= set(everything))
        self.assertEqual(len(everything), len(set(everything)))

    def test_every_apt_get_waits_for_the_lock(self):
        fake = FakePackageManager()
        try:
            result = fake.run("package")
            self.assertEqual(result.returncode, 0, result.stderr.decode())
            calls = fake.calls()
            self.assertEqual([c.split()[2] for c in calls], ["update", "install"])
            for call in calls:
                self.assertIn("-o DPkg::Lock::Timeout=60", call)
            installed = calls[1].split()
            self.assertFalse(TEST_ONLY & set(installed))
            self.assertIn("lintian", installed)
        finally:
            fake.close()

    def test_lists_lock_held_by_another_run_is_waited_for(self):
        fake = FakePackageManager(locked=2)
        try:
            result = fake.run("build")
            self.assertEqual(result.returncode, 0, result.stderr.decode())
            self.assertEqual([c.split()[2] for c in fake.calls()], ["update", "update", "update", "install"])
        finally:
            fake.close()

    def test_a_lock_that_stays_ends_the_wait_with_the_error(self):
        fake = FakePackageManager(locked=1000)
        try:
            result = fake.run("build", wait=4)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn(b"Could not get lock", result.stderr)
            self.assertNotIn("install", [c.split()[2] for c in fake.calls()])
        finally:
            fake.close()

    def test_an_unknown_purpose_is_refused(self):
        result = subprocess.run(["bash", SCRIPT, "--list", "everything"], stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"unknown argument", result.stderr)


if __name__ == "__main__":
    unittest.main()
