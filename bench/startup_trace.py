#!/usr/bin/python3
"""Where KOVA's start goes: a system-call trace from exec to the bar's window being mapped.

KOVA starts on a fresh virtual desktop with a fresh HOME, as bench/peers.py
gives it (Xvfb + openbox + a session bus, unless --no-session-bus), under
`strace -f -tt -T`. The X server tells this script (SubstructureNotify on the
root window) when KOVA's window is mapped. The script then prints the trace up
to that moment as a timeline: the gaps between system calls above --gap ms and
a summary by kind of work (libraries, plugins, fonts, translations, the X
connection, D-Bus, KOVA's files).

strace slows every system call down, so the total is longer than an untraced
start; the shares and the long gaps are what it is for. --runs N also times N
untraced starts: start to map, and the processor time used until then.

    bench/startup_trace.py [--kova build/release/bin/kova] [--gap 2] [--runs 5]
"""

import argparse
import collections
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import X
from Xlib import display as xdisplay

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peers  # noqa: E402

LINE = re.compile(r"^(\d+)\s+(\d\d):(\d\d):(\d\d\.\d+) (.*)$")
KINDS = [
    ("Qt plugins", re.compile(r"/qt6/plugins/")),
    ("fonts", re.compile(r"fontconfig|/fonts/|\.ttf|\.otf|\.pcf")),
    ("translations", re.compile(r"\.qm\b|/translations/")),
    ("libraries", re.compile(r"\.so(\.\d+)*\"|ld\.so")),
    ("X connection", re.compile(r"/tmp/\.X11-unix|X11-unix")),
    ("D-Bus", re.compile(r"dbus|bus_socket|session-bus|/run/dbus")),
    ("KOVA's files", re.compile(r"kova-home|KOVA\.ini|\.ini\"|Skin/")),
    ("/proc and /sys", re.compile(r"\"/proc/|\"/sys/")),
]


def seconds_of(h, m, s):
    return int(h) * 3600 + int(m) * 60 + float(s)


def day_seconds(t):
    lt = time.localtime(t)
    return lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec + (t % 1)


def prepare(tmp, kova):
    argv, extra, _ = peers.prepare("kova", tmp, 1000, kova)
    return argv, extra


def is_kova(window):
    try:
        for w in [window] + list(window.query_tree().children):
            cls = w.get_wm_class()
            if cls and any("kova" in c for c in cls):
                return True
    except Exception:  # gone meanwhile
        pass
    return False


def wait_for_map(conn, root, deadline):
    """Time (time.time()) of the first map of a top-level window of class kova."""
    while time.time() < deadline:
        while conn.pending_events():
            e = conn.next_event()
            # The window manager may map a frame of its own around the client: the map that makes the
            # window viewable is the top-level one, the client being that window or a child of it.
            if e.type == X.MapNotify and is_kova(e.window):
                return time.time()
        time.sleep(0.0005)
    raise RuntimeError("kova showed no window")


def start_desktop(tmp, session_bus):
    desktop = peers.Desktop(tmp).start()
    env = dict(desktop.env)
    if not session_bus:
        desktop.bus.terminate()
        desktop.bus.wait()
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    conn = xdisplay.Display(desktop.display)
    root = conn.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    conn.sync()
    return desktop, env, conn, root


def traced(kova, gap_ms, session_bus):
    tmp = tempfile.mkdtemp(prefix="kova-trace-")
    desktop = proc = None
    try:
        desktop, env, conn, root = start_desktop(tmp, session_bus)
        argv, extra = prepare(tmp, kova)
        env.update(extra)
        out = os.path.join(tmp, "strace")
        start = time.time()
        proc = subprocess.Popen(["strace", "-f", "--seccomp-bpf", "-e", "trace=%file,%network,%process", "-tt", "-T", "-s", "96", "-o", out] + argv, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
        mapped = wait_for_map(conn, root, start + 120)
        time.sleep(0.5)
        peers.stop(proc)
        proc = None
        with open(out) as f:
            lines = f.read().splitlines()
        timeline(lines, day_seconds(start), day_seconds(mapped), gap_ms)
    finally:
        peers.stop(proc)
        if desktop:
            desktop.close()
        shutil.rmtree(tmp, ignore_errors=True)


def timeline(lines, start, mapped, gap_ms):
    events = []
    for line in lines:
        m = LINE.match(line)
        if not m:
            continue
        t = seconds_of(*m.group(2, 3, 4))
        events.append((t, int(m.group(1)), m.group(5)))
    if not events:
        sys.exit("empty trace")
    exec_t = events[0][0]
    print("exec %.1f ms after the launch; window mapped %.1f ms after exec (under strace)"
          % ((exec_t - start) * 1000, (mapped - exec_t) * 1000))
    before = [e for e in events if e[0] <= mapped]
    main_pid = events[0][1]
    print("%d system calls before the map, %d threads" % (len(before), len({p for _, p, _ in before})))
    print("\ngaps of %g ms or more between system calls of the main thread, with the call that ends each:" % gap_ms)
    last = exec_t
    for t, pid, text in before:
        if pid != main_pid:
            continue
        if (t - last) * 1000 >= gap_ms:
            print("  %7.1f ms  +%6.1f  %s" % ((t - exec_t) * 1000, (t - last) * 1000, text[:150]))
        last = t
    # Time by kind: each gap of the main thread goes to the kind of the call that ends it.
    print("\nthe main thread's time before the map, by the kind of call that ends each gap:")
    spent = collections.Counter()
    last = exec_t
    marks = {}
    for t, pid, text in before:
        if pid != main_pid:
            continue
        kind = next((k for k, rx in KINDS if rx.search(text)), "other")
        spent[kind] += t - last
        marks.setdefault(kind, (t - exec_t) * 1000)
        last = t
    spent["after the last call"] = mapped - last
    for kind, s in spent.most_common():
        print("  %-22s %7.1f ms  (first at %s)" % (kind, s * 1000,
                                                  "%.0f ms" % marks[kind] if kind in marks else "-"))
    print("\nmilestones (main thread, first call of each):")
    seen = set()
    for t, pid, text in before:
        for name, rx in [("QApplication: X connection", r"connect\(\d+, \{sa_family=AF_UNIX, sun_path=@?\"/tmp/\.X11"),
                         ("xcb platform plugin", r"libqxcb\.so"), ("first Qt plugin", r"/qt6/plugins/"),
                         ("fontconfig", r"fonts\.conf"), ("translations", r"\.qm\""),
                         ("session bus", r"connect\(.*(bus|dbus)"), ("KOVA.ini", r"KOVA\.ini"),
                         ("skin", r"Skin/"), ("/proc/meminfo", r"/proc/meminfo"), ("/proc/stat", r"/proc/stat\""),
                         ("dbus-launch", r"dbus-launch")]:
            if name not in seen and re.search(rx, text):
                seen.add(name)
                print("  %7.1f ms  %-28s %s" % ((t - exec_t) * 1000, name, "" if pid == main_pid else "(thread)"))


# KOVA's own steps, innermost first: a sample goes to the first one found on its stack.
PHASES = [
    ("meters: first reading", re.compile(r"^(cMemory|cCPU|cDrive|cResource|MeterBase)::")),
    ("gauges: drawing", re.compile(r"DrawPieGauge|GaugeBox::")),
    ("menu", re.compile(r"^MainMenu::")),
    ("bar: dock, skin, paint", re.compile(r"^fMain::(DockBar|PaintBar|PaintSkin|LayoutGauges|SetupGaugeBox|paintEvent)")),
    ("bar: meters", re.compile(r"^fMain::CreateMeters")),
    ("bar: show (window, accessibility, D-Bus)", re.compile(r"^QWidget::(show|setVisible)|^QWidgetPrivate::")),
    ("bar: the rest of the load", re.compile(r"^fMain::|^LoadBar")),
    ("settings and skin files", re.compile(r"^MainStartup|^LoadMainSettings|^LoadSkinFile")),
    ("translations, font, user interface", re.compile(r"^PrepareUserInterface|^InstallUserLanguage")),
    ("QApplication (display, plugins, fonts)", re.compile(r"^QApplication::QApplication|^QGuiApplication")),
    ("font configuration (thread)", re.compile(r"^FcInit|^FcConfig")),
    ("D-Bus thread", re.compile(r"dbus_|QDBus")),
    ("program folder, display check", re.compile(r"^PrepareProgramFolder|^PrepareX11Display|^HandleStartOptions")),
    ("dynamic loading and relocation", re.compile(r"^_dl_|^dl_main|^_dl_start")),
    ("static constructors", re.compile(r"^_dl_init|^call_init|^__libc_start_main")),
    ("exec (kernel)", re.compile(r"^(bprm|load_elf|do_execve|__x64_sys_execve)")),
]


def phase_of(frames):
    for name, rx in PHASES:
        if any(rx.search(sym) for sym, _ in frames):
            return name
    return "other (%s)" % frames[-1][0]


def profiled(kova, session_bus, frequency):
    """perf's processor samples of every thread of KOVA from exec to the map, by library and by function."""
    tmp = tempfile.mkdtemp(prefix="kova-perf-")
    desktop = proc = None
    try:
        desktop, env, conn, root = start_desktop(tmp, session_bus)
        argv, extra = prepare(tmp, kova)
        env.update(extra)
        data = os.path.join(tmp, "perf.data")
        proc = subprocess.Popen(["perf", "record", "-q", "-k", "CLOCK_MONOTONIC", "--call-graph", "dwarf,8192",
                                 "-e", "cpu-clock", "-F",
                                 str(frequency), "-o", data, "--"] + argv, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=open(os.path.join(tmp, "perf.log"), "w"), start_new_session=True)
        start = time.monotonic()
        try:
            wait_for_map(conn, root, time.time() + 40)
        except RuntimeError:
            with open(os.path.join(tmp, "perf.log")) as f:
                raise RuntimeError("no window under perf: " + f.read()[-2000:])
        mapped = time.monotonic()
        time.sleep(0.3)
        os.killpg(proc.pid, signal.SIGINT)  # perf writes its data and ends KOVA
        proc.wait(60)
        proc = None
        out = subprocess.run(["perf", "script", "-i", data, "-F", "tid,time,ip,sym,dso"], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True).stdout
    finally:
        peers.stop(proc)
        if desktop:
            desktop.close()
    shutil.rmtree(tmp, ignore_errors=True)
    by_dso, by_sym, by_tid, by_phase = (collections.Counter(), collections.Counter(), collections.Counter(),
                                        collections.Counter())
    first = None
    samples = 0
    for block in out.split("\n\n"):
        lines = block.strip("\n").splitlines()
        if not lines:
            continue
        m = re.match(r"\s*(\d+)\s+(\d+\.\d+):", lines[0])
        if not m:
            continue
        t = float(m.group(2))
        if t > mapped:
            continue
        frames = []
        for line in lines[1:]:
            f = re.match(r"\s*[0-9a-f]+\s+(.*?)\s+\((.*)\)\s*$", line)
            if f:
                frames.append((f.group(1), os.path.basename(f.group(2))))
        if not frames:
            continue
        first = t if first is None else min(first, t)
        tid = int(m.group(1))
        sym, dso = frames[0]
        by_dso[dso] += 1
        by_sym["%s  [%s]" % (sym, dso)] += 1
        by_tid[tid] += 1
        by_phase[phase_of(frames)] += 1
        samples += 1
    ms = 1000.0 / frequency
    print("\nperf: %d processor samples (%.0f ms) from the first sample (%.0f ms after the launch) to the map "
          "(%.0f ms after the launch)" % (samples, samples * ms, ((first or start) - start) * 1000,
                                          (mapped - start) * 1000))
    print("by thread:", ", ".join("%d: %.0f ms" % (t, n * ms) for t, n in by_tid.most_common()))
    print("by phase of the start (the innermost of KOVA's own steps on the sample's stack):")
    for phase, n in sorted(by_phase.items(), key=lambda kv: -kv[1]):
        print("  %7.1f ms  %s" % (n * ms, phase))
    print("by library:")
    for dso, n in by_dso.most_common(15):
        print("  %7.1f ms  %s" % (n * ms, dso))
    print("by function (the first 30):")
    for sym, n in by_sym.most_common(30):
        print("  %7.1f ms  %s" % (n * ms, sym[:140]))


def untraced(kova, runs, session_bus):
    print("\n%d untraced starts (start to map, processor time until then):" % runs)
    figures = []
    for _ in range(runs):
        tmp = tempfile.mkdtemp(prefix="kova-start-")
        desktop = proc = None
        try:
            desktop, env, conn, root = start_desktop(tmp, session_bus)
            argv, extra = prepare(tmp, kova)
            env.update(extra)
            start = time.time()
            proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
            mapped = wait_for_map(conn, root, start + 60)
            cpu = peers.cpu_ns(proc.pid) / 1e6
            figures.append(((mapped - start) * 1000, cpu))
            print("  mapped %6.0f ms, processor %5.0f ms" % figures[-1], flush=True)
        finally:
            peers.stop(proc)
            if desktop:
                desktop.close()
            shutil.rmtree(tmp, ignore_errors=True)
    if figures:
        ms = sorted(f[0] for f in figures)
        cpu = sorted(f[1] for f in figures)
        print("  median: mapped %.0f ms, processor %.0f ms" % (ms[len(ms) // 2], cpu[len(cpu) // 2]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kova", help="the kova program (default: build/release/bin/kova)")
    parser.add_argument("--gap", type=float, default=2.0, help="list gaps of the main thread from this many ms (2)")
    parser.add_argument("--runs", type=int, default=0, help="also time this many untraced starts (0)")
    parser.add_argument("--perf", type=int, default=0, metavar="HZ",
                        help="also sample the start with perf at this frequency (0: not)")
    parser.add_argument("--no-strace", action="store_true", help="leave the system-call trace out")
    parser.add_argument("--no-session-bus", action="store_true", help="start KOVA with no session bus")
    args = parser.parse_args()
    kova = peers.find_kova(args.kova)
    for tool in ("strace", "Xvfb", "openbox", "dbus-daemon", "xdotool") + (("perf",) if args.perf else ()):
        if not shutil.which(tool):
            sys.exit("missing %s: bench/install-peers.sh installs it" % tool)
    if not args.no_strace:
        traced(kova, args.gap, not args.no_session_bus)
    if args.perf:
        profiled(kova, not args.no_session_bus, args.perf)
    if args.runs:
        untraced(kova, args.runs, not args.no_session_bus)


if __name__ == "__main__":
    main()
