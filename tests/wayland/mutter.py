"""A private, headless mutter (GNOME's compositor) for tests. It offers no
layer shell, so a bar there docks through XWayland instead. mutter wants a
session bus: it runs under dbus-run-session, as the test's user."""

import os
import shutil
import tempfile

from sway import HarnessError, Proc, wait_for

PACKAGES = {"mutter": "mutter", "dbus-run-session": "dbus"}


class Mutter:
    def __init__(self, size=(1280, 800)):
        self.size = size
        self.tmp = None
        self.procs = []
        self.socket = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self):
        for tool, package in PACKAGES.items():
            if not shutil.which(tool):
                raise HarnessError("%s is not installed (Debian package %s; scripts/install-deps.sh installs it)"
                                   % (tool, package))
        self.tmp = tempfile.mkdtemp(prefix="kova-mutter-")
        runtime = os.path.join(self.tmp, "run")
        os.mkdir(runtime, 0o700)
        self.client_runtime = os.path.join(self.tmp, "client-run")
        os.mkdir(self.client_runtime, 0o700)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.tmp, "XDG_RUNTIME_DIR": runtime,
               "XDG_CONFIG_HOME": os.path.join(self.tmp, "config")}
        self.socket = os.path.join(runtime, "mutter-test")
        self.mutter = Proc(["dbus-run-session", "--", "mutter", "--wayland", "--headless", "--virtual-monitor",
                            "%dx%d" % self.size, "--wayland-display", "mutter-test"], env, self.tmp, "mutter")
        self.procs.append(self.mutter)

        def up():
            if not self.mutter.running():
                raise HarnessError("mutter ended with status %s:\n%s"
                                   % (self.mutter.returncode, self.mutter.stderr()[-3000:]))
            return os.path.exists(self.socket)

        wait_for(up, message="mutter's socket")
        return self

    def close(self):
        for proc in reversed(self.procs):
            proc.stop()
        self.procs = []
        if self.tmp and not os.environ.get("KOVA_WAYLAND_KEEP"):
            shutil.rmtree(self.tmp, ignore_errors=True)
        self.tmp = None

    def run(self, argv, env=None, name=None):
        full = dict(os.environ)
        full.update({"WAYLAND_DISPLAY": self.socket, "XDG_RUNTIME_DIR": self.client_runtime,
                     "QT_QPA_PLATFORM": "offscreen"})
        full.pop("DISPLAY", None)
        full.update(env or {})
        proc = Proc(list(argv), full, self.tmp, name or "%s-%d" % (os.path.basename(argv[0]), len(self.procs)))
        self.procs.append(proc)
        return proc
