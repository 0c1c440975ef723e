"""A private KWin (kwin_wayland --virtual) with XWayland, for tests.

Debian's kwin_wayland carries a file capability (cap_sys_resource) that a
container may refuse to execute ("Operation not permitted"), so the harness
runs a plain copy of it. The copy must still be called kwin_wayland: KWin's
own Qt platform plugin, built into it, only loads in a program of that name.
KWin runs as the test's user (root included). It has no IPC of sway's kind
and no screencopy; what it reserves for layer surfaces shows in the
_NET_WORKAREA it publishes to X clients through its XWayland.
"""

import os
import shutil
import subprocess

from compositor import TIMEOUT_SCALE, Compositor, require


class KWin(Compositor):
    PREFIX = "kova-kwin-"

    def __init__(self, size=(1280, 800)):
        super().__init__()
        self.size = size
        self.display = None

    def start(self):
        require("kwin_wayland", "Xwayland", "xprop")
        self.make_folder()
        runtime = os.path.join(self.tmp, "run")
        os.mkdir(runtime, 0o700)
        os.mkdir(os.path.join(self.tmp, "bin"))
        kwin = os.path.join(self.tmp, "bin", "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), kwin)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.tmp, "XDG_RUNTIME_DIR": runtime,
               "XDG_CONFIG_HOME": os.path.join(self.tmp, "config")}
        self.socket = os.path.join(runtime, "kwin-test")

        def ready(proc):
            self.display = self.x_display_of(proc.pid)
            return os.path.exists(self.socket) and self.display and self._root_property("_NET_SUPPORTING_WM_CHECK")

        self.start_server([kwin, "--virtual", "--xwayland", "--socket", "kwin-test", "--width", str(self.size[0]),
                           "--height", str(self.size[1])], env, "kwin", ready, "KWin's sockets and its XWayland")
        return self

    def client_env(self, extra=None):
        env = super().client_env(extra)
        if "DISPLAY" not in (extra or {}):
            env["DISPLAY"] = self.display
        return env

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
