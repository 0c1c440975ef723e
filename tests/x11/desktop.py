"""A private X11 desktop for tests: Xvfb and a window manager on a free display.

Everything a test needs to run the real programs and look at the desktop the
way a user (or a pager) would: start programs with a temporary KOVA_HOME, read
root and window properties, find windows, wait for things with a deadline,
drive the pointer and keyboard, open small client windows, lay out monitors,
take screenshots, and tear it all down again, also when the test fails or is
killed.

Properties, geometry, input (XTEST) and monitors (RandR 1.5) go over one
persistent X connection per desktop (python3-xlib), so a poll costs a round
trip, not a process. Tools run only where a connection cannot do the job
cheaply: Xvfb, the window manager (openbox or icewm), xmessage for client
windows, xdotool for the odd window-manager request a test spells out, and
ImageMagick's import for screenshots.

    from desktop import Desktop, DesktopTestCase, wait_for

    with Desktop(size=(1024, 768)) as d:
        kova = d.run([d.program("kova")])
        bar = d.wait_for_client(cls="kova")
        d.wait_for(lambda: d.work_area()[3] == 768 - 56)

See README.md beside this file.
"""

import atexit
import collections
import ctypes
import json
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

try:
    from Xlib import X, XK
    from Xlib import display as xdisplay
    from Xlib import error as xerror
    from Xlib.ext import randr, xtest
    from Xlib.protocol import event, request, rq
except ImportError as e:  # a missing dependency fails every X11 test, loudly
    raise ImportError("the X11 tests need python-xlib (Debian: python3-xlib, which scripts/install-deps.sh installs) "
                      "importable by %s: %s. Through ctest the Python that has it is chosen at configure time; "
                      "by hand, run the tests with /usr/bin/python3." % (sys.executable, e)) from e

HERE = os.path.dirname(os.path.abspath(__file__))

# Loaded machines run slowly: every deadline is multiplied by this.
TIMEOUT_SCALE = float(os.environ.get("KOVA_X11_TIMEOUT_SCALE", "1") or "1")
DEFAULT_TIMEOUT = 30.0

# The Debian package of each tool the harness starts, for the message when one is missing.
PACKAGES = {
    "Xvfb": "xvfb",
    "openbox": "openbox",
    "icewm": "icewm",
    "i3": "i3-wm",
    "i3-msg": "i3-wm",
    "strace": "strace",
    "xdotool": "xdotool",
    "xmessage": "x11-utils",
    "xprop": "x11-utils",
    "xwininfo": "x11-utils",
    "import": "imagemagick",
    "dbus-daemon": "dbus",
    "dbus-send": "dbus",
    "prometheus-node-exporter": "prometheus-node-exporter",
    "prometheus": "prometheus",
}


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


def wait_for_value(get, expected, timeout=DEFAULT_TIMEOUT, interval=0.05, message=None):
    """Calls get until it returns expected, and returns it. Raises WaitTimeout
    after timeout seconds naming message, what was expected and what get
    returned last."""
    seen = []

    def matches():
        seen[:] = [get()]
        return seen[0] == expected

    try:
        wait_for(matches, timeout=timeout, interval=interval, message=message)
    except WaitTimeout:
        raise WaitTimeout("timed out after %.1f s waiting for %s: %r (last value: %r)"
                          % (timeout * TIMEOUT_SCALE, message or "a value", expected, seen[0])) from None
    return expected


def require(*tools):
    """Fails (DesktopError) unless every tool is on PATH, naming its Debian package."""
    for tool in tools:
        if not shutil.which(tool):
            raise DesktopError("%s is not installed (Debian package %s; scripts/install-deps.sh installs it)"
                               % (tool, PACKAGES.get(tool, tool)))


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


# --- the X connection ------------------------------------------------------------------

Monitor = collections.namedtuple("Monitor", "name x y width height primary")
Monitor.__doc__ = "A RandR monitor: its name, rectangle in device pixels and whether it is the primary one."
Monitor.rect = property(lambda m: (m.x, m.y, m.width, m.height))


class _SetMonitor(rq.Request):
    # RRSetMonitor, spelt out: python-xlib's own cannot pack its monitor record.
    _request = rq.Struct(
        rq.Card8("opcode"), rq.Opcode(43), rq.RequestLength(), rq.Window("window"),
        rq.Card32("name"), rq.Bool("primary"), rq.Bool("automatic"), rq.LengthOf("outputs", 2),
        rq.Int16("x"), rq.Int16("y"), rq.Card16("width"), rq.Card16("height"),
        rq.Card32("width_mm"), rq.Card32("height_mm"), rq.List("outputs", rq.Card32Obj))


# xdotool's names for the modifiers, so key("ctrl+q") reads as before.
_KEY_ALIASES = {"ctrl": "Control_L", "control": "Control_L", "alt": "Alt_L", "shift": "Shift_L",
                "super": "Super_L", "meta": "Meta_L"}
_CHAR_KEYS = {"\n": "Return", "\t": "Tab", " ": "space"}
_MAP_STATES = {X.IsUnmapped: "IsUnMapped", X.IsUnviewable: "IsUnviewable", X.IsViewable: "IsViewable"}


def _keysym_of(name):
    """The keysym of a key name ("Return", "a", "F4", "ctrl") or of one character."""
    name = _KEY_ALIASES.get(name.lower(), name) if len(name) > 1 else _CHAR_KEYS.get(name, name)
    keysym = XK.string_to_keysym(name)
    if keysym == X.NoSymbol and len(name) == 1:
        keysym = ord(name) if ord(name) < 0x100 else 0x01000000 | ord(name)
    if keysym == X.NoSymbol:
        raise DesktopError("no such key: %r" % name)
    return keysym


def _text(raw):
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("latin-1")


class _Connection:
    """One X connection that reads properties and geometry, and plays the user
    through XTEST. Every read answers None for a window that is gone."""

    def __init__(self, display_name):
        try:
            self.x = xdisplay.Display(display_name)
        except Exception as e:  # Xlib raises a few unrelated kinds here
            raise DesktopError("cannot connect to X display %s: %s" % (display_name, e))
        self.root = self.x.screen().root
        # Answers to _NET_WM_PING come to the root, to those who listen for
        # its structure changes (few: the screen's size).
        self.root.change_attributes(event_mask=X.StructureNotifyMask)
        self._atoms = {}
        self._names = {}
        if not self.x.has_extension("XTEST"):
            raise DesktopError("the X server has no XTEST extension")

    def close(self):
        try:
            self.x.close()
        except Exception:  # the server may be gone already
            pass

    def drain(self):
        # The server sends some events to every client (keymap changes);
        # nobody here reads them, so they are dropped to keep the queue short.
        while self.x.pending_events():
            self.x.next_event()

    def atom(self, name, create=False):
        """The atom of name, or 0 if it does not exist (and create is False)."""
        a = self._atoms.get(name)
        if a is None:
            a = self.x.intern_atom(name, only_if_exists=not create)
            if not a:
                return 0
            self._atoms[name] = a
            self._names[a] = name
        return a

    def atom_name(self, atom):
        name = self._names.get(atom)
        if name is None:
            name = self.x.get_atom_name(atom)
            self._names[atom] = name
        return name

    def window(self, wid):
        return self.x.create_resource_object("window", int(wid))

    def property(self, wid, name, fmt):
        """A property as a list (see Desktop.window_property), None if absent."""
        atom = self.atom(name)
        if not atom:
            return None
        try:
            r = self.window(wid).get_property(atom, X.AnyPropertyType, 0, 1 << 20)
        except xerror.XError:
            return None
        if r is None:
            return None
        if r.format == 8:
            parts = bytes(r.value).split(b"\0")
            if parts[-1] == b"":
                parts.pop()
            return [_text(p) for p in parts]
        values = [int(v) for v in r.value]
        if fmt.endswith("a"):
            return [self.atom_name(v) if v else "None" for v in values]
        if fmt.endswith("i") and r.format == 32:
            return [v - (1 << 32) if v >= 1 << 31 else v for v in values]
        return values

    def set_property(self, wid, name, type_name, fmt, values):
        self.window(wid).change_property(self.atom(name, create=True), self.atom(type_name, create=True), fmt, values)

    def info(self, wid):
        """Absolute place, size, map state and override-redirect of a window, or None."""
        try:
            w = self.window(wid)
            attrs = w.get_attributes()
            geo = w.get_geometry()
            bw = geo.border_width
            at = self.root.translate_coords(w, -bw, -bw)
        except xerror.XError:
            return None
        return {"x": at.x, "y": at.y, "width": geo.width, "height": geo.height,
                "map_state": _MAP_STATES.get(attrs.map_state), "override_redirect": bool(attrs.override_redirect)}

    def map_state(self, wid):
        try:
            return self.window(wid).get_attributes().map_state
        except xerror.XError:
            return None

    def children(self, wid=None):
        try:
            return [c.id for c in (self.window(wid) if wid else self.root).query_tree().children]
        except xerror.XError:
            return []

    # -- input --

    def motion(self, x, y):
        xtest.fake_input(self.x, X.MotionNotify, x=int(x), y=int(y))

    def button(self, button, press):
        xtest.fake_input(self.x, X.ButtonPress if press else X.ButtonRelease, int(button))

    def keycode(self, keysym):
        """(keycode, needs shift) of a keysym in the current keymap, or None."""
        for code, index in self.x.keysym_to_keycodes(keysym):
            if index in (0, 1):
                return code, index == 1
        return None

    def key_event(self, code, press):
        xtest.fake_input(self.x, X.KeyPress if press else X.KeyRelease, code)

    def sync(self):
        self.x.sync()
        self.drain()

    def answers_ping(self, wid):
        return "_NET_WM_PING" in (self.property(wid, "WM_PROTOCOLS", "32a") or [])

    def client_of(self, wid):
        """The client window in a top-level window (itself, or the one inside
        a window manager's frame), or None."""
        todo = [wid]
        while todo:
            w = todo.pop(0)
            if self.property(w, "WM_STATE", "32c") is not None or self.answers_ping(w):
                return w
            todo.extend(self.children(w))
        return None

    def ping(self, wid, timeout):
        """Sends _NET_WM_PING to a client and waits for its answer: once it
        comes, the client has read every event the server sent it before.
        False if the window went away first (a client that closes the
        window on the input never answers for it) or no answer came in time."""
        self._pings = getattr(self, "_pings", 0) + 1
        serial = self._pings
        protocols = self.atom("WM_PROTOCOLS", create=True)
        ping = self.atom("_NET_WM_PING", create=True)
        try:
            message = event.ClientMessage(window=wid, client_type=protocols, data=(32, [ping, serial, wid, 0, 0]))
            # A window gone meanwhile is no error: the wait below notices it.
            self.window(wid).send_event(message, event_mask=0, onerror=xerror.CatchError())
            self.x.flush()
            deadline = time.monotonic() + timeout
            while True:
                while self.x.pending_events():
                    e = self.x.next_event()
                    if (isinstance(e, event.ClientMessage) and e.client_type == protocols and e.data[1][0] == ping
                            and e.data[1][1] == serial):
                        return True
                left = deadline - time.monotonic()
                if left <= 0 or self.map_state(wid) is None:
                    return False
                select.select([self.x.fileno()], [], [], min(left, 0.05))
        finally:
            self.drain()


# --- the desktop -----------------------------------------------------------------------

WINDOW_MANAGERS = ("openbox", "icewm", "i3")


def _bounding_size(monitors):
    return (max(x + w for x, y, w, h in monitors), max(y + h for x, y, w, h in monitors))


class Desktop:
    """Xvfb and a window manager on a display of their own.

    size: screen size in device pixels (default 1024 x 768); with monitors,
    the largest the screen may grow to (default: just large enough for
    them), the screen itself being their bounding box. depth: colour depth;
    desktops: how many virtual desktops the window manager offers (i3 makes
    its workspaces as they are used); wm: "openbox", "icewm", "i3", or None
    (or False) for a bare X server (True means openbox); dpi: the X server's resolution (96: 15 twips make one logical
    pixel).

    The scale of the programs: scale=2 gives them QT_SCALE_FACTOR=2;
    xft_dpi=192 puts Xft.dpi into the X resources, from which Qt takes its
    scale as a desktop's settings would set it. Either way d.scale is the
    number of device pixels per logical pixel.

    monitors: a list of (x, y, width, height) RandR 1.5 monitors in device
    pixels, primary the index of the primary one; set_monitors() changes
    them while programs run. Without monitors the X server shows one
    monitor, the whole screen (not marked primary).
    """

    def __init__(self, size=None, depth=24, desktops=2, wm="openbox", dpi=96, scale=None, xft_dpi=None,
                 monitors=None, primary=0):
        if wm is True:
            wm = "openbox"
        if wm and wm not in WINDOW_MANAGERS:
            raise ValueError("wm must be one of %s or None, not %r" % (WINDOW_MANAGERS, wm))
        self.monitor_layout = [tuple(m) for m in monitors] if monitors else None
        self.primary = primary
        if size is None:
            size = _bounding_size(self.monitor_layout) if self.monitor_layout else (1024, 768)
        self.size = tuple(size)
        self.max_size = self.size
        self._crtc_off = False
        self.depth = depth
        self.desktops = desktops
        self.wm = wm or None
        self.with_wm = bool(self.wm)
        self.dpi = dpi
        self.scale_factor = scale
        self.xft_dpi = xft_dpi
        self.display = None
        self.tmp = None
        self.kova_home = None
        self.env = None
        self._x = None
        self._xvfb = None
        self._wm = None
        self._procs = []
        self._clients = 0
        self._spawned = 0
        self._closed = False

    @property
    def wm_pid(self):
        """The window manager's process id, or None without one."""
        return self._wm.popen.pid if self._wm is not None else None

    @property
    def scale(self):
        """Device pixels per logical pixel for the programs started here."""
        return (self.scale_factor or 1) * ((self.xft_dpi or 96) / 96)

    # -- lifecycle ------------------------------------------------------------------

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.close()
        return False

    def start(self):
        _install_signal_handlers()
        require("Xvfb")
        if self.wm:
            require(self.wm)
        self.tmp = tempfile.mkdtemp(prefix="kova-x11-")
        self.kova_home = os.path.join(self.tmp, "home")
        os.makedirs(self.kova_home)
        os.makedirs(os.path.join(self.tmp, "logs"))
        runtime = os.path.join(self.tmp, "runtime")
        os.makedirs(runtime, mode=0o700)
        _live_desktops.append(self)
        try:
            self._start_xvfb()
            self._x = _Connection(self.display)
            if self.monitor_layout:
                self.set_monitors(self.monitor_layout, self.primary)
            if self.xft_dpi:
                self._x.set_property(self._x.root.id, "RESOURCE_MANAGER", "STRING", 8,
                                     b"Xft.dpi:\t%d\n" % int(self.xft_dpi))
                self._x.sync()
            self.env = self._make_env(runtime)
            if self.wm:
                self._start_wm()
        except BaseException:
            self.close()
            raise
        return self

    def _make_env(self, runtime):
        env = dict(os.environ)
        for key in ("WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "DESKTOP_STARTUP_ID", "QT_SCALE_FACTOR",
                    "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_FONT_DPI",
                    "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY",
                    "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANGUAGE"):
            env.pop(key, None)
        env.update({
            "DISPLAY": self.display,
            "QT_QPA_PLATFORM": "xcb",
            "KOVA_HOME": self.kova_home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),
            "XDG_CACHE_HOME": os.path.join(self.tmp, "cache"),
            "NO_AT_BRIDGE": "1",
            # The programs speak Japanese, whatever the locale the tests run
            # under; a test names another with env={"LANG": ...}.
            "LANG": "C.UTF-8",
        })
        if self.scale_factor:
            env["QT_SCALE_FACTOR"] = str(self.scale_factor)
        return env

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.tmp, "logs", "Xvfb.log"), "wb")
        w, h = self.size
        try:
            # -noreset: the server keeps its monitors and resources when the
            # last client leaves.
            popen = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx%d" % (w, h, self.depth),
                 "-dpi", str(self.dpi), "-nolisten", "tcp", "-noreset"],
                stdin=subprocess.DEVNULL, stdout=log, stderr=log, pass_fds=(write_end,),
                start_new_session=True, preexec_fn=_die_with_parent)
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
        if self.wm == "openbox":
            rc = os.path.join(self.tmp, "openbox-rc.xml")
            with open(rc, "w") as f:
                f.write(_openbox_config(self.desktops))
            argv, env = ["openbox", "--sm-disable", "--config-file", rc], self.env
        elif self.wm == "i3":
            config = os.path.join(self.tmp, "i3-config")
            with open(config, "w") as f:
                f.write(_I3_CONFIG)
            argv, env = ["i3", "-c", config], self.env
        else:
            config = os.path.join(self.tmp, "icewm")
            os.makedirs(config)
            with open(os.path.join(config, "preferences"), "w") as f:
                f.write(_icewm_preferences(self.desktops))
            # An empty private folder of its own: no user's settings, no start-up scripts.
            argv, env = ["icewm", "--config", os.path.join(config, "preferences")], dict(self.env, ICEWM_PRIVCFG=config)
        self._wm = self._spawn(argv, self.wm, capture=True, env=env, track=False)
        self.wait_for(self.wm_ready, timeout=60, message="%s to manage the screen" % self.wm)
        self._wait_for_wm_loop()

    def _wait_for_wm_loop(self):
        # A window manager publishes its properties before it has finished
        # starting (openbox listens for screen changes only later, and drops
        # requests that come before): once it answers a request from its
        # event loop, it is all there. The request changes nothing, so it is
        # sent again until the answer comes.
        x = self._x
        probe = x.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        request = event.ClientMessage(window=probe.id, data=(32, [0, 0, 0, 0, 0]),
                                      client_type=x.atom("_NET_REQUEST_FRAME_EXTENTS", create=True))

        def answered():
            if self.window_property(probe.id, "_NET_FRAME_EXTENTS") is not None:
                return True
            x.root.send_event(request, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
            x.sync()
            return False

        try:
            self.wait_for(answered, timeout=60, interval=0.1, message="%s to answer from its event loop" % self.wm)
        finally:
            probe.destroy()
            x.sync()

    def wm_ready(self):
        """True once a window manager announces itself as EWMH says and has
        published its work area."""
        if self._wm is not None and not self._wm.running():
            raise DesktopError("%s ended: %s" % (self.wm, self._wm.stderr()[-2000:]))
        check = self.root_property("_NET_SUPPORTING_WM_CHECK", "32x")
        if not check:
            return False
        if self.window_property(check[0], "_NET_SUPPORTING_WM_CHECK", "32x") != check:
            return False
        if self.wm == "i3":
            # i3 publishes no work area (it deletes one left behind); its
            # socket is announced once it listens.
            return bool(self.root_property("I3_SOCKET_PATH", "8u"))
        return bool(self.root_property("_NET_WORKAREA"))

    def close(self):
        """Stops every program started here, then the window manager and Xvfb,
        and removes the temporary folder (kept when KOVA_X11_KEEP is set).
        Safe to call twice."""
        if self._closed:
            return
        self._closed = True
        for p in reversed(self._procs):
            p.stop(timeout=5)
        if self._x is not None:
            self._x.close()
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
        except FileNotFoundError:
            require(argv[0])
            raise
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
        require(argv[0])
        r = subprocess.run(list(argv), env=self.env or dict(os.environ, DISPLAY=self.display),
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=timeout * TIMEOUT_SCALE)
        if check and r.returncode != 0:
            raise DesktopError("%s failed (%d): %s" % (" ".join(argv), r.returncode, r.stderr.decode(errors="replace")))
        return r.stdout.decode("utf-8", "replace")

    def i3(self, *message):
        """i3's answer (parsed JSON) to an IPC message sent with i3-msg, e.g.
        i3("-t", "get_workspaces")."""
        return json.loads(self.tool("i3-msg", *message))

    def i3_workspace_rect(self):
        """The focused i3 workspace's rectangle (x, y, w, h): the screen less
        what i3's docks take, where tiled windows go."""
        for ws in self.i3("-t", "get_workspaces"):
            if ws.get("focused"):
                r = ws["rect"]
                return (r["x"], r["y"], r["width"], r["height"])
        return None

    # -- properties -------------------------------------------------------------------

    def root_property(self, name, fmt="32c"):
        """A property of the root window; see window_property."""
        return self._x.property(self._x.root.id, name, fmt)

    def window_property(self, window, name, fmt="32c"):
        """A property as a list: numbers for 32c/32i/32x/32u formats (window
        ids with 32x, signed with 32i), atom names for 32a, strings for
        8s/8u. None when the property or the window does not exist."""
        return self._x.property(window, name, fmt)

    def window_properties(self, window, formats):
        """Several properties of one window: {name: fmt} -> {name: value}, absent ones left out."""
        values = {}
        for name, fmt in formats.items():
            v = self._x.property(window, name, fmt)
            if v is not None:
                values[name] = v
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
        """A window's {'x','y','width','height','map_state','override_redirect'}
        with x, y absolute (the outer corner, as xwininfo gives it) and
        map_state "IsViewable", "IsUnviewable" or "IsUnMapped"; None if it
        does not exist."""
        return self._x.info(window)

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
        return self._x.map_state(window) == X.IsViewable

    def is_minimized(self, window):
        return self.wm_state(window) == "Iconic" or "_NET_WM_STATE_HIDDEN" in self.window_state(window)

    def top_level_windows(self):
        """Every child of the root window (managed frames, override-redirect
        pop-ups, unmapped windows), bottom first."""
        return self._x.children()

    def popups(self):
        """Visible override-redirect top-level windows on the screen: menus,
        tool tips, drop-down lists (the window manager's hidden helper
        windows off the screen are left out)."""
        width, height = self.size
        found = []
        for w in self._x.children():
            try:
                attrs = self._x.window(w).get_attributes()
            except xerror.XError:
                continue
            if attrs.map_state != X.IsViewable or not attrs.override_redirect:
                continue
            i = self._x.info(w)
            if not i:
                continue
            if i["width"] <= 1 and i["height"] <= 1:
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
            if instance is not None or cls is not None:
                klass = self.window_property(w, "WM_CLASS", "8s") or []
                if instance is not None and (len(klass) < 1 or klass[0] != instance):
                    continue
                if cls is not None and (len(klass) < 2 or klass[1] != cls):
                    continue
            if title is not None:
                names = (self.window_property(w, "_NET_WM_NAME", "8u") or []) + \
                        (self.window_property(w, "WM_NAME", "8s") or [])
                if title not in names:
                    continue
            if pid is not None and (self.window_property(w, "_NET_WM_PID") or [None])[0] != pid:
                continue
            found.append(w)
        return found

    def windows_of(self, pid):
        """The viewable windows of the process pid (_NET_WM_PID) among the
        top-level windows and their children, managed or not: a window
        manager's dock need not be in its client list."""
        found = []
        for top in self._x.children():
            for w in [top] + self._x.children(top):
                if (self.window_property(w, "_NET_WM_PID") or [None])[0] == pid and self.is_viewable(w):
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

    # -- monitors ---------------------------------------------------------------------

    def monitors(self):
        """The monitors RandR shows to clients, primary first, as Monitor tuples."""
        reply = randr.get_monitors(self._x.root, True)
        found = [Monitor(self._x.atom_name(m.name), m.x, m.y, m.width_in_pixels, m.height_in_pixels,
                         bool(m.primary)) for m in reply.monitors]
        return sorted(found, key=lambda m: not m.primary)

    def primary_monitor(self):
        """(x, y, width, height) of the primary monitor (the first one if none is marked)."""
        return self.monitors()[0].rect

    def set_monitors(self, monitors, primary=0):
        """Replaces the monitors by (x, y, width, height) rectangles, primary
        being the index of the primary one, in one step, as plugging,
        unplugging, moving or resizing a screen does: the screen becomes as
        large as the monitors' bounding box (at most the size the desktop
        was made with), and programs and the window manager see the change."""
        monitors = [tuple(int(v) for v in m) for m in monitors]
        width, height = _bounding_size(monitors)
        if width > self.max_size[0] or height > self.max_size[1]:
            raise ValueError("monitors %r need a %dx%d screen; this desktop was made for at most %dx%d"
                             % ((monitors, width, height) + tuple(self.max_size)))
        for m in monitors:
            if m[0] < 0 or m[1] < 0 or m[2] <= 0 or m[3] <= 0:
                raise ValueError("monitor %r is not a rectangle on the screen" % (m,))
        x = self._x
        root = x.root
        opcode = x.x.display.get_extension_major("RANDR")
        if not self._crtc_off:
            # Xvfb's one CRTC would show as a monitor of its own and pins the
            # screen's size; off, the screen may shrink and grow, and the
            # monitors given are the only ones.
            res = randr.get_screen_resources(root)
            for crtc in res.crtcs:
                r = randr.set_crtc_config(root, crtc, res.config_timestamp, 0, 0, 0, randr.Rotate_0, [])
                if r.status != 0:
                    raise DesktopError("the X server kept its CRTC on (status %d)" % r.status)
            self._crtc_off = True
        caught = xerror.CatchError()
        x.x.grab_server()
        try:
            for m in randr.get_monitors(root, False).monitors:
                randr.DeleteMonitor(display=x.x.display, onerror=caught, opcode=opcode, window=root, name=m.name)
            if (width, height) != tuple(self.size):
                randr.SetScreenSize(display=x.x.display, onerror=caught, opcode=opcode, window=root, width=width,
                                    height=height, width_in_millimeters=round(width * 25.4 / self.dpi),
                                    height_in_millimeters=round(height * 25.4 / self.dpi))
            for i, (mx, my, mw, mh) in enumerate(monitors):
                _SetMonitor(display=x.x.display, onerror=caught, opcode=opcode, window=root,
                            name=x.atom("KOVA-TEST-%d" % i, create=True), primary=(i == primary), automatic=False,
                            x=mx, y=my, width=mw, height=mh, width_mm=round(mw * 25.4 / self.dpi),
                            height_mm=round(mh * 25.4 / self.dpi), outputs=[])
        finally:
            x.x.ungrab_server()
            x.sync()
        if caught.get_error():
            raise DesktopError("the X server refused the monitors %r: %s" % (monitors, caught.get_error()))
        self.size = (width, height)
        self.monitor_layout = monitors
        self.primary = primary

    # -- windows of the harness's own ---------------------------------------------------

    def dock_window(self, rect, strut=None, name="panel", colour=0x000000):
        """Maps a dock window of the harness's own at rect (x, y, width,
        height), like a panel, with the given _NET_WM_STRUT_PARTIAL (12
        values) if any, filled with colour (0xRRGGBB), and returns its id;
        destroy_window removes it."""
        x, y, w, h = rect
        win = self._x.root.create_window(x, y, w, h, 0, X.CopyFromParent, background_pixel=colour)
        win.set_wm_name(name)
        win.set_wm_class(name, "KovaTestPanel")
        win.set_wm_normal_hints(flags=1 | 4 | 8 | 16 | 32, x=x, y=y, width=w, height=h, min_width=w,
                                min_height=h, max_width=w, max_height=h)  # USPosition, PPosition, PSize, min, max
        self._x.set_property(win.id, "_NET_WM_WINDOW_TYPE", "ATOM", 32, [self._x.atom("_NET_WM_WINDOW_TYPE_DOCK",
                                                                                     create=True)])
        if strut:
            self._x.set_property(win.id, "_NET_WM_STRUT_PARTIAL", "CARDINAL", 32, list(strut))
            self._x.set_property(win.id, "_NET_WM_STRUT", "CARDINAL", 32, list(strut[:4]))
        win.map()
        self._x.sync()
        return win.id

    def cover(self, rect, colour=0x000000):
        """Maps a plain window over everything at rect (x, y, width, height),
        out of the window manager's hands, and returns its id; uncover()
        removes it. What lies under it loses its pixels there, as under any
        window, and is exposed when it goes."""
        x, y, w, h = rect
        win = self._x.root.create_window(x, y, w, h, 0, X.CopyFromParent, background_pixel=colour,
                                         override_redirect=True)
        win.map()
        self._x.sync()
        self.wait_for(lambda: self.is_viewable(win.id), message="the cover to show")
        return win.id

    def uncover(self, window):
        """Removes a window made by cover()."""
        self._x.window(window).destroy()
        self._x.sync()

    def destroy_window(self, window):
        """Destroys a window made by dock_window and waits until the window
        manager has let it go. The id is never handed out again: python-xlib
        would give it to the next window at once, and a window manager still
        unmanaging the old one would then move the new one to the old place."""
        w = self._x.window(window)
        request.DestroyWindow(display=w.display, window=w.id)
        self._x.sync()
        self.wait_for(lambda: window not in self.client_list(),
                      message="the window manager to let window 0x%x go" % window)

    # -- waiting ----------------------------------------------------------------------

    def wait_for(self, predicate, timeout=DEFAULT_TIMEOUT, interval=0.05, message=None):
        return wait_for(predicate, timeout=timeout, interval=interval, message=message)

    def wait_for_value(self, get, expected, timeout=DEFAULT_TIMEOUT, interval=0.05, message=None):
        return wait_for_value(get, expected, timeout=timeout, interval=interval, message=message)

    # -- input ------------------------------------------------------------------------

    # Input goes through XTEST on the harness's connection. Each action ends
    # when the programs it reaches have read it: the client under the
    # pointer and the one with the focus answer a _NET_WM_PING sent after
    # it (where they take part in that protocol, as every Qt window does).
    # Without that wait Qt may read a click together with the pointer's
    # next move and place the release where the pointer went next.
    def _settle(self):
        self._x.sync()
        targets = []
        under = self._x.root.query_pointer().child
        focus = self.input_focus()
        for top in (under.id if under else 0, self._top_level_of(focus)):
            client = self._x.client_of(top) if top else None
            if client and client not in targets and self._x.answers_ping(client):
                targets.append(client)
        for client in targets:
            if not self._x.ping(client, DEFAULT_TIMEOUT * TIMEOUT_SCALE) and self._x.info(client):
                raise WaitTimeout("window 0x%x did not take the input within %.0f s (no answer to _NET_WM_PING)"
                                  % (client, DEFAULT_TIMEOUT * TIMEOUT_SCALE))

    def _top_level_of(self, window):
        """The child of the root that holds window, or 0."""
        root = self._x.root.id
        while window and window not in (root, X.PointerRoot):
            try:
                parent = self._x.window(window).query_tree().parent.id
            except xerror.XError:
                return 0
            if parent == root:
                return window
            window = parent
        return 0

    def move(self, x, y):
        self._x.motion(x, y)
        self._settle()

    def click(self, x, y, button=1):
        """Moves the pointer to (x, y) on the screen and clicks; button 3 is the right one."""
        self._x.motion(x, y)
        self._x.button(button, True)
        self._x.button(button, False)
        self._settle()

    def key(self, *keys, window=None):
        """Presses key combinations ("ctrl+q", "Escape", "Return") in order.
        With window, xdotool sends them to that window instead of the focus."""
        if window is not None:
            self.tool(*(["xdotool", "key", "--window", str(int(window))] + list(keys)))
            return
        for combo in keys:
            parts = combo.split("+")
            if "" in parts:  # "+" alone is the plus key, "ctrl++" ctrl and plus
                parts = [p for p in parts if p] + ["plus"]
            self._press_together([_keysym_of(p) for p in parts])

    def key_down(self, key):
        self._x.key_event(self._code_of(_keysym_of(key)), True)
        self._settle()

    def key_up(self, key):
        self._x.key_event(self._code_of(_keysym_of(key)), False)
        self._settle()

    def type_text(self, text):
        """Types text into the focused window, one key at a time (characters
        of the keyboard map only: a US keyboard's)."""
        for ch in text:
            self._press_together([_keysym_of(ch)])

    def _code_of(self, keysym):
        found = self._x.keycode(keysym)
        if found is None:
            raise DesktopError("no key for keysym 0x%x in the keymap" % keysym)
        return found[0]

    def _press_together(self, keysyms):
        shift = self._code_of(XK.XK_Shift_L)
        pressed = []
        for keysym in keysyms:
            found = self._x.keycode(keysym)
            if found is None:
                raise DesktopError("no key for keysym 0x%x in the keymap" % keysym)
            code, needs_shift = found
            if needs_shift and shift not in pressed:
                self._x.key_event(shift, True)
                pressed.append(shift)
            self._x.key_event(code, True)
            pressed.append(code)
        for code in reversed(pressed):
            self._x.key_event(code, False)
        self._settle()

    def input_focus(self):
        """The window that has the keyboard focus (0 for none)."""
        focus = self._x.x.get_input_focus().focus
        return focus if isinstance(focus, int) else focus.id

    def has_focus(self, window):
        """Whether the keyboard focus is on window or on a window inside it."""
        w = self.input_focus()
        while w and w != self._x.root.id:
            if w == window:
                return True
            try:
                w = self._x.window(w).query_tree().parent.id
            except xerror.XError:
                return False
        return False

    def wait_for_focus(self, window, timeout=DEFAULT_TIMEOUT):
        """Waits until keys go to window: the window manager gives the focus
        on its own time after a window shows or is clicked, and keys pressed
        before then go elsewhere."""
        self.wait_for(lambda: self.has_focus(window), timeout=timeout,
                      message="the keyboard focus on window 0x%x" % window)

    def pointer(self):
        """The pointer position (x, y)."""
        p = self._x.root.query_pointer()
        return p.root_x, p.root_y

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

    def pixels(self, x, y, width, height):
        """The screen's pixels in a rectangle as rows of (r, g, b), read over
        the connection (cheap enough to poll). On a 16-bit screen each 5- or
        6-bit colour is widened to 8 bits, its top bits repeated below."""
        if self.depth not in (16, 24, 32):
            raise DesktopError("pixels() reads 16-, 24- and 32-bit screens only")
        image = self._x.root.get_image(int(x), int(y), int(width), int(height), X.ZPixmap, 0xFFFFFFFF)
        data = bytes(image.data)
        stride = len(data) // height
        msb = self._x.x.display.info.image_byte_order == X.MSBFirst
        rows = []
        if self.depth == 16:
            for r in range(height):
                row = data[r * stride:r * stride + 2 * width]
                words = [(row[i] << 8 | row[i + 1]) if msb else (row[i + 1] << 8 | row[i]) for i in range(0, 2 * width, 2)]
                rows.append([((v >> 8 & 0xF8) | (v >> 13), (v >> 3 & 0xFC) | (v >> 9 & 0x03), (v << 3 & 0xF8) | (v >> 2 & 0x07))
                             for v in words])
            return rows
        for r in range(height):
            row = data[r * stride:r * stride + 4 * width]
            if msb:
                rows.append([(row[i + 1], row[i + 2], row[i + 3]) for i in range(0, 4 * width, 4)])
            else:
                rows.append([(row[i + 2], row[i + 1], row[i]) for i in range(0, 4 * width, 4)])
        return rows

    def screenshot(self, path=None):
        """Saves the whole screen as PNG and returns the path."""
        if path is None:
            path = os.path.join(self.tmp, "screen-%d.png" % int(time.time() * 1000))
        self.tool("import", "-display", self.display, "-window", "root", path)
        return path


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


# i3 as installed, less everything a user adds: no i3bar (no bar block), no
# programs started, no key bindings; windows open tiled, as they do by default.
_I3_CONFIG = """# i3 config file (v4)
font pango:monospace 8
floating_modifier Mod1
focus_follows_mouse no
"""


def _icewm_preferences(desktops):
    """icewm with its task bar at the bottom and nothing that polls the
    machine or pops up on its own."""
    names = ", ".join('" %d "' % (i + 1) for i in range(desktops))
    return ("WorkspaceNames=%s\n"
            "ShowTaskBar=1\nTaskBarAtTop=0\nTaskBarAutoHide=0\nTaskBarDoubleHeight=0\n"
            "TaskBarShowClock=0\nTaskBarShowCPUStatus=0\nTaskBarShowMEMStatus=0\nTaskBarShowNetStatus=0\n"
            "TaskBarShowMailboxStatus=0\nTaskBarShowAPMStatus=0\n"
            "FocusRequestFlashTime=0\nShowSettingsMenu=0\n" % names)


class DesktopTestCase(unittest.TestCase):
    """A test case with a fresh desktop per test in self.desktop.

    SCREEN sets the screen size (None: large enough for MONITORS), DEPTH its
    colour depth, DESKTOPS the number of virtual desktops, WM the window
    manager, SCALE and XFT_DPI the programs' scale, MONITORS and PRIMARY the
    monitors (see Desktop). When a test fails, a screenshot and the programs' logs are copied to
    $KOVA_X11_ARTIFACTS (when set) and their paths printed, or the logs
    written to standard error.
    """

    SCREEN = (1024, 768)
    DEPTH = 24
    DESKTOPS = 2
    WM = "openbox"
    SCALE = None
    XFT_DPI = None
    MONITORS = None
    PRIMARY = 0

    def setUp(self):
        super().setUp()
        self.desktop = Desktop(size=self.SCREEN, depth=self.DEPTH, desktops=self.DESKTOPS, wm=self.WM,
                               scale=self.SCALE, xft_dpi=self.XFT_DPI, monitors=self.MONITORS,
                               primary=self.PRIMARY).start()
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
