#!/usr/bin/env python3
"""Runs a command on a private X11 desktop (Xvfb and a window manager) and returns its exit code.

    with_desktop.py [--size WIDTHxHEIGHT] [--desktops N] [--wm openbox|icewm|none] [--] command [args...]

The command gets DISPLAY, QT_QPA_PLATFORM=xcb, a temporary KOVA_HOME and, with a
window manager, its process id in KOVA_TEST_WM_PID; its output is not captured.
The desktop is torn down when the command ends, and also when this wrapper is
interrupted or killed.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop  # noqa: E402


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", default="1024x768", help="screen size in pixels, e.g. 1024x768")
    parser.add_argument("--desktops", type=int, default=2, help="number of virtual desktops")
    parser.add_argument("--wm", default="openbox", choices=("openbox", "icewm", "none"), help="window manager")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args(argv)
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command given")
    width, height = (int(v) for v in args.size.lower().split("x"))
    wm = None if args.wm == "none" else args.wm
    with Desktop(size=(width, height), desktops=args.desktops, wm=wm) as desktop:
        # A test that plays a busy window manager stops and continues it.
        env = {"KOVA_TEST_WM_PID": str(desktop.wm_pid)} if desktop.wm_pid else None
        proc = desktop.run(command, env=env, capture=False, name="command")
        try:
            code = proc.popen.wait()
        except KeyboardInterrupt:
            code = 130
    # A command killed by a signal reports it the way a shell would.
    return code if code >= 0 else 128 - code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
