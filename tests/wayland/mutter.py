"""A private, headless mutter (GNOME's compositor) for tests. It offers no
layer shell, so a bar there docks through XWayland instead. mutter wants a
session bus: it runs under dbus-run-session, as the test's user."""

import os

from compositor import Compositor, require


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
        self.start_server(["dbus-run-session", "--", "mutter", "--wayland", "--headless", "--virtual-monitor",
                           "%dx%d" % self.size, "--wayland-display", "mutter-test"], env, "mutter",
                          lambda proc: os.path.exists(self.socket), "mutter's socket")
        return self
