#!/usr/bin/env python3
"""What a meter costs the machine: KOVA side by side with polybar, GKrellM and conky, and the floor.

Each program runs alone on a fresh virtual desktop (Xvfb + openbox + a session
message bus), set to show the same figures (memory, swap, processor, the root
file system) at the same interval, 1 s and 100 ms. The floor is a bare C loop
(bench/floor.c) that reads what KOVA's gauges need at the same interval (one
pread of /proc/meminfo and of /proc/stat from files kept open, one statvfs per
drive) and draws nothing: no program can show those figures for less. The
bare X11 meter (bench/floor-x11.c) is the least a windowed pie-gauge bar can do:
the same reads, and for each of its five gauges whose whole percent changed one
PutImage of a picture drawn once at start, then one flush; no toolkit, no text.

So that the gauges move as they do on a working machine, a small load runs
during every measurement, the same for every program: a process that is busy
for 0.1 or 0.3 s in every 0.7 s and holds 1 % of the memory every other
cycle (--gauges still measures without it). For each run the script reports:

  - the processor time the program itself used, in ms per minute (schedstat);
  - the processor time the X server used meanwhile (it does the drawing a
    client asks for), in ms per minute; the floor has no window, so none;
  - the program's memory at the end, from /proc/PID/smaps_rollup, three ways:
    private dirty (pages only this program wrote: what it really costs),
    PSS (its share of every page it maps, shared ones divided among their
    users) and RSS (every page it maps, shared or not, clean or not). RSS is
    given for comparison only: clean library pages count in it in full,
    though they are shared and can be dropped and read again at any time;
    a program is judged by its private dirty memory and its PSS;
  - the time from start to its window being mapped (viewable), and the
    processor time it used until then.

polybar's timed modules sleep until the next whole interval and then half a
second more, so it never samples faster than every interval + 0.5 s: set to
0.1 s it reads its files every 0.6 s (seen with strace on polybar 3.6). Its
row at short intervals is that slower program; the report says so.

Every combination runs --repeat times (2 by default), interleaved; the script
prints every run, then one table of the means (program columns, with KOVA's
ratio to the best peer and to the bare X11 meter), the same by interval, and
how KOVA stands against the peers and the floors. The peers are Debian
packages; bench/install-peers.sh installs what is missing (the script runs it
when something is).

    bench/peers.py                       # the kova of build/release (scripts/run-kova.sh builds it)
    bench/peers.py --kova build/rel/bin/kova --duration 20 --repeat 1 --gauges both

Build KOVA without sanitizers for figures (a sanitized program is several
times slower and larger), and measure on a machine with nothing else running.
"""

import argparse
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
# command: Debian package
NEEDED = {"conky": "conky-std", "gkrellm": "gkrellm", "polybar": "polybar", "Xvfb": "xvfb", "openbox": "openbox",
          "xdotool": "xdotool", "xprop": "x11-utils", "dbus-daemon": "dbus", "cc": "gcc"}
PROGRAMS = ["kova", "polybar", "gkrellm", "conky", "floor-x11", "floor"]
TITLES = {"kova": "KOVA", "polybar": "polybar", "gkrellm": "GKrellM", "conky": "conky", "floor-x11": "bare X11",
          "floor": "floor"}
PEERS = ("polybar", "gkrellm", "conky")
# The bare X11 meter names its window nowhere: it is the top-level window that
# appears after it starts.
NEW_WINDOW = ""
SCREEN = (1280, 800)
WARMUP = 3.0  # seconds after the window is mapped before measuring


# --- set-up -------------------------------------------------------------------------------

def missing_commands():
    return sorted(cmd for cmd in NEEDED if not shutil.which(cmd))


def ensure_packages(install):
    missing = missing_commands()
    if missing and install:
        print("missing %s: running bench/install-peers.sh ..." % ", ".join(missing), flush=True)
        subprocess.run([os.path.join(HERE, "install-peers.sh")], check=False)
        missing = missing_commands()
    if missing:
        sys.exit("missing: %s\n(Debian packages %s; bench/install-peers.sh installs them)"
                 % (", ".join(missing), " ".join(sorted({NEEDED[c] for c in missing}))))


def find_kova(given):
    if given:
        return os.path.abspath(given)
    for build in ("release", "rel", "bench", "bar", "test"):
        path = os.path.join(ROOT, "build", build, "bin", "kova")
        if os.access(path, os.X_OK):
            return path
    sys.exit("no kova built: run scripts/run-kova.sh once, or pass --kova")


def sanitized(binary):
    out = subprocess.run(["ldd", binary], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    return "libasan" in out


def build_floors(tmp):
    """{"floor": path, "floor-x11": path}, built from bench/ with the C compiler."""
    floors = {}
    for name, libs in (("floor", []), ("floor-x11", ["-lxcb", "-lm"])):
        floors[name] = os.path.join(tmp, name)
        subprocess.run(["cc", "-O2", "-o", floors[name], os.path.join(HERE, name + ".c")] + libs, check=True)
    return floors


# --- the load that makes the gauges move --------------------------------------------------

def load_child():
    """Busy for 0.1 or 0.3 s in every 0.7 s; every other cycle holds 1 % of the memory (at most 256 MiB)."""
    with open("/proc/meminfo") as f:
        total = next(int(line.split()[1]) for line in f if line.startswith("MemTotal:")) * 1024
    size = min(total // 100, 256 << 20)
    held = None
    cycle = 0
    start = time.monotonic()
    parent = os.getppid()
    while os.getppid() == parent:  # a measurement that was killed takes its load with it
        long_cycle = cycle % 2 == 0
        held = bytearray(size) if long_cycle else None  # bytearray writes every page
        busy_until = start + (0.3 if long_cycle else 0.1)
        while time.monotonic() < busy_until:
            pass
        start += 0.7
        time.sleep(max(0.0, start - time.monotonic()))
        cycle += 1


class Load:
    def __init__(self, on):
        self.proc = None
        if on:
            self.proc = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--load-child"],
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)


# --- what a process costs -----------------------------------------------------------------

def cpu_ns(pid):
    """Processor time of every thread of pid so far, in ns."""
    total = 0
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except FileNotFoundError:
        return None
    for tid in tasks:
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            continue
        except (OSError, ValueError, IndexError):
            return cpu_ns_from_stat(pid)
    return total


def cpu_ns_from_stat(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime + stime
    return ticks * 1_000_000_000 // os.sysconf("SC_CLK_TCK")


MEMORY_FIELDS = {"Private_Dirty:": "dirty", "Pss:": "pss", "Rss:": "rss"}


def memory_mib(pid):
    """{"dirty", "pss", "rss"} of pid in MiB, from /proc/PID/smaps_rollup."""
    found = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            parts = line.split()
            if parts and parts[0] in MEMORY_FIELDS:
                found[MEMORY_FIELDS[parts[0]]] = int(parts[1]) / 1024.0
    missing = sorted(set(MEMORY_FIELDS.values()) - set(found))
    if missing:
        raise RuntimeError("/proc/%d/smaps_rollup lacks %s" % (pid, ", ".join(missing)))
    return found


# --- a virtual desktop --------------------------------------------------------------------

class Desktop:
    def __init__(self, tmp):
        self.tmp = tmp
        self.xvfb = None
        self.wm = None
        self.bus = None
        self.display = None
        self.env = None

    def start(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN, "-dpi", "96", "-nolisten",
             "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        data = b""
        deadline = time.monotonic() + 30
        while not data.endswith(b"\n"):
            if time.monotonic() > deadline or self.xvfb.poll() is not None:
                raise RuntimeError("Xvfb did not start")
            if select.select([read_end], [], [], 0.5)[0]:
                data += os.read(read_end, 64)
        os.close(read_end)
        self.display = ":" + data.decode().strip()
        home = os.path.join(self.tmp, "home")
        os.makedirs(home, exist_ok=True)
        self.env = dict(os.environ, DISPLAY=self.display, HOME=home, QT_QPA_PLATFORM="xcb",
                        XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_RUNTIME_DIR=self.runtime(),
                        NO_AT_BRIDGE="1")
        for key in ("WAYLAND_DISPLAY", "XAUTHORITY", "QT_SCALE_FACTOR", "SESSION_MANAGER"):
            self.env.pop(key, None)
        # A desktop session has its own message bus; without one, every Qt or
        # GTK program would start a bus of its own at its first window.
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"], env=self.env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                    text=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().strip()
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        while "_NET_SUPPORTING_WM_CHECK(WINDOW)" not in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"):
            if time.monotonic() > deadline:
                raise RuntimeError("openbox did not start")
            time.sleep(0.05)
        return self

    def runtime(self):
        path = os.path.join(self.tmp, "runtime")
        os.makedirs(path, mode=0o700, exist_ok=True)
        return path

    def x(self, *argv):
        return subprocess.run(list(argv), env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True).stdout

    def top_level(self):
        return set(self.x("xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", "").split())

    def visible(self, cls, before=frozenset()):
        if cls == NEW_WINDOW:
            return self.top_level() - before
        return self.x("xdotool", "search", "--onlyvisible", "--class", cls).split()

    def close(self):
        for p in (self.wm, self.bus, self.xvfb):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()


# --- the programs, set to show the same figures -------------------------------------------

def prepare(name, tmp, interval_ms, kova, floors=None):
    """(argv, extra environment, window class) of one program, its configuration written under tmp."""
    seconds = interval_ms / 1000.0
    if name == "floor":
        return [floors["floor"], str(interval_ms), "/"], {}, None
    if name == "floor-x11":
        return [floors["floor-x11"], str(interval_ms)], {}, NEW_WINDOW
    if name == "kova":
        home = os.path.join(tmp, "kova-home")
        os.makedirs(home, exist_ok=True)
        skins = os.path.join(os.path.dirname(kova), "Skin")
        if os.path.isdir(skins):
            shutil.copytree(skins, os.path.join(home, "Skin"), dirs_exist_ok=True)
        for ini in ("Memory.ini", "CPU.ini", "Drive.ini"):
            with open(os.path.join(home, ini), "w") as f:
                f.write("[Main]\nInterval=%d\n" % interval_ms)
                if ini == "Drive.ini":
                    f.write("[/]\n")  # the drives are the file's sections: the root file system, as the peers show
        return [kova], {"KOVA_HOME": home}, "kova"
    if name == "conky":
        conf = os.path.join(tmp, "conky.conf")
        with open(conf, "w") as f:
            f.write("""conky.config = {
    out_to_x = true, out_to_console = false, own_window = true, own_window_type = 'dock',
    alignment = 'top_right', minimum_width = 60, double_buffer = true, use_xft = true,
    font = 'DejaVu Sans:bold:size=8', update_interval = %s, total_run_times = 0,
    background = false,
}
conky.text = [[
Phys ${memperc}%%
Swap ${swapperc}%%
CPU ${cpu cpu0}%%
/ ${fs_used_perc /}%%
]]
""" % seconds)
        return ["conky", "-c", conf], {}, "conky"
    if name == "gkrellm":
        home = os.path.join(tmp, "home")
        os.makedirs(os.path.join(home, ".gkrellm2"), exist_ok=True)
        with open(os.path.join(home, ".gkrellm2", "user-config"), "w") as f:
            f.write("update_HZ %d\nallow_multiple_instances 1\n" % max(1, round(1 / seconds)))
        return ["gkrellm"], {"HOME": home}, "gkrellm"
    if name == "polybar":
        conf = os.path.join(tmp, "polybar.ini")
        with open(conf, "w") as f:
            f.write("""[bar/meter]
bottom = true
height = 24
font-0 = DejaVu Sans:size=9;2
modules-right = memory cpu fs
module-margin = 1

[module/memory]
type = internal/memory
interval = {s}
label = Phys %percentage_used%% Swap %percentage_swap_used%%

[module/cpu]
type = internal/cpu
interval = {s}
label = CPU %percentage%%

[module/fs]
type = internal/fs
mount-0 = /
interval = {s}
label-mounted = / %percentage_used%%
""".replace("{s}", str(seconds)))
        return ["polybar", "-q", "-c", conf, "meter"], {}, "polybar"
    raise ValueError(name)


def stop(proc):
    if proc and proc.poll() is None:
        os.killpg(proc.pid, signal.SIGTERM)
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()


def measure(name, interval_ms, duration, kova, floors, moving):
    tmp = tempfile.mkdtemp(prefix="kova-peers-")
    desktop = None
    proc = None
    load = None
    try:
        argv, extra, cls = prepare(name, tmp, interval_ms, kova, floors)
        env = dict(os.environ, **extra)
        before = frozenset()
        if cls is not None:
            desktop = Desktop(tmp).start()
            env = dict(desktop.env, **extra)
            before = frozenset(desktop.top_level())
        load = Load(moving)
        start = time.monotonic()
        proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        mapped_ms = None
        cpu_before_map_ms = None
        if cls is not None:
            while not desktop.visible(cls, before):
                if proc.poll() is not None:
                    raise RuntimeError("%s ended at start (%d)" % (name, proc.returncode))
                if time.monotonic() - start > 60:
                    raise RuntimeError("%s showed no window" % name)
                time.sleep(0.005)
            mapped_ms = (time.monotonic() - start) * 1000
            cpu_before_map_ms = cpu_ns(proc.pid) / 1e6
        time.sleep(WARMUP)
        x_pid = desktop.xvfb.pid if desktop else None
        own0, x0, t0 = cpu_ns(proc.pid), cpu_ns(x_pid) if x_pid else 0, time.monotonic()
        time.sleep(duration)
        own1, x1, t1 = cpu_ns(proc.pid), cpu_ns(x_pid) if x_pid else 0, time.monotonic()
        if proc.poll() is not None:
            raise RuntimeError("%s ended while measured" % name)
        memory = memory_mib(proc.pid)
        per_minute = 60.0 / (t1 - t0) / 1e6
        return dict(memory, own=(own1 - own0) * per_minute, x=(x1 - x0) * per_minute, mapped=mapped_ms,
                    cpu_before_map=cpu_before_map_ms)
    finally:
        stop(proc)
        if load:
            load.stop()
        if desktop:
            desktop.close()
        shutil.rmtree(tmp, ignore_errors=True)


# --- report -------------------------------------------------------------------------------

def interval_text(ms):
    return "%g s" % (ms / 1000.0)


def summary(results, programs, intervals):
    """The figures side by side: a row a figure, a column a program, then KOVA against the best peer and
    against the bare X11 meter (KOVA / other: below 1 is KOVA lighter or faster)."""
    def values(name, key, interval=None):
        return [r[key] for (n, i), rs in results.items() if n == name and interval in (None, i) for r in rs
                if r[key] is not None]

    def mean(name, key, interval=None):
        v = values(name, key, interval)
        return statistics.mean(v) if v else None

    def total(name, interval):
        own, x = mean(name, "own", interval), mean(name, "x", interval)
        return None if own is None else own + x

    def ratio(kova, other):
        return "-" if kova is None or not other else "%.2f" % (kova / other)

    def against(figure, fmt=ratio):
        """(KOVA / best peer, KOVA / bare X11) of figure(name), lower being better."""
        kova = figure("kova") if "kova" in programs else None
        peers = [(figure(p), TITLES[p]) for p in programs if p in PEERS and figure(p) is not None]
        best = "-"
        if peers and kova is not None:
            value, title = min(peers)
            best = "%s %s" % (fmt(kova, value), title)
        bare = fmt(kova, figure("floor-x11")) if "floor-x11" in programs else "-"
        return best, bare

    columns = [p for p in ["kova", "conky", "gkrellm", "polybar", "floor-x11", "floor"] if p in programs]
    rows = []
    for interval in intervals:
        def cpu(name, interval=interval):
            own, x = mean(name, "own", interval), mean(name, "x", interval)
            if own is None:
                return "-"
            return "%.0f" % own if name == "floor" else "%.0f + %.0f" % (own, x)
        rows.append(("processor own + X server, ms/min, %s" % interval_text(interval), cpu,
                     against(lambda n, i=interval: total(n, i))))

    def spread(key):
        def cell(name):
            v = values(name, key)
            return "-" if not v else "%.0f" % v[0] if len(v) == 1 else "%.0f-%.0f" % (min(v), max(v))
        return cell

    rows.append(("from start to window mapped, ms", spread("mapped"), against(lambda n: mean(n, "mapped"))))
    rows.append(("processor time before the window is mapped, ms", spread("cpu_before_map"),
                 against(lambda n: mean(n, "cpu_before_map"))))

    def memory(name):
        v = [mean(name, key) for key in ("dirty", "pss", "rss")]
        return "-" if None in v else "%.1f / %.1f / %.1f" % tuple(v)

    dirty_best, dirty_bare = against(lambda n: mean(n, "dirty"))
    pss_best, pss_bare = against(lambda n: mean(n, "pss"))
    rows.append(("private dirty / PSS / RSS, MiB", memory,
                 ("%s / %s" % (dirty_best, pss_best), "%s / %s" % (dirty_bare, pss_bare))))

    n = max((len(v) for v in results.values()), default=0)
    print("\n%-48s" % ("means of %d run%s; ranges over all runs" % (n, "" if n == 1 else "s"))
          + "".join(" %17s" % TITLES[c] for c in columns) + "  %-28s%-16s" % ("KOVA / best peer", "KOVA / bare X11"))
    for label, cell, (best, bare) in rows:
        print("%-48s" % label + "".join(" %17s" % cell(c) for c in columns) + "  %-28s%-16s" % (best, bare))
    if "polybar" in programs and any(i < 1000 for i in intervals):
        print("(polybar samples every interval + 0.5 s: at 0.1 s, every 0.6 s)")
    print("(memory ratios: private dirty / PSS, each against the peer lowest in it)")


def report(results, programs, intervals, title):
    def runs(name, interval):
        return results.get((name, interval), [])

    def mean(name, interval, key):
        values = [r[key] for r in runs(name, interval) if r[key] is not None]
        return statistics.mean(values) if values else None

    def total(name, interval):
        own, x = mean(name, interval, "own"), mean(name, interval, "x")
        return None if own is None else own + x

    def table(heading, cell):
        print("\n" + heading)
        print("%-10s" % "interval" + "".join("%16s" % TITLES[n] for n in programs))
        for interval in intervals:
            print("%-10s" % interval_text(interval) + "".join("%16s" % cell(n, interval) for n in programs))

    def cpu_cell(name, interval):
        own, x = mean(name, interval, "own"), mean(name, interval, "x")
        if own is None:
            return "-"
        return "%.0f" % own if name == "floor" else "%.0f+%.0f" % (own, x)

    def number_cell(key, digits):
        def cell(name, interval):
            value = mean(name, interval, key)
            return "-" if value is None else "%.*f" % (digits, value)
        return cell

    def memory_cell(name, interval):
        values = [mean(name, interval, key) for key in ("dirty", "pss", "rss")]
        return "-" if None in values else "%.1f/%.1f/%.1f" % tuple(values)

    n = max((len(v) for v in results.values()), default=0)
    print("\n=== %s: means of %d run%s ===" % (title, n, "" if n == 1 else "s"))
    table("processor time, ms per minute: own + X server", cpu_cell)
    table("memory, MiB: private dirty / PSS / RSS", memory_cell)
    table("time to a mapped window, ms", number_cell("mapped", 0))

    if "kova" not in programs:
        return
    print()
    for interval in intervals:
        kova = total("kova", interval)
        if kova is None:
            continue
        peers = [(TITLES[p], total(p, interval)) for p in programs if p in PEERS]
        peers = [(p, t) for p, t in peers if t is not None]
        line = "%s: KOVA own + X %.0f ms/min" % (interval_text(interval), kova)
        if peers:
            verdict = "below every peer" if all(kova < t for _, t in peers) else "NOT below every peer"
            parts = ["%s %.2f" % (p, kova / t) for p, t in peers if t > 0]
            line += ", %s (KOVA / peer: %s)" % (verdict, ", ".join(parts))
        bare = total("floor-x11", interval)
        if bare:
            line += "; %.2f x the bare X11 meter (%s 1.2 x)" % (kova / bare, "within" if kova <= 1.2 * bare else "beyond")
        floor = total("floor", interval)
        if floor:
            line += "; %.1f x the floor" % (kova / floor)
        print(line)
        if "polybar" in programs and interval < 1000:
            print("  (polybar samples every %.1f s here, not every %s)" % (interval / 1000 + 0.5, interval_text(interval)))


def main():
    if sys.argv[1:] == ["--load-child"]:
        load_child()
        return
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kova", help="the kova program to measure (default: build/release/bin/kova)")
    parser.add_argument("--duration", type=float, default=30.0, help="seconds measured per run (30)")
    parser.add_argument("--repeat", type=int, default=2, help="runs of every combination (2)")
    parser.add_argument("--intervals", default="1000,100", help="intervals in ms (1000,100)")
    parser.add_argument("--programs", default=",".join(PROGRAMS), help="which programs (%s)" % ",".join(PROGRAMS))
    parser.add_argument("--gauges", choices=("moving", "still", "both"), default="moving",
                        help="measure with the load that moves the gauges, without it, or both (moving)")
    parser.add_argument("--no-install", action="store_true", help="only say what is missing, install nothing")
    args = parser.parse_args()

    ensure_packages(not args.no_install)
    kova = find_kova(args.kova)
    if sanitized(kova):
        print("warning: %s is built with sanitizers; its figures are not representative" % kova)
    programs = [p for p in args.programs.split(",") if p]
    unknown = [p for p in programs if p not in PROGRAMS]
    if unknown:
        sys.exit("unknown program %s: choose from %s" % (", ".join(unknown), ",".join(PROGRAMS)))
    intervals = [int(i) for i in args.intervals.split(",") if i]
    modes = {"moving": [True], "still": [False], "both": [True, False]}[args.gauges]
    build = tempfile.mkdtemp(prefix="kova-floor-")
    try:
        floors = build_floors(build)
        # A program file written lately (a fresh build, the floors just compiled) has pages not yet written
        # back, and /proc/PID/smaps counts those as the program's private dirty memory until they are:
        # written back first, every program is judged by what it dirties itself.
        os.sync()
        print("kova: %s\nmeasuring %g s per run, %d runs each, on Xvfb + openbox %dx%d\n"
              % (kova, args.duration, args.repeat, SCREEN[0], SCREEN[1]), flush=True)
        results = {mode: {} for mode in modes}
        for rep in range(args.repeat):
            for moving in modes:
                for interval in intervals:
                    for name in programs:
                        r = measure(name, interval, args.duration, kova, floors, moving)
                        results[moving].setdefault((name, interval), []).append(r)
                        print("run %d %-6s %-8s %5d ms: own %7.1f + X %7.1f = %7.1f ms/min, "
                              "private dirty %5.1f, PSS %5.1f, RSS %5.1f MiB, mapped %s (processor %s)"
                              % (rep + 1, "moving" if moving else "still", name, interval, r["own"], r["x"],
                                 r["own"] + r["x"], r["dirty"], r["pss"], r["rss"],
                                 "-" if r["mapped"] is None else "%.0f ms" % r["mapped"],
                                 "-" if r["cpu_before_map"] is None else "%.0f ms" % r["cpu_before_map"]),
                              flush=True)
    finally:
        shutil.rmtree(build, ignore_errors=True)
    for moving in modes:
        print("\n=== gauges %s ===" % ("moving" if moving else "still"))
        summary(results[moving], programs, intervals)
        report(results[moving], programs, intervals, "gauges moving" if moving else "gauges still")


if __name__ == "__main__":
    main()
