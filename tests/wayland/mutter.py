"""A private, headless mutter (GNOME's compositor) for tests. It offers no
layer shell, so a bar there docks through XWayland instead. mutter wants a
session bus: it runs under dbus-run-session, as the test's user. Its XWayland
takes X clients with the cookie of a file of mutter's in its runtime folder."""

import glob
import os
import subprocess

from compositor import TIMEOUT_SCALE, Compositor, require


class Mutter(Compositor):
    PREFIX = "kova-mutter-"

    def __init__(self, size=(1280, 800)):
        super().__init__()
        self.size = size

    def start(self):
        require("mutter", "dbus-run-session")
        self.make_folder()
        runtime = os.path.join(self.tmp, "run")
        os.mkdir(runtime, 0o700)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.tmp, "XDG_RUNTIME_DIR": runtime,
               "XDG_CONFIG_HOME": os.path.join(self.tmp, "config")}
        self.socket = os.path.join(runtime, "mutter-test")
        self.runtime = runtime
        self.start_server(["dbus-run-session", "--", "mutter", "--wayland", "--headless", "--virtual-monitor",
                           "%dx%d" % self.size, "--wayland-display", "mutter-test"], env, "mutter",
                          lambda proc: os.path.exists(self.socket), "mutter's socket")
        return self

    def x_env(self):
        """DISPLAY and XAUTHORITY of mutter's XWayland, once it is there; None before."""
        runtime = getattr(self, "runtime", None)
        auth = sorted(glob.glob(os.path.join(runtime, ".mutter-Xwaylandauth.*"))) if runtime else []
        if not auth:
            return None
        # mutter is the child of dbus-run-session, and holds the display's lock.
        session = self.procs[0].pid
        try:
            with open("/proc/%d/task/%d/children" % (session, session)) as f:
                children = [int(pid) for pid in f.read().split()]
        except OSError:
            return None
        for pid in children:
            display = self.x_display_of(pid)
            if display:
                return {"DISPLAY": display, "XAUTHORITY": auth[0]}
        return None

    def work_area(self):
        """The first desktop's _NET_WORKAREA (x, y, w, h) on mutter's XWayland, or None."""
        env = self.x_env()
        if not env:
            return None
        done = subprocess.run(["xprop", "-root", "_NET_WORKAREA"], env=dict(os.environ, **env), capture_output=True,
                              text=True, timeout=30 * TIMEOUT_SCALE)
        if done.returncode != 0 or "=" not in done.stdout:
            return None
        return tuple(int(v) for v in done.stdout.split("=", 1)[1].split(",")[:4])
