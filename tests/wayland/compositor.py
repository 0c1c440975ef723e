"""What every compositor of the Wayland tests shares: polling with deadlines,
the processes started (stopped at the end, and with the test process if that
is killed), and a temporary folder with a runtime folder for the clients."""

import atexit
import ctypes
import os
import shutil
import signal
import subprocess
import tempfile
import time

TIMEOUT_SCALE = float(os.environ.get("KOVA_WAYLAND_TIMEOUT_SCALE", "1") or "1")
DEFAULT_TIMEOUT = 30.0

# The Debian package of each tool, for the message when one is missing.
PACKAGES = {"sway": "sway", "grim": "grim", "useradd": "passwd", "kwin_wayland": "kwin-wayland", "mutter": "mutter",
            "dbus-run-session": "dbus", "xprop": "x11-utils", "Xwayland": "xwayland"}


class HarnessError(RuntimeError):
    """A compositor could not be started, or a tool failed."""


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


class Compositor:
    """A compositor of a test's own; subclasses start it (start()) and set
    socket, the full path of its Wayland socket."""

    PREFIX = "kova-compositor-"

    def __init__(self):
        self.tmp = None
        self.procs = []
        self.socket = None
        self.client_runtime = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.close()

    def make_folder(self, mode=0o700):
        """The temporary folder, with the clients' runtime folder in it."""
        _terminate_on_signals()
        self.tmp = tempfile.mkdtemp(prefix=self.PREFIX)
        os.chmod(self.tmp, mode)
        _live.append(self)
        self.client_runtime = os.path.join(self.tmp, "client-run")
        os.mkdir(self.client_runtime, 0o700)
        return self.tmp

    def close(self):
        if self in _live:
            _live.remove(self)
        for proc in reversed(self.procs):
            proc.stop()
        self.procs = []
        if self.tmp and not os.environ.get("KOVA_WAYLAND_KEEP"):
            shutil.rmtree(self.tmp, ignore_errors=True)
        self.tmp = None

    def client_env(self, extra=None):
        """The environment of a client: the socket by its full path, a runtime
        folder of its own, Qt drawing off screen; extra adds or (None) removes."""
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
        """Starts argv (never through a shell) as a client."""
        name = name or "%s-%d" % (os.path.basename(argv[0]), len(self.procs))
        proc = Proc(list(argv), self.client_env(env), self.tmp, name)
        self.procs.append(proc)
        return proc

    def start_server(self, argv, env, name, ready, what, uid=None, gid=None):
        """Starts the compositor itself and waits until ready(its Proc) is
        true; fails with its error output if it ends first."""
        proc = Proc(argv, env, self.tmp, name, uid=uid, gid=gid)
        self.procs.append(proc)

        def up():
            if not proc.running():
                raise HarnessError("%s ended with status %s:\n%s" % (name, proc.returncode, proc.stderr()[-3000:]))
            return ready(proc)

        self.wait_for(up, message=what)
        return proc

    def x_display_of(self, pid):
        """The X display (":N") whose lock file process pid holds, or None."""
        for lock in sorted(os.listdir("/tmp")):
            if not (lock.startswith(".X") and lock.endswith("-lock")):
                continue
            try:
                with open(os.path.join("/tmp", lock)) as f:
                    if int(f.read().strip("\0 \n")) == pid:
                        return ":" + lock[2:-5]
            except (OSError, ValueError):
                continue
        return None

    def wait_for(self, predicate, timeout=DEFAULT_TIMEOUT, message=None):
        return wait_for(predicate, timeout=timeout, message=message)

    def wait_for_value(self, get, expected, timeout=DEFAULT_TIMEOUT, message=None):
        return wait_for_value(get, expected, timeout=timeout, message=message)
