"""The test program wayland_bar as the tests see it: how to start it, what it
says, and what its pixels look like (the colours are wayland_bar.cpp's)."""

import re
import signal

from compositor import program, wait_for

THICKNESS = 56  # 850 twips at 15 twips a pixel, in logical pixels
BACKGROUND = (0x20, 0x30, 0x50)
USED = [(0xff, 0x40, 0x40), (0x40, 0xff, 0x40), (0xff, 0xd0, 0x40)]
# Gauges start after the title band, 400 twips along, each 735 twips.
FIRST_GAUGE = 400 / 15
GAUGE = 735 / 15
INSET = 50 / 15

# How long the bar ticks before anything is checked (its ticks are 200 ms).
SETTLE_TICKS = 15


def start(compositor, edge="right", output=None, extra=()):
    argv = [program("wayland_bar"), "--edge", edge] + (["--output", output] if output else []) + list(extra)
    return compositor.run(argv, name="bar-%s" % edge)


def ticks(bar):
    found = re.findall(r"^tick (\d+)", bar.stdout(), re.M)
    return int(found[-1]) if found else 0


def frames(bar):
    """Frames the bar committed by its last tick."""
    found = re.findall(r"^tick \d+ frames (\d+)", bar.stdout(), re.M)
    return int(found[-1]) if found else 0


def wait_ticking(compositor, bar, more=SETTLE_TICKS):
    """Waits until the bar has ticked more times from now, running all along.
    (A bar whose gauges changed nothing on a tick may send no frame for it.)"""
    goal = ticks(bar) + more

    def ticked():
        if not bar.running():
            raise AssertionError("wayland_bar ended (%s): %s" % (bar.returncode, bar.stderr()[-2000:]))
        return ticks(bar) >= goal

    wait_for(ticked, message="%d ticks of the bar" % more)


def configured(bar):
    """The last "configured" line: (output, (w, h), scale, (device w, device h)), or None."""
    found = re.findall(r"^configured (\S*) (\d+)x(\d+) scale (\S+) device (\d+)x(\d+)$", bar.stdout(), re.M)
    if not found:
        return None
    name, w, h, scale, dw, dh = found[-1]
    return name, (int(w), int(h)), float(scale), (int(dw), int(dh))


def quit(bar):
    """SIGTERM: the bar undocks and ends; returns its exit status."""
    bar.signal(signal.SIGTERM)
    return bar.wait()


def strip(rect, edge, thickness=THICKNESS):
    """The bar's strip of an output's rectangle (x, y, w, h)."""
    x, y, w, h = rect
    return {"right": (x + w - thickness, y, thickness, h), "left": (x, y, thickness, h),
            "top": (x, y, w, thickness), "bottom": (x, y + h - thickness, w, thickness)}[edge]


def less_strip(rect, edge, thickness=THICKNESS):
    """An output's rectangle less the bar's strip: the workspace while it runs."""
    x, y, w, h = rect
    return {"right": (x, y, w - thickness, h), "left": (x + thickness, y, w - thickness, h),
            "top": (x, y + thickness, w, h - thickness), "bottom": (x, y, w, h - thickness)}[edge]


def gauge_box(edge, i, scale=1):
    """Gauge i's box on the bar, in the bar's device pixels (x, y, w, h)."""
    along = int((FIRST_GAUGE + i * GAUGE) * scale)
    inset = int(INSET * scale)
    side = int(GAUGE * scale)
    return (along, inset, side, side) if edge in ("top", "bottom") else (inset, along, side, side)
