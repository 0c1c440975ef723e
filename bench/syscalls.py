#!/usr/bin/env python3
"""System calls per tick: KOVA on a virtual desktop, every meter at one interval, under strace -c.

The bar runs on Xvfb + openbox as in peers.py; once its window is mapped and it
has warmed up, strace attaches to all its threads for the given time and
counts every system call. The script prints the calls of the sampling path
(file opens, reads, limit queries, statfs, directory listings) per tick of one
meter, the files opened and closed per tick (every source keeps its files open,
so this should be 0), and the full table strace wrote. Every meter kind, the
network, sensor, battery and disk-activity meters included, ticks at the
interval.

    bench/syscalls.py                                    # the kova of build/release, 100 ms, 10 s
    bench/syscalls.py --kova build/rel/bin/kova --interval 1000 --duration 30
    bench/syscalls.py --files --check                    # name what is opened; fail if anything is
    bench/syscalls.py --every-kind --check               # every kind on, a CPU gauge per processor
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peers  # noqa: E402

# Every meter's file; kinds this kova does not know are left alone by it.
METER_FILES = ("Memory.ini", "CPU.ini", "Drive.ini", "Network.ini", "Sensor.ini", "Battery.ini", "Disk.ini")
# The meter order naming every Linux kind; a kind this kova has no class for
# yet is an unknown name to it, and its slot stays empty.
EVERY_KIND = "メモリー CPU ドライブ ネットワーク 温度 バッテリー ディスク"
OPEN_CALLS = ("open", "openat", "openat2", "close")

WATCHED = ["openat", "open", "close", "read", "pread64", "prlimit64", "getrlimit", "statfs", "fstatfs", "statvfs",
           "poll", "ppoll", "fstat", "newfstatat", "statx", "lseek", "getdents64", "mmap", "munmap", "brk"]


def parse_strace_summary(text):
    """{syscall: calls} from strace -c output."""
    counts = {}
    for line in text.splitlines():
        fields = line.split()
        # % time, seconds, usecs/call, calls, [errors], syscall
        if len(fields) < 5 or not fields[0].replace(".", "").isdigit():
            continue
        name = fields[-1]
        try:
            calls = int(fields[3])
        except ValueError:
            continue
        if name != "total":
            counts[name] = calls
    return counts


def set_intervals(home, interval_ms):
    """Every meter of the program folder home ticks at interval_ms."""
    for ini in METER_FILES:
        path = os.path.join(home, ini)
        if os.path.exists(path):
            with open(path) as f:
                text = f.read()
            if "Interval=" in text:
                continue
        else:
            text = ""
        with open(path, "w") as f:
            f.write("[Main]\nInterval=%d\n" % interval_ms + text.replace("[Main]\n", "", 1))


def name_every_kind(home):
    """KOVA.ini of home names every kind, and the CPU meter shows each processor."""
    with open(os.path.join(home, "KOVA.ini"), "w", encoding="utf-8") as f:
        f.write("[Meter]\nOrder=%s\n" % EVERY_KIND)
    with open(os.path.join(home, "CPU.ini"), "a") as f:
        f.write("PerProcessor=True\n")


def opened_files(log):
    """{path: times} opened and the number of closes, from strace -e trace=open,openat,close output."""
    paths, closes = {}, 0
    for line in log.splitlines():
        if " close(" in line or line.startswith("close("):
            closes += 1
            continue
        start = line.find('"')
        end = line.find('"', start + 1)
        if ("open(" in line or "openat(" in line or "openat2(" in line) and start >= 0 and end > start:
            path = line[start + 1:end]
            paths[path] = paths.get(path, 0) + 1
    return paths, closes


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kova", help="the kova program (default: build/release/bin/kova)")
    parser.add_argument("--interval", type=int, default=100, help="every meter's interval in ms (100)")
    parser.add_argument("--duration", type=float, default=10.0, help="seconds traced (10)")
    parser.add_argument("--files", action="store_true",
                        help="then trace the opens and closes alone for as long and name the files")
    parser.add_argument("--check", action="store_true", help="exit 1 when a tick opens or closes any file")
    parser.add_argument("--every-kind", action="store_true",
                        help="every kind in the order and a CPU gauge per processor, not the default order")
    args = parser.parse_args()
    for tool in ("strace", "Xvfb", "openbox", "xdotool", "dbus-daemon"):
        if not shutil.which(tool):
            sys.exit("%s is missing: bench/install-peers.sh installs it" % tool)
    kova = peers.find_kova(args.kova)

    tmp = tempfile.mkdtemp(prefix="kova-syscalls-")
    desktop = peers.Desktop(tmp).start()
    proc = None
    try:
        argv, extra, cls = peers.prepare("kova", tmp, args.interval, kova)
        if args.every_kind:
            name_every_kind(extra["KOVA_HOME"])
        set_intervals(extra["KOVA_HOME"], args.interval)
        proc = subprocess.Popen(argv, env=dict(desktop.env, **extra), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        deadline = time.monotonic() + 60
        while not desktop.visible(cls):
            if proc.poll() is not None or time.monotonic() > deadline:
                sys.exit("kova showed no window")
            time.sleep(0.01)
        time.sleep(peers.WARMUP)
        out = os.path.join(tmp, "strace.txt")
        tracer = subprocess.Popen(["strace", "-c", "-f", "-o", out, "-p", str(proc.pid)],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(args.duration)
        tracer.send_signal(signal.SIGINT)
        tracer.wait(30)
        with open(out) as f:
            text = f.read()
        files_log = None
        if args.files:
            out_files = os.path.join(tmp, "strace-files.txt")
            tracer = subprocess.Popen(["strace", "-f", "-e", "trace=open,openat,openat2,close", "-o", out_files,
                                       "-p", str(proc.pid)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(args.duration)
            tracer.send_signal(signal.SIGINT)
            tracer.wait(30)
            with open(out_files) as f:
                files_log = f.read()
    finally:
        peers.stop(proc)
        desktop.close()
        shutil.rmtree(tmp, ignore_errors=True)

    counts = parse_strace_summary(text)
    ticks = args.duration * 1000.0 / args.interval
    print("kova: %s\n%d ms interval, %.0f s traced: %.0f ticks of each meter\n" % (kova, args.interval,
                                                                                   args.duration, ticks))
    print("%-12s %8s %10s" % ("syscall", "calls", "per tick"))
    for name in WATCHED:
        if name in counts:
            print("%-12s %8d %10.2f" % (name, counts[name], counts[name] / ticks))
    opens = sum(counts.get(name, 0) for name in OPEN_CALLS)
    print("\nfiles opened or closed per tick: %.2f (%d in %.0f s)" % (opens / ticks, opens, args.duration))
    if files_log is not None:
        paths, closes = opened_files(files_log)
        print("\nopened in a second window of %.0f s (%d closes):" % (args.duration, closes))
        for path, times in sorted(paths.items(), key=lambda item: -item[1]):
            print("%8d  %s" % (times, path))
    print("\nstrace -c -f:\n" + text)
    if args.check and opens:
        sys.exit("a tick opens or closes files: %d calls in %.0f s" % (opens, args.duration))


if __name__ == "__main__":
    main()
