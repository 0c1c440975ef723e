"""A private KWin (kwin_wayland --virtual) with XWayland, for tests.

Debian's kwin_wayland carries a file capability (cap_sys_resource) that a
container may refuse to execute ("Operation not permitted"), so the harness
runs a plain copy of it. The copy must still be called kwin_wayland: KWin's
own Qt platform plugin, built into it, only loads in a program of that name.
KWin runs as the test's user (root included). It has no IPC of sway's kind
and no screencopy; what it reserves for layer surfaces shows in the
_NET_WORKAREA it publishes to X clients through its XWayland.
"""

import glob
import os
import shutil
import subprocess
import tempfile

from sway import HarnessError, Proc, TIMEOUT_SCALE, require, wait_for

PACKAGES = {"kwin_wayland": "kwin-wayland", "xprop": "x11-utils"}


class KWin:
    def __init__(self, size=(1280, 800)):
        self.size = size
        self.tmp = None
        self.procs = []
        self.socket = None
        self.display = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self):
        for tool in ("kwin_wayland", "xprop"):
            if not shutil.which(tool):
                raise HarnessError("%s is not installed (Debian package %s; scripts/install-deps.sh installs it)"
                                   % (tool, PACKAGES[tool]))
        require("Xwayland")
        self.tmp = tempfile.mkdtemp(prefix="kova-kwin-")
        runtime = os.path.join(self.tmp, "run")
        os.mkdir(runtime, 0o700)
        os.mkdir(os.path.join(self.tmp, "bin"))
        kwin = os.path.join(self.tmp, "bin", "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), kwin)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.tmp, "XDG_RUNTIME_DIR": runtime,
               "XDG_CONFIG_HOME": os.path.join(self.tmp, "config")}
        self.socket = os.path.join(runtime, "kwin-test")
        self.kwin = Proc([kwin, "--virtual", "--xwayland", "--socket", "kwin-test", "--width", str(self.size[0]),
                          "--height", str(self.size[1])], env, self.tmp, "kwin")
        self.procs.append(self.kwin)
        self.client_runtime = os.path.join(self.tmp, "client-run")
        os.mkdir(self.client_runtime, 0o700)

        def up():
            if not self.kwin.running():
                raise HarnessError("kwin_wayland ended with status %s:\n%s"
                                   % (self.kwin.returncode, self.kwin.stderr()[-3000:]))
            self.display = self._x_display()
            return os.path.exists(self.socket) and self.display and self._root_property("_NET_SUPPORTING_WM_CHECK")

        wait_for(up, message="KWin's sockets and its XWayland")
        return self

    def _x_display(self):
        # The display whose lock KWin holds.
        for lock in glob.glob("/tmp/.X*-lock"):
            try:
                with open(lock) as f:
                    if int(f.read().strip("\0 \n")) == self.kwin.pid:
                        return ":" + os.path.basename(lock)[2:-5]
            except (OSError, ValueError):
                continue
        return None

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
                     "QT_QPA_PLATFORM": "offscreen", "DISPLAY": self.display})
        full.update(env or {})
        proc = Proc(list(argv), full, self.tmp, name or "%s-%d" % (os.path.basename(argv[0]), len(self.procs)))
        self.procs.append(proc)
        return proc

    def _root_property(self, name):
        done = subprocess.run(["xprop", "-display", self.display, "-root", name], capture_output=True, text=True,
                              timeout=30 * TIMEOUT_SCALE)
        if done.returncode != 0 or "=" not in done.stdout and "#" not in done.stdout:
            return None
        return done.stdout.split("=", 1)[-1].split("#", 1)[-1].strip()

    def work_area(self):
        """The first desktop's _NET_WORKAREA (x, y, w, h). KWin publishes it
        only once something changes it: None until then."""
        value = self._root_property("_NET_WORKAREA")
        return tuple(int(v) for v in value.split(",")[:4]) if value else None
