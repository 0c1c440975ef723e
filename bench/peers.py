#!/usr/bin/env python3
"""What a meter costs the machine: KOVA side by side with conky, gkrellm and polybar.

Each program runs alone on a fresh virtual desktop (Xvfb + openbox + a session
message bus), set to show
the same figures (memory, swap, processor, the root file system) at the same
interval, 1 s and 100 ms. For each run the script reports:

  - the processor time the program itself used, in ms per minute;
  - the processor time the X server used meanwhile (it does the drawing a
    client asks for), in ms per minute, and the sum of both;
  - the program's resident memory (VmRSS) at the end;
  - the time from start to its window being mapped (viewable).

Every combination runs --repeat times (2 by default), interleaved, and the
script prints the figures of every run, their means, and KOVA's ratios to each
peer. The peers are Debian packages; the script installs them when missing.

    bench/peers.py                       # the kova of build/release (scripts/run-kova.sh builds it)
    bench/peers.py --kova build/bench/bin/kova --duration 20 --repeat 1

Build KOVA without sanitizers for figures (a sanitized program is several
times slower and larger).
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
PACKAGES = {"conky": "conky-std", "gkrellm": "gkrellm", "polybar": "polybar"}
TOOLS = {"Xvfb": "xvfb", "openbox": "openbox", "xdotool": "xdotool", "dbus-daemon": "dbus"}
PROGRAMS = ["kova", "conky", "gkrellm", "polybar"]
SCREEN = (1280, 800)
WARMUP = 3.0  # seconds after the window is mapped before measuring


# --- set-up -------------------------------------------------------------------------------

def ensure_packages():
    missing = sorted({pkg for prog, pkg in {**PACKAGES, **TOOLS}.items() if not shutil.which(prog)})
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    print("installing %s ..." % " ".join(missing), flush=True)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + missing, check=True,
                   env=env, stdout=subprocess.DEVNULL)


def find_kova(given):
    if given:
        return os.path.abspath(given)
    for build in ("release", "bench", "bar", "test"):
        path = os.path.join(ROOT, "build", build, "bin", "kova")
        if os.access(path, os.X_OK):
            return path
    sys.exit("no kova built: run scripts/run-kova.sh once, or pass --kova")


def sanitized(binary):
    out = subprocess.run(["ldd", binary], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    return "libasan" in out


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


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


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

    def visible(self, cls):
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

def prepare(name, tmp, interval_ms, kova):
    """(argv, extra environment, window class) of one program, its configuration written under tmp."""
    seconds = interval_ms / 1000.0
    if name == "kova":
        home = os.path.join(tmp, "kova-home")
        os.makedirs(home, exist_ok=True)
        skins = os.path.join(os.path.dirname(kova), "Skin")
        if os.path.isdir(skins):
            shutil.copytree(skins, os.path.join(home, "Skin"), dirs_exist_ok=True)
        for ini in ("Memory.ini", "CPU.ini", "Drive.ini"):
            with open(os.path.join(home, ini), "w") as f:
                f.write("[Main]\nInterval=%d\n" % interval_ms)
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


def measure(name, interval_ms, duration, kova):
    tmp = tempfile.mkdtemp(prefix="kova-peers-")
    desktop = Desktop(tmp).start()
    proc = None
    try:
        argv, extra, cls = prepare(name, tmp, interval_ms, kova)
        env = dict(desktop.env, **extra)
        start = time.monotonic()
        proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        while not desktop.visible(cls):
            if proc.poll() is not None:
                raise RuntimeError("%s ended at start (%d)" % (name, proc.returncode))
            if time.monotonic() - start > 60:
                raise RuntimeError("%s showed no window" % name)
            time.sleep(0.005)
        mapped_ms = (time.monotonic() - start) * 1000
        time.sleep(WARMUP)
        own0, x0, t0 = cpu_ns(proc.pid), cpu_ns(desktop.xvfb.pid), time.monotonic()
        time.sleep(duration)
        own1, x1, t1 = cpu_ns(proc.pid), cpu_ns(desktop.xvfb.pid), time.monotonic()
        if proc.poll() is not None:
            raise RuntimeError("%s ended while measured" % name)
        rss = rss_kib(proc.pid)
        per_minute = 60.0 / (t1 - t0) / 1e6
        return {"own": (own1 - own0) * per_minute, "x": (x1 - x0) * per_minute, "rss": rss / 1024.0,
                "mapped": mapped_ms}
    finally:
        if proc and proc.poll() is None:
            os.killpg(proc.pid, signal.SIGTERM)
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
        desktop.close()
        shutil.rmtree(tmp, ignore_errors=True)


# --- report -------------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kova", help="the kova program to measure (default: build/release/bin/kova)")
    parser.add_argument("--duration", type=float, default=60.0, help="seconds measured per run (60)")
    parser.add_argument("--repeat", type=int, default=2, help="runs of every combination (2)")
    parser.add_argument("--intervals", default="1000,100", help="intervals in ms (1000,100)")
    parser.add_argument("--programs", default=",".join(PROGRAMS), help="which programs (all four)")
    args = parser.parse_args()

    ensure_packages()
    kova = find_kova(args.kova)
    if sanitized(kova):
        print("warning: %s is built with sanitizers; its figures are not representative" % kova)
    programs = [p for p in args.programs.split(",") if p]
    intervals = [int(i) for i in args.intervals.split(",") if i]
    print("kova: %s\nmeasuring %d s per run, %d runs each, on Xvfb + openbox %dx%d\n"
          % (kova, args.duration, args.repeat, SCREEN[0], SCREEN[1]), flush=True)

    results = {}
    for rep in range(args.repeat):
        for interval in intervals:
            for name in programs:
                r = measure(name, interval, args.duration, kova)
                results.setdefault((name, interval), []).append(r)
                print("run %d  %-8s %5d ms: own %7.1f + X %7.1f = %7.1f ms/min, RSS %5.1f MiB, mapped %5.0f ms"
                      % (rep + 1, name, interval, r["own"], r["x"], r["own"] + r["x"], r["rss"], r["mapped"]),
                      flush=True)

    def mean(name, interval, key):
        runs = results[(name, interval)]
        if key == "total":
            return statistics.mean(r["own"] + r["x"] for r in runs)
        return statistics.mean(r[key] for r in runs)

    print("\nmeans (CPU in ms per minute, own + X server)")
    print("%-8s %8s %9s %9s %9s %9s %10s" % ("program", "interval", "own", "X", "total", "RSS MiB", "mapped ms"))
    for interval in intervals:
        for name in programs:
            print("%-8s %6d ms %9.1f %9.1f %9.1f %9.1f %10.0f"
                  % (name, interval, mean(name, interval, "own"), mean(name, interval, "x"),
                     mean(name, interval, "total"), mean(name, interval, "rss"), mean(name, interval, "mapped")))

    if "kova" in programs:
        print("\nkova / peer (below 1: kova costs less)")
        print("%-8s %8s %12s %12s" % ("peer", "interval", "CPU total", "RSS"))
        for interval in intervals:
            for name in programs:
                if name == "kova":
                    continue
                cpu = mean("kova", interval, "total") / max(mean(name, interval, "total"), 1e-9)
                rss = mean("kova", interval, "rss") / max(mean(name, interval, "rss"), 1e-9)
                print("%-8s %6d ms %12.2f %12.2f" % (name, interval, cpu, rss))


if __name__ == "__main__":
    main()
