"""A private, headless sway for tests, run as an unprivileged user.

sway refuses to run as root, and the tests run as root in CI: there sway runs
as a system user of its own (KOVA_SWAY_USER, made with useradd when missing),
in a runtime folder of that user's with mode 0700; as anyone else it runs as
that user. Clients (the programs under test, grim) run as the test's own user
and reach the compositor by the socket's full path. The harness talks to sway
through its IPC socket (the requests swaymsg makes, on one connection), takes
screenshots with grim, and plays a pointer and a keyboard through the virtual
input protocols (wire.py).

    from sway import Sway, program

    with Sway(outputs=[(1280, 800, 1)]) as s:
        bar = s.run([program("wayland_bar"), "--edge", "right"])
        s.wait_for_value(lambda: s.workspace_rect("HEADLESS-1"), (0, 0, 1224, 800))

Everything waits with deadlines (KOVA_WAYLAND_TIMEOUT_SCALE multiplies them);
every process started is stopped when the Sway is closed, and with the test
process if that is killed.
"""

import atexit
import ctypes
import glob
import os
import pwd
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import wire

TIMEOUT_SCALE = float(os.environ.get("KOVA_WAYLAND_TIMEOUT_SCALE", "1") or "1")
DEFAULT_TIMEOUT = 30.0
SWAY_USER = os.environ.get("KOVA_SWAY_USER", "kova-wayland")

# The Debian package of each tool, for the message when one is missing.
PACKAGES = {"sway": "sway", "grim": "grim", "useradd": "passwd"}


class HarnessError(RuntimeError):
    """sway could not be started, or a tool failed."""


class WaitTimeout(AssertionError):
    """wait_for gave up; an AssertionError so unittest reports it as a failure."""


def wait_for(predicate, timeout=DEFAULT_TIMEOUT, interval=0.05, message=None):
    """Calls predicate until it returns a true value, and returns that value;
    raises WaitTimeout after timeout seconds, naming the last value seen. It is
    always called once more at the deadline."""
    deadline = time.monotonic() + timeout * TIMEOUT_SCALE
    while True:
        last = predicate()
        if last:
            return last
        if time.monotonic() >= deadline:
            break
        time.sleep(interval)
    last = predicate()
    if last:
        return last
    raise WaitTimeout("timed out after %.1f s waiting for %s (last value: %r)"
                      % (timeout * TIMEOUT_SCALE, message or "a condition", last))


def wait_for_value(get, expected, timeout=DEFAULT_TIMEOUT, message=None):
    """Calls get until it returns expected; WaitTimeout names the last value."""
    seen = [None]

    def matches():
        seen[0] = get()
        return seen[0] == expected

    try:
        wait_for(matches, timeout=timeout, message=message)
    except WaitTimeout:
        raise WaitTimeout("timed out after %.1f s waiting for %s: %r (last value: %r)"
                          % (timeout * TIMEOUT_SCALE, message or "a value", expected, seen[0])) from None
    return expected


def require(*tools):
    for tool in tools:
        if not shutil.which(tool):
            raise HarnessError("%s is not installed (Debian package %s; scripts/install-deps.sh installs it)"
                               % (tool, PACKAGES.get(tool, tool)))


def program(name):
    """Full path of a program of this build (KOVA_BIN_DIR, set by ctest)."""
    bin_dir = os.environ.get("KOVA_BIN_DIR")
    if not bin_dir:
        raise HarnessError("KOVA_BIN_DIR is not set: run the Wayland tests through ctest, or set it to the build's "
                           "bin folder")
    path = os.path.join(bin_dir, name)
    if not os.access(path, os.X_OK):
        raise HarnessError("%s is not built (looked in %s)" % (name, bin_dir))
    return path


# --- processes -------------------------------------------------------------------------

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _child_setup(uid=None, gid=None):
    def setup():
        os.setsid()
        if uid is not None:
            os.setgroups([])
            os.setgid(gid)
            os.setuid(uid)
        # After the change of user, which clears it: the child dies with the test.
        _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)
    return setup


class Proc:
    """A program started by the harness; its output goes to log files."""

    def __init__(self, argv, env, log_dir, name, uid=None, gid=None):
        self.name = name
        self.out_path = os.path.join(log_dir, name + ".out")
        self.err_path = os.path.join(log_dir, name + ".err")
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.popen = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                          preexec_fn=_child_setup(uid, gid), close_fds=True)
        self.pid = self.popen.pid

    def running(self):
        return self.popen.poll() is None

    @property
    def returncode(self):
        return self.popen.poll()

    def signal(self, sig):
        if self.running():
            self.popen.send_signal(sig)

    def wait(self, timeout=DEFAULT_TIMEOUT):
        try:
            return self.popen.wait(timeout=timeout * TIMEOUT_SCALE)
        except subprocess.TimeoutExpired:
            raise WaitTimeout("%s (pid %d) still running after %.1f s" % (self.name, self.pid,
                                                                         timeout * TIMEOUT_SCALE)) from None

    def stop(self, timeout=10.0):
        """SIGTERM, then SIGKILL; its process group goes with it."""
        if self.running():
            self._group(signal.SIGTERM)
            try:
                self.popen.wait(timeout=timeout * TIMEOUT_SCALE)
            except subprocess.TimeoutExpired:
                pass
        self._group(signal.SIGKILL)
        return self.popen.wait()

    def _group(self, sig):
        try:
            os.killpg(self.pid, sig)
        except (ProcessLookupError, PermissionError):
            pass

    def stdout(self):
        return _read(self.out_path)

    def stderr(self):
        return _read(self.err_path)

    def lines(self):
        return self.stdout().splitlines()


def _read(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except FileNotFoundError:
        return ""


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

_live = []
atexit.register(lambda: [s.close() for s in list(_live)])


def _terminate_on_signals():
    # SIGTERM and SIGHUP end the run like Ctrl-C, so teardown still happens.
    def handler(signum, frame):
        raise SystemExit(128 + signum)

    for sig in (signal.SIGTERM, signal.SIGHUP):
        try:
            if signal.getsignal(sig) in (signal.SIG_DFL, None):
                signal.signal(sig, handler)
        except (ValueError, OSError):
            pass


class Sway:
    """A headless sway with outputs [(width, height, scale), ...] side by side,
    named HEADLESS-1, HEADLESS-2, ... in that order."""

    def __init__(self, outputs=((1280, 800, 1),), xwayland=False):
        self.layout = [tuple(o) for o in outputs]
        self.xwayland = xwayland
        self.tmp = None
        self.procs = []
        self.sway = None
        self.ipc = None
        self._input = None
        self.socket = None
        self.shots = 0

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self):
        require("sway", "grim")
        _terminate_on_signals()
        uid, gid = sway_user()
        self.tmp = tempfile.mkdtemp(prefix="kova-sway-")
        os.chmod(self.tmp, 0o711)  # sway's user goes through to its own folder
        _live.append(self)
        runtime = os.path.join(self.tmp, "sway-run")
        home = os.path.join(self.tmp, "sway-home")
        for folder in (runtime, home):
            os.mkdir(folder, 0o700)
            os.chown(folder, uid, gid)
        self.client_runtime = os.path.join(self.tmp, "run")
        os.mkdir(self.client_runtime, 0o700)
        first = self.layout[0]
        config = os.path.join(self.tmp, "sway.config")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 resolution %dx%d position 0 0 scale %s\n" % first)
            f.write("default_border none\nxwayland %s\n" % ("force" if self.xwayland else "disable"))
        os.chmod(config, 0o644)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "XDG_RUNTIME_DIR": runtime,
               "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}
        self.sway = Proc(["sway", "--config", config], env, self.tmp, "sway", uid=uid, gid=gid)
        self.procs.append(self.sway)

        def sockets():
            if not self.sway.running():
                raise HarnessError("sway ended with status %s:\n%s" % (self.sway.returncode, self.sway.stderr()[-3000:]))
            ipc = glob.glob(os.path.join(runtime, "sway-ipc.*.sock"))
            way = [p for p in glob.glob(os.path.join(runtime, "wayland-*")) if not p.endswith(".lock")]
            return (ipc[0], way[0]) if ipc and way else None

        ipc_path, self.socket = wait_for(sockets, message="sway's sockets")
        self.ipc = wire.Ipc(ipc_path)
        for i, (w, h, scale) in enumerate(self.layout[1:], start=2):
            self.ipc.command("create_output")
            x = sum(int(o[0] / o[2]) for o in self.layout[:i - 1])
            self.ipc.command("output HEADLESS-%d resolution %dx%d position %d 0 scale %s" % (i, w, h, x, scale))
        wait_for_value(lambda: sorted(self.output_rects()), sorted(self.expected_outputs()),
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
        if self in _live:
            _live.remove(self)
        if self._input:
            self._input.close()
            self._input = None
        for proc in reversed(self.procs):
            proc.stop()
        self.procs = []
        if self.ipc:
            self.ipc.close()
            self.ipc = None
        if self.tmp and not os.environ.get("KOVA_WAYLAND_KEEP"):
            shutil.rmtree(self.tmp, ignore_errors=True)
        self.tmp = None

    def x_display(self):
        """The X display of sway's XWayland (Sway(xwayland=True)), as ":N":
        the display whose lock file sway holds."""
        for lock in glob.glob("/tmp/.X*-lock"):
            try:
                with open(lock) as f:
                    pid = int(f.read().strip("\0 \n"))
            except (OSError, ValueError):
                continue
            if pid == self.sway.pid:
                return ":" + os.path.basename(lock)[2:-5]
        return None

    def kill(self):
        """Ends sway at once (SIGKILL), as a compositor that crashes."""
        self.sway.signal(signal.SIGKILL)
        self.sway.wait()

    # -- clients --

    def client_env(self, extra=None):
        env = dict(os.environ)
        env.update({"WAYLAND_DISPLAY": self.socket, "XDG_RUNTIME_DIR": self.client_runtime,
                    "QT_QPA_PLATFORM": "offscreen"})
        env.pop("DISPLAY", None)
        for key, value in (extra or {}).items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return env

    def run(self, argv, env=None, name=None):
        """Starts argv (never through a shell) as a client of this sway."""
        name = name or "%s-%d" % (os.path.basename(argv[0]), len(self.procs))
        proc = Proc(list(argv), self.client_env(env), self.tmp, name)
        self.procs.append(proc)
        return proc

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

    def wait_for(self, predicate, timeout=DEFAULT_TIMEOUT, message=None):
        return wait_for(predicate, timeout=timeout, message=message)

    def wait_for_value(self, get, expected, timeout=DEFAULT_TIMEOUT, message=None):
        return wait_for_value(get, expected, timeout=timeout, message=message)


def _rect(r):
    return (r["x"], r["y"], r["width"], r["height"])


class SwayTestCase(unittest.TestCase):
    """A fresh sway per test: OUTPUTS = [(width, height, scale), ...]."""

    OUTPUTS = ((1280, 800, 1),)

    def setUp(self):
        self.sway = Sway(outputs=self.OUTPUTS)
        self.addCleanup(self.sway.close)
        self.sway.start()
