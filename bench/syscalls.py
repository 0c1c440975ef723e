#!/usr/bin/env python3
"""System calls per tick: KOVA on a virtual desktop, every meter at one interval, under strace -c.

The bar runs on Xvfb + openbox as in peers.py; once its window is mapped and it
has warmed up, strace attaches to all its threads for the given time and
counts every system call. The script prints the calls of the sampling path
(file opens, reads, limit queries, statfs) per tick of one meter and the full
table strace wrote.

    bench/syscalls.py                                    # the kova of build/release, 100 ms, 10 s
    bench/syscalls.py --kova build/rel/bin/kova --interval 1000 --duration 30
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kova", help="the kova program (default: build/release/bin/kova)")
    parser.add_argument("--interval", type=int, default=100, help="every meter's interval in ms (100)")
    parser.add_argument("--duration", type=float, default=10.0, help="seconds traced (10)")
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
    print("\nstrace -c -f:\n" + text)


if __name__ == "__main__":
    main()
