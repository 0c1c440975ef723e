"""A private X11 desktop for tests: Xvfb + openbox on a free display.

Everything a test needs to run the real programs and look at the desktop the
way a user (or a pager) would: start programs with a temporary KOVA_HOME, read
root and window properties, find windows, wait for things with a deadline,
drive the pointer and keyboard, open small client windows, take screenshots,
and tear it all down again, also when the test fails or is killed.

Only the standard library and the command-line tools Xvfb, openbox, xprop,
xwininfo, xmessage (x11-utils), xdotool and import (imagemagick).

    from desktop import Desktop, DesktopTestCase, wait_for

    with Desktop(size=(1024, 768)) as d:
        kova = d.run([d.program("kova")])
        bar = d.wait_for_client(cls="kova")
        d.wait_for(lambda: d.work_area()[3] == 768 - 56)

See README.md beside this file.
"""

import atexit
import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))

# Loaded machines run slowly: every deadline is multiplied by this.
TIMEOUT_SCALE = float(os.environ.get("KOVA_X11_TIMEOUT_SCALE", "1") or "1")
DEFAULT_TIMEOUT = 30.0


class DesktopError(RuntimeError):
    """The desktop could not be started or a tool failed."""


class WaitTimeout(AssertionError):
    """wait_for gave up; an AssertionError so unittest reports it as a failure."""


def wait_for(predicate, timeout=DEFAULT_TIMEOUT, interval=0.05, message=None):
    """Calls predicate until it returns a true value and returns that value.

    Raises WaitTimeout after timeout seconds (times KOVA_X11_TIMEOUT_SCALE),
    naming message and the last value seen. The predicate is always called
    once more at the deadline, so a slow machine never fails a ready check.
    """
    deadline = time.monotonic() + timeout * TIMEOUT_SCALE
    last = None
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
    what = message or getattr(predicate, "__name__", "condition")
    raise WaitTimeout("timed out after %.1f s waiting for %s (last value: %r)" % (timeout * TIMEOUT_SCALE, what, last))


def program(name):
    """Full path of a program of this project (kova, vestamo, ...).

    The test registration sets KOVA_BIN_DIR to the build's bin folder.
    """
    bin_dir = os.environ.get("KOVA_BIN_DIR")
    if not bin_dir:
        raise DesktopError("KOVA_BIN_DIR is not set: run the X11 tests through ctest, or set it to the build's bin folder")
    path = os.path.join(bin_dir, name)
    if not os.access(path, os.X_OK):
        raise DesktopError("%s is not built (looked in %s)" % (name, bin_dir))
    return path


# --- children die with us ---------------------------------------------------------

_PR_SET_PDEATHSIG = 1
try:
    _libc = ctypes.CDLL(None, use_errno=True)
except OSError:  # pragma: no cover - every Linux has a libc
    _libc = None


def _die_with_parent():
    # Runs in the child between fork and exec: if the test process is killed
    # (a ctest timeout), the X server and the programs get SIGTERM.
    if _libc is not None:
        _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


_live_desktops = []


def _close_all():
    for d in list(_live_desktops):
        d.close()


atexit.register(_close_all)


def _install_signal_handlers():
    # SIGTERM/SIGHUP end the test run like Ctrl-C does, so finally blocks and
    # atexit still tear the desktop down.
    def handler(signum, frame):
        raise SystemExit(128 + signum)

    for sig in (signal.SIGTERM, signal.SIGHUP):
        try:
            if signal.getsignal(sig) in (signal.SIG_DFL, None):
                signal.signal(sig, handler)
        except (ValueError, OSError):  # not the main thread
            pass


# --- processes ------------------------------------------------------------------------


class Proc:
    """A program started on the desktop. Its output goes to log files unless
    it was started with capture=False."""

    def __init__(self, popen, name, out_path=None, err_path=None):
        self.popen = popen
        self.name = name
        self.pid = popen.pid
        self.out_path = out_path
        self.err_path = err_path

    def running(self):
        return self.popen.poll() is None

    @property
    def returncode(self):
        return self.popen.poll()

    def wait(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end and returns its exit code."""
        try:
            return self.popen.wait(timeout=timeout * TIMEOUT_SCALE)
        except subprocess.TimeoutExpired:
            raise WaitTimeout("%s (pid %d) still running after %.1f s" % (self.name, self.pid, timeout * TIMEOUT_SCALE))

    def signal(self, sig):
        if self.running():
            self.popen.send_signal(sig)

    def stop(self, timeout=10.0):
        """SIGTERM, then SIGKILL if it has not ended within timeout; the
        process's own group goes with it. Returns the exit code."""
        if self.running():
            self._signal_group(signal.SIGTERM)
            try:
                self.popen.wait(timeout=timeout * TIMEOUT_SCALE)
            except subprocess.TimeoutExpired:
                pass
        if self.running():
            self._signal_group(signal.SIGKILL)
            self.popen.wait()
        else:
            # Leftovers of its own group (it was started as a group leader).
            self._signal_group(signal.SIGKILL)
        return self.popen.returncode

    def _signal_group(self, sig):
        try:
            os.killpg(self.pid, sig)
        except (ProcessLookupError, PermissionError):
            pass

    def stdout(self):
        return _read_text(self.out_path)

    def stderr(self):
        return _read_text(self.err_path)


def _read_text(path):
    if not path or not os.path.exists(path):
        return ""
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "replace")


# --- the desktop -----------------------------------------------------------------------

_PROP_LINE = re.compile(r"^([A-Za-z0-9_]+)(?:\(([^)]*)\))?(=|:)(.*)$")


class Desktop:
    """Xvfb + openbox on a display of its own.

    size: screen size in pixels; depth: colour depth; desktops: how many
    virtual desktops openbox offers; wm: False for a bare X server.
    The screen has 96 DPI, so 15 twips make one pixel.
    """

    def __init__(self, size=(1024, 768), depth=24, desktops=2, wm=True, dpi=96):
        self.size = tuple(size)
        self.depth = depth
        self.desktops = desktops
        self.with_wm = wm
        self.dpi = dpi
        self.display = None
        self.tmp = None
        self.kova_home = None
        self.env = None
        self._xvfb = None
        self._wm = None
        self._procs = []
        self._clients = 0
        self._spawned = 0
        self._closed = False

    # -- lifecycle ------------------------------------------------------------------

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.close()
        return False

    def start(self):
        _install_signal_handlers()
        self.tmp = tempfile.mkdtemp(prefix="kova-x11-")
        self.kova_home = os.path.join(self.tmp, "home")
        os.makedirs(self.kova_home)
        os.makedirs(os.path.join(self.tmp, "logs"))
        runtime = os.path.join(self.tmp, "runtime")
        os.makedirs(runtime, mode=0o700)
        _live_desktops.append(self)
        try:
            self._start_xvfb()
            self.env = self._make_env(runtime)
            if self.with_wm:
                self._start_wm()
        except BaseException:
            self.close()
            raise
        return self

    def _make_env(self, runtime):
        env = dict(os.environ)
        for key in ("WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "DESKTOP_STARTUP_ID", "QT_SCALE_FACTOR",
                    "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_FONT_DPI"):
            env.pop(key, None)
        env.update({
            "DISPLAY": self.display,
            "QT_QPA_PLATFORM": "xcb",
            "KOVA_HOME": self.kova_home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),
            "XDG_CACHE_HOME": os.path.join(self.tmp, "cache"),
            "NO_AT_BRIDGE": "1",
        })
        return env

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.tmp, "logs", "Xvfb.log"), "wb")
        w, h = self.size
        try:
            popen = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx%d" % (w, h, self.depth),
                 "-dpi", str(self.dpi), "-nolisten", "tcp", "-noreset"],
                stdin=subprocess.DEVNULL, stdout=log, stderr=log, pass_fds=(write_end,),
                start_new_session=True, preexec_fn=_die_with_parent)
        except FileNotFoundError:
            raise DesktopError("Xvfb is not installed (scripts/install-deps.sh installs it)")
        finally:
            os.close(write_end)
            log.close()
        self._xvfb = Proc(popen, "Xvfb", err_path=os.path.join(self.tmp, "logs", "Xvfb.log"))
        # Xvfb writes the display number once it accepts connections.
        data = b""
        deadline = time.monotonic() + 60 * TIMEOUT_SCALE
        try:
            while not data.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not self._xvfb.running():
                    raise DesktopError("Xvfb did not start: %s" % self._xvfb.stderr().strip()[-2000:])
                ready, _, _ = select.select([read_end], [], [], min(left, 0.5))
                if ready:
                    chunk = os.read(read_end, 64)
                    if not chunk:
                        raise DesktopError("Xvfb closed -displayfd: %s" % self._xvfb.stderr().strip()[-2000:])
                    data += chunk
        finally:
            os.close(read_end)
        self.display = ":" + data.decode().strip()

    def _start_wm(self):
        rc = os.path.join(self.tmp, "openbox-rc.xml")
        with open(rc, "w") as f:
            f.write(_openbox_config(self.desktops))
        self._wm = self._spawn(["openbox", "--sm-disable", "--config-file", rc], "openbox", capture=True,
                               env=self.env, track=False)
        self.wait_for(self.wm_ready, timeout=60, message="openbox to manage the screen")

    def wm_ready(self):
        """True once a window manager announces itself as EWMH says and has
        published its work area."""
        if self._wm is not None and not self._wm.running():
            raise DesktopError("openbox ended: %s" % self._wm.stderr()[-2000:])
        check = self.root_property("_NET_SUPPORTING_WM_CHECK", "32x")
        if not check:
            return False
        if self.window_property(check[0], "_NET_SUPPORTING_WM_CHECK", "32x") != check:
            return False
        return bool(self.root_property("_NET_WORKAREA"))

    def close(self):
        """Stops every program started here, then openbox and Xvfb, and removes
        the temporary folder (kept when KOVA_X11_KEEP is set). Safe to call twice."""
        if self._closed:
            return
        self._closed = True
        for p in reversed(self._procs):
            p.stop(timeout=5)
        if self._wm is not None:
            self._wm.stop(timeout=5)
        if self._xvfb is not None:
            self._xvfb.stop(timeout=5)
        if self in _live_desktops:
            _live_desktops.remove(self)
        if self.tmp and not os.environ.get("KOVA_X11_KEEP"):
            shutil.rmtree(self.tmp, ignore_errors=True)
        elif self.tmp:
            sys.stderr.write("desktop files kept in %s\n" % self.tmp)

    # -- programs ---------------------------------------------------------------------

    program = staticmethod(program)

    def start_session_bus(self):
        """Starts a session bus for this desktop, as a real session has one (without
        it every Qt program starts a bus of its own that outlives the test), and
        returns its address for DBUS_SESSION_BUS_ADDRESS."""
        path = os.path.join(self.tmp, "session-bus")
        address = "unix:path=" + path
        if not os.path.exists(path):
            self.run(["dbus-daemon", "--session", "--nofork", "--address=" + address], name="dbus-daemon")
            self.wait_for(lambda: os.path.exists(path), message="the session bus")
        return address

    def run(self, argv, env=None, cwd=None, name=None, capture=True):
        """Starts argv (a list: never through a shell) on this desktop.

        env: extra variables over the desktop's environment (DISPLAY,
        QT_QPA_PLATFORM=xcb, KOVA_HOME=the temporary program folder, ...); a
        value of None removes the variable. capture: output to log files
        (Proc.stdout()/stderr()), else inherited. The program is stopped at
        close() if it is still running.
        """
        full = dict(self.env)
        for k, v in (env or {}).items():
            if v is None:
                full.pop(k, None)
            else:
                full[k] = str(v)
        return self._spawn(list(argv), name or os.path.basename(argv[0]), capture=capture, env=full, cwd=cwd)

    def _spawn(self, argv, name, capture, env, cwd=None, track=True):
        out_path = err_path = None
        stdout = stderr = None
        if capture:
            self._spawned += 1
            base = os.path.join(self.tmp, "logs", "%s.%d" % (name, self._spawned))
            out_path, err_path = base + ".out", base + ".err"
            stdout, stderr = open(out_path, "wb"), open(err_path, "wb")
        try:
            popen = subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr,
                                     start_new_session=True, preexec_fn=_die_with_parent)
        finally:
            if capture:
                stdout.close()
                stderr.close()
        proc = Proc(popen, name, out_path, err_path)
        if track:
            self._procs.append(proc)
        return proc

    def tool(self, *argv, check=True, timeout=30.0):
        """Runs an X command-line tool on this display and returns its output."""
        try:
            r = subprocess.run(list(argv), env=self.env or dict(os.environ, DISPLAY=self.display),
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               timeout=timeout * TIMEOUT_SCALE)
        except FileNotFoundError:
            raise DesktopError("%s is not installed (scripts/install-deps.sh installs it)" % argv[0])
        if check and r.returncode != 0:
            raise DesktopError("%s failed (%d): %s" % (" ".join(argv), r.returncode, r.stderr.decode(errors="replace")))
        return r.stdout.decode("utf-8", "replace")

    # -- properties -------------------------------------------------------------------

    def root_property(self, name, fmt="32c"):
        """A property of the root window; see window_property."""
        return self._properties(["-root"], {name: fmt}).get(name)

    def window_property(self, window, name, fmt="32c"):
        """A property as a list: numbers for 32c/32i/32x/32u formats (window
        ids with 32x), atom names for 32a, strings for 8s/8u. None when the
        property or the window does not exist."""
        return self.window_properties(window, {name: fmt}).get(name)

    def window_properties(self, window, formats):
        """Several properties of one window in one go: {name: fmt} -> {name: value}."""
        return self._properties(["-id", str(int(window))], formats)

    def _properties(self, target, formats):
        argv = ["xprop"] + target + ["-notype"]
        for name, fmt in formats.items():
            argv += ["-f", name, fmt, "=$0+\\n"]
        argv += list(formats)
        out = self.tool(*argv, check=False)
        values = {}
        for line in out.splitlines():
            m = _PROP_LINE.match(line)
            if not m or m.group(1) not in formats or m.group(3) != "=":
                continue
            values[m.group(1)] = _parse_values(m.group(4), formats[m.group(1)])
        return values

    # -- what a user (or a pager) sees ------------------------------------------------

    def current_desktop(self):
        return (self.root_property("_NET_CURRENT_DESKTOP") or [0])[0]

    def work_area(self):
        """The current desktop's work area (x, y, width, height)."""
        table = self.root_property("_NET_WORKAREA") or []
        at = 4 * self.current_desktop()
        if len(table) >= at + 4:
            return tuple(table[at:at + 4])
        return tuple(table[:4]) if len(table) >= 4 else None

    def work_area_rect(self):
        """The work area as (left, top, right, bottom), right and bottom exclusive."""
        x, y, w, h = self.work_area()
        return (x, y, x + w, y + h)

    def client_list(self):
        return self.root_property("_NET_CLIENT_LIST", "32x") or []

    def client_list_stacking(self):
        """Managed windows, bottom of the stack first."""
        return self.root_property("_NET_CLIENT_LIST_STACKING", "32x") or []

    def active_window(self):
        return (self.root_property("_NET_ACTIVE_WINDOW", "32x") or [0])[0]

    def showing_desktop(self):
        return bool((self.root_property("_NET_SHOWING_DESKTOP") or [0])[0])

    def supported(self):
        return self.root_property("_NET_SUPPORTED", "32a") or []

    def window_type(self, window):
        return self.window_property(window, "_NET_WM_WINDOW_TYPE", "32a") or []

    def window_state(self, window):
        """_NET_WM_STATE as a list of atom names."""
        return self.window_property(window, "_NET_WM_STATE", "32a") or []

    def wm_state(self, window):
        """ICCCM WM_STATE: 'Withdrawn', 'Normal', 'Iconic' or None."""
        v = self.window_property(window, "WM_STATE", "32c")
        return {0: "Withdrawn", 1: "Normal", 3: "Iconic"}.get(v[0]) if v else None

    def desktop_of(self, window):
        v = self.window_property(window, "_NET_WM_DESKTOP")
        return v[0] if v else None

    def strut(self, window):
        """_NET_WM_STRUT_PARTIAL (12 values), or None."""
        return self.window_property(window, "_NET_WM_STRUT_PARTIAL")

    def frame_extents(self, window):
        """(left, right, top, bottom) of the window manager's frame."""
        v = self.window_property(window, "_NET_FRAME_EXTENTS")
        return tuple(v[:4]) if v and len(v) >= 4 else (0, 0, 0, 0)

    def opacity(self, window):
        v = self.window_property(window, "_NET_WM_WINDOW_OPACITY")
        return v[0] if v else None

    def wm_class(self, window):
        """(instance, class) of WM_CLASS, or None."""
        v = self.window_property(window, "WM_CLASS", "8s")
        return tuple(v[:2]) if v and len(v) >= 2 else None

    def title(self, window):
        v = self.window_properties(window, {"_NET_WM_NAME": "8u", "WM_NAME": "8s"})
        for key in ("_NET_WM_NAME", "WM_NAME"):
            if v.get(key):
                return v[key][0]
        return None

    def window_info(self, window):
        """xwininfo of a window: {'x','y','width','height','map_state',
        'override_redirect'} with x, y absolute; None if it does not exist."""
        out = self.tool("xwininfo", "-id", str(int(window)), check=False)
        info = {}
        for key, label in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"), ("width", "Width"),
                           ("height", "Height")):
            m = re.search(r"^\s*%s:\s*(-?\d+)" % re.escape(label), out, re.M)
            if not m:
                return None
            info[key] = int(m.group(1))
        m = re.search(r"^\s*Map State:\s*(\w+)", out, re.M)
        info["map_state"] = m.group(1) if m else None
        m = re.search(r"^\s*Override Redirect State:\s*(\w+)", out, re.M)
        info["override_redirect"] = bool(m and m.group(1) == "yes")
        return info

    def geometry(self, window):
        """(x, y, width, height) of the window itself, x and y on the screen."""
        i = self.window_info(window)
        return (i["x"], i["y"], i["width"], i["height"]) if i else None

    def frame_geometry(self, window):
        """(x, y, width, height) of the window with its frame (title bar, borders)."""
        g = self.geometry(window)
        if g is None:
            return None
        left, right, top, bottom = self.frame_extents(window)
        return (g[0] - left, g[1] - top, g[2] + left + right, g[3] + top + bottom)

    def is_viewable(self, window):
        i = self.window_info(window)
        return bool(i and i["map_state"] == "IsViewable")

    def is_minimized(self, window):
        return self.wm_state(window) == "Iconic" or "_NET_WM_STATE_HIDDEN" in self.window_state(window)

    def top_level_windows(self):
        """Every child of the root window (managed frames, override-redirect
        pop-ups, unmapped windows), bottom first."""
        out = self.tool("xwininfo", "-root", "-children")
        return [int(m.group(1), 16) for m in re.finditer(r"^\s+(0x[0-9a-f]+)\s", out, re.M)]

    def popups(self):
        """Visible override-redirect top-level windows on the screen: menus,
        tool tips, drop-down lists (the window manager's hidden helper
        windows off the screen are left out)."""
        found = []
        width, height = self.size
        # The root's child list carries each window's size and place, so only
        # the few windows that could be a pop-up on the screen are asked more.
        out = self.tool("xwininfo", "-root", "-children")
        candidates = []
        for m in re.finditer(r"^\s+(0x[0-9a-f]+)\s.*?\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s", out, re.M):
            w, h, x, y = (int(v) for v in m.groups()[1:])
            if (w > 1 or h > 1) and x + w > 0 and y + h > 0 and x < width and y < height:
                candidates.append(int(m.group(1), 16))
        for w in candidates:
            i = self.window_info(w)
            if not i or i["map_state"] != "IsViewable" or not i["override_redirect"]:
                continue
            if i["x"] + i["width"] <= 0 or i["y"] + i["height"] <= 0 or i["x"] >= width or i["y"] >= height:
                continue
            found.append(w)
        return found

    def popup_menus(self):
        """Visible pop-up windows other than tool tips and notifications: a Qt
        context menu is one (Qt types it _NET_WM_WINDOW_TYPE_POPUP_MENU, or
        _NORMAL for a menu popped up by the bar)."""
        skip = ("_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_WM_WINDOW_TYPE_DND")
        return [w for w in self.popups() if not any(t in skip for t in self.window_type(w))]

    def find_clients(self, instance=None, cls=None, title=None, pid=None):
        """Managed windows (_NET_CLIENT_LIST) whose WM_CLASS instance/class,
        title or _NET_WM_PID match every criterion given."""
        found = []
        for w in self.client_list():
            props = self.window_properties(w, {"WM_CLASS": "8s", "_NET_WM_NAME": "8u", "WM_NAME": "8s",
                                               "_NET_WM_PID": "32c"})
            klass = props.get("WM_CLASS") or []
            if instance is not None and (len(klass) < 1 or klass[0] != instance):
                continue
            if cls is not None and (len(klass) < 2 or klass[1] != cls):
                continue
            if title is not None:
                names = (props.get("_NET_WM_NAME") or []) + (props.get("WM_NAME") or [])
                if title not in names:
                    continue
            if pid is not None and (props.get("_NET_WM_PID") or [None])[0] != pid:
                continue
            found.append(w)
        return found

    def search(self, *args):
        """xdotool search with the given arguments (e.g. "--onlyvisible",
        "--class", "kova"); window ids, unmanaged windows included."""
        out = self.tool("xdotool", "search", *args, check=False)
        return [int(x) for x in out.split()]

    def wait_for_client(self, timeout=DEFAULT_TIMEOUT, viewable=True, **criteria):
        """Waits for exactly one managed window matching find_clients(**criteria)
        (and viewable, unless viewable=False) and returns its id."""
        def one():
            ws = [w for w in self.find_clients(**criteria) if not viewable or self.is_viewable(w)]
            return ws[0] if len(ws) == 1 else None
        return self.wait_for(one, timeout=timeout, message="a window %r" % (criteria,))

    # -- waiting ----------------------------------------------------------------------

    def wait_for(self, predicate, timeout=DEFAULT_TIMEOUT, interval=0.05, message=None):
        return wait_for(predicate, timeout=timeout, interval=interval, message=message)

    # -- input ------------------------------------------------------------------------

    # xdotool's --sync is left out: it can wait for seconds on a pointer that
    # is already there. The server handles one tool's requests before the
    # next tool connects, which is all the ordering a test needs.
    def move(self, x, y):
        self.tool("xdotool", "mousemove", str(int(x)), str(int(y)))

    def click(self, x, y, button=1):
        """Moves the pointer to (x, y) on the screen and clicks; button 3 is the right one."""
        self.tool("xdotool", "mousemove", str(int(x)), str(int(y)), "click", str(int(button)))

    def key(self, *keys, window=None):
        """Presses key combinations ("ctrl+q", "Escape", "Return") in order."""
        argv = ["xdotool", "key"]
        if window is not None:
            argv += ["--window", str(int(window))]
        self.tool(*(argv + list(keys)))

    def key_down(self, key):
        self.tool("xdotool", "keydown", key)

    def key_up(self, key):
        self.tool("xdotool", "keyup", key)

    def type_text(self, text):
        self.tool("xdotool", "type", "--delay", "20", "--", text)

    def pointer(self):
        """The pointer position (x, y)."""
        out = self.tool("xdotool", "getmouselocation", "--shell")
        vals = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(vals["X"]), int(vals["Y"])

    # -- client windows ---------------------------------------------------------------

    def start_client(self, name=None, geometry="300x200+100+100", text=None):
        """Opens a small ordinary window (xmessage) and waits until the window
        manager shows it. Returns (window id, Proc). Its WM_CLASS instance and
        title are name; geometry is an X geometry of the window itself."""
        self._clients += 1
        name = name or "client%d" % self._clients
        proc = self.run(["xmessage", "-name", name, "-title", name, "-geometry", geometry, text or name],
                        name="xmessage-" + name)
        window = self.wait_for(lambda: self._one_viewable(name, proc), message="client window %s" % name)
        return window, proc

    def _one_viewable(self, name, proc):
        if not proc.running():
            raise DesktopError("xmessage %s ended: %s" % (name, proc.stderr()))
        ws = [w for w in self.find_clients(instance=name) if self.is_viewable(w)]
        return ws[0] if len(ws) == 1 else None

    # -- pictures -----------------------------------------------------------------------

    def screenshot(self, path=None):
        """Saves the whole screen as PNG and returns the path."""
        if path is None:
            path = os.path.join(self.tmp, "screen-%d.png" % int(time.time() * 1000))
        self.tool("import", "-display", self.display, "-window", "root", path)
        return path


def _parse_values(text, fmt):
    text = text.strip()
    if text == "":
        return []
    if fmt.startswith("8"):
        return _parse_strings(text)
    parts = [p.strip() for p in text.split(",")]
    if fmt.endswith("a"):
        return parts
    out = []
    for p in parts:
        try:
            out.append(int(p, 0))
        except ValueError:
            out.append(p)
    return out


def _parse_strings(text):
    values, i = [], 0
    while i < len(text):
        if text[i] != '"':
            i += 1
            continue
        i += 1
        buf = []
        while i < len(text) and text[i] != '"':
            if text[i] == "\\" and i + 1 < len(text):
                i += 1
            buf.append(text[i])
            i += 1
        values.append("".join(buf))
        i += 1
    return values


def _openbox_config(desktops):
    """The system's openbox configuration with our number of desktops, so
    the user's own configuration never leaks into a test."""
    for path in ("/etc/xdg/openbox/rc.xml", "/usr/share/openbox/rc.xml"):
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                text = f.read()
            text = re.sub(r"(<desktops>.*?<number>)\d+(</number>)", r"\g<1>%d\g<2>" % desktops, text, count=1,
                          flags=re.S)
            text = re.sub(r"<popupTime>\d+</popupTime>", "<popupTime>0</popupTime>", text)
            # No iconify animation: a minimised window keeps its place at once.
            return text.replace("<animateIconify>yes</animateIconify>", "<animateIconify>no</animateIconify>")
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<openbox_config xmlns="http://openbox.org/3.4/rc">\n'
            '  <theme><animateIconify>no</animateIconify></theme>\n'
            '  <desktops><number>%d</number><popupTime>0</popupTime></desktops>\n'
            '  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>\n'
            '</openbox_config>\n' % desktops)


class DesktopTestCase(unittest.TestCase):
    """A test case with a fresh desktop per test in self.desktop.

    SCREEN sets the screen size. When a test fails, a screenshot and the
    programs' logs are copied to $KOVA_X11_ARTIFACTS (when set) and their
    paths printed.
    """

    SCREEN = (1024, 768)
    DESKTOPS = 2

    def setUp(self):
        super().setUp()
        self.desktop = Desktop(size=self.SCREEN, desktops=self.DESKTOPS).start()
        self.addCleanup(self._close_desktop)

    def _close_desktop(self):
        try:
            if self._failed():
                self._save_artifacts()
        finally:
            self.desktop.close()

    def _failed(self):
        outcome = getattr(self, "_outcome", None)
        result = getattr(outcome, "result", None)
        if result is None:
            return False
        bad = list(getattr(result, "failures", [])) + list(getattr(result, "errors", []))
        return any(test is self for test, _ in bad) or not getattr(outcome, "success", True)

    def _save_artifacts(self):
        target = os.environ.get("KOVA_X11_ARTIFACTS")
        d = self.desktop
        try:
            shot = d.screenshot()
        except Exception as e:  # the screen may be gone with the failure
            shot = None
            sys.stderr.write("no screenshot: %s\n" % e)
        logs = os.path.join(d.tmp, "logs")
        if target:
            dest = os.path.join(target, self.id())
            os.makedirs(dest, exist_ok=True)
            if shot:
                shutil.copy(shot, dest)
            shutil.copytree(logs, os.path.join(dest, "logs"), dirs_exist_ok=True)
            sys.stderr.write("artifacts of %s in %s\n" % (self.id(), dest))
        else:
            for name in sorted(os.listdir(logs)):
                text = _read_text(os.path.join(logs, name)).strip()
                if text:
                    sys.stderr.write("--- %s ---\n%s\n" % (name, text[-3000:]))
