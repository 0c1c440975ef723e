"""A private, headless sway for tests, run as an unprivileged user.

sway refuses to run as root, and the tests run as root in CI: there sway runs
as a system user of its own (KOVA_SWAY_USER, made with useradd when missing),
in a runtime folder of that user's with mode 0700; as anyone else it runs as
that user. Clients (the programs under test, grim) run as the test's own user
and reach the compositor by the socket's full path. The harness talks to sway
through its IPC socket (the requests swaymsg makes, on one connection), takes
screenshots with grim, and plays a pointer and a keyboard through the virtual
input protocols (wire.py).

    from compositor import program
    from sway import Sway

    with Sway(outputs=[(1280, 800, 1)]) as s:
        bar = s.run([program("wayland_bar"), "--edge", "right"])
        s.wait_for_value(lambda: s.workspace_rect("HEADLESS-1"), (0, 0, 1224, 800))

Everything waits with deadlines (KOVA_WAYLAND_TIMEOUT_SCALE multiplies them);
every process started is stopped when the Sway is closed, and with the test
process if that is killed.
"""

import os
import pwd
import signal
import subprocess
import unittest

import wire
from compositor import TIMEOUT_SCALE, Compositor, HarnessError, require

SWAY_USER = os.environ.get("KOVA_SWAY_USER", "kova-wayland")


# --- the user sway runs as -----------------------------------------------------------------


def sway_user():
    """(uid, gid) for sway: the test's own user, or as root a system user of
    the harness's own, made when missing."""
    if os.getuid() != 0:
        return os.getuid(), os.getgid()
    try:
        entry = pwd.getpwnam(SWAY_USER)
    except KeyError:
        require("useradd")
        made = subprocess.run(["useradd", "--system", "--user-group", "--no-create-home", "--home-dir", "/nonexistent",
                               "--shell", "/usr/sbin/nologin", SWAY_USER], capture_output=True, text=True)
        try:
            entry = pwd.getpwnam(SWAY_USER)  # a test beside this one may have made it
        except KeyError:
            raise HarnessError("cannot make the user %s for sway: %s" % (SWAY_USER, made.stderr.strip())) from None
    if entry.pw_uid == 0:
        raise HarnessError("%s is root; sway will not run as root" % SWAY_USER)
    return entry.pw_uid, entry.pw_gid


# --- screenshots ---------------------------------------------------------------------------


class Shot:
    """An output's pixels, as grim took them (device pixels)."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        fields = []
        pos = 0
        while len(fields) < 4:  # P6, width, height, maximum
            while data[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise HarnessError("%s is not an 8-bit PPM" % path)
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = data[pos + 1:pos + 1 + self.width * self.height * 3]
        self.path = path

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def region(self, x, y, w, h):
        """The bytes of a rectangle, to compare two shots by."""
        return b"".join(self.data[((y + row) * self.width + x) * 3:((y + row) * self.width + x + w) * 3]
                        for row in range(h))

    def colours(self, x, y, w, h):
        """The set of colours in a rectangle."""
        return {self.pixel(x + i, y + j) for j in range(h) for i in range(w)}


# --- sway ------------------------------------------------------------------------------------


class Sway(Compositor):
    """A headless sway with outputs [(width, height, scale), ...] side by side,
    named HEADLESS-1, HEADLESS-2, ... in that order."""

    PREFIX = "kova-sway-"

    def __init__(self, outputs=((1280, 800, 1),), xwayland=False):
        super().__init__()
        self.layout = [tuple(o) for o in outputs]
        self.xwayland = xwayland
        self.sway = None
        self.ipc = None
        self._input = None
        self.shots = 0

    def start(self):
        require("sway", "grim")
        uid, gid = sway_user()
        self.make_folder(0o711)  # sway's user goes through to its own folder
        runtime = os.path.join(self.tmp, "sway-run")
        home = os.path.join(self.tmp, "sway-home")
        for folder in (runtime, home):
            os.mkdir(folder, 0o700)
            os.chown(folder, uid, gid)
        first = self.layout[0]
        config = os.path.join(self.tmp, "sway.config")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 resolution %dx%d position 0 0 scale %s\n" % first)
            f.write("default_border none\nxwayland %s\n" % ("force" if self.xwayland else "disable"))
        os.chmod(config, 0o644)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "XDG_RUNTIME_DIR": runtime,
               "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}
        found = {}

        def sockets(_):
            names = os.listdir(runtime)
            ipc = [n for n in names if n.startswith("sway-ipc.") and n.endswith(".sock")]
            way = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            if ipc and way:
                found["ipc"], found["wayland"] = os.path.join(runtime, ipc[0]), os.path.join(runtime, way[0])
            return bool(found)

        self.sway = self.start_server(["sway", "--config", config], env, "sway", sockets, "sway's sockets",
                                      uid=uid, gid=gid)
        self.socket = found["wayland"]
        self.ipc = wire.Ipc(found["ipc"])
        for i, (w, h, scale) in enumerate(self.layout[1:], start=2):
            self.ipc.command("create_output")
            x = sum(int(o[0] / o[2]) for o in self.layout[:i - 1])
            self.ipc.command("output HEADLESS-%d resolution %dx%d position %d 0 scale %s" % (i, w, h, x, scale))
        self.wait_for_value(lambda: sorted(self.output_rects()), sorted(self.expected_outputs()),
                            message="the outputs set up")
        return self

    def expected_outputs(self):
        x = 0
        result = {}
        for i, (w, h, scale) in enumerate(self.layout, start=1):
            result["HEADLESS-%d" % i] = (x, 0, int(w / scale), int(h / scale))
            x += int(w / scale)
        return result

    def close(self):
        if self._input:
            self._input.close()
            self._input = None
        if self.ipc:
            self.ipc.close()
            self.ipc = None
        super().close()

    def x_display(self):
        """The X display of sway's XWayland (Sway(xwayland=True)), as ":N":
        the display whose lock file sway holds."""
        return self.x_display_of(self.sway.pid)

    def kill(self):
        """Ends sway at once (SIGKILL), as a compositor that crashes."""
        self.sway.signal(signal.SIGKILL)
        self.sway.wait()

    # -- what sway shows --

    def output_rects(self):
        """{name: (x, y, w, h)} of the active outputs, in logical pixels."""
        return {o["name"]: _rect(o["rect"]) for o in self.ipc.outputs() if o.get("active")}

    def output_scales(self):
        return {o["name"]: o.get("scale") for o in self.ipc.outputs() if o.get("active")}

    def workspace_rect(self, output):
        """The usable rectangle of the visible workspace on output: the output
        less the strips that layer surfaces reserve."""
        for ws in self.ipc.workspaces():
            if ws["output"] == output and ws["visible"]:
                return _rect(ws["rect"])
        return None

    def views(self):
        """[(pid, name)] of every window sway manages, floating or tiled."""
        found = []

        def walk(node):
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                found.append((node["pid"], node.get("name")))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(self.ipc.tree())
        return found

    def screenshot(self, output):
        """A Shot of one output, in its device pixels."""
        self.shots += 1
        path = os.path.join(self.tmp, "shot-%d-%s.ppm" % (self.shots, output))
        done = subprocess.run(["grim", "-t", "ppm", "-o", output, path], env=self.client_env(),
                              capture_output=True, text=True, timeout=60 * TIMEOUT_SCALE)
        if done.returncode != 0:
            raise HarnessError("grim failed: %s" % done.stderr.strip())
        return Shot(path)

    # -- input --

    @property
    def input(self):
        """The seat's virtual pointer and keyboard, made on first use."""
        if self._input is None:
            self._input = wire.VirtualInput(self.socket)
        return self._input

    def layout_size(self):
        rects = self.output_rects().values()
        return max(x + w for x, y, w, h in rects), max(y + h for x, y, w, h in rects)

    def move(self, x, y):
        """The pointer to (x, y) in the layout's logical pixels."""
        self.input.move(x, y, self.layout_size())


def _rect(r):
    return (r["x"], r["y"], r["width"], r["height"])


class SwayTestCase(unittest.TestCase):
    """A fresh sway per test: OUTPUTS = [(width, height, scale), ...]."""

    OUTPUTS = ((1280, 800, 1),)

    def setUp(self):
        self.sway = Sway(outputs=self.OUTPUTS)
        self.addCleanup(self.sway.close)
        self.sway.start()
