"""Real KOVA docked through a compositor's layer shell, as the tests see it:
a program folder of its own, its start and quit, and the test build's gauge
seam (KOVA_TEST_GAUGES): every tick draws each gauge with a figure it never
showed just before and counts the ticks; "freeze" stops the ticks and writes
each gauge's picture and place in the bar, so the screen can be compared with
what KOVA drew."""

import os
import signal

from compositor import program, wait_for

THICKNESS = 56  # 850 twips at 15 twips a pixel, in logical pixels
EDGES = {"top": 0, "bottom": 1, "left": 2, "right": 3}
INTERVAL_MS = 250
# How long KOVA ticks before anything is checked: three seconds and more.
SETTLE_TICKS = 12


def read_ppm(path):
    """(width, height, rgb bytes) of a binary PPM."""
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height * 3]


class Kova:
    """kova on compositor's socket, docked on edge ([Main] Position), on
    output when named ([Main] Output), with a shipped skin by its name."""

    count = 0

    def __init__(self, compositor, edge="right", output=None, skin=None, env=None):
        Kova.count += 1
        self.compositor = compositor
        self.home = os.path.join(compositor.tmp, "kova-home-%d" % Kova.count)
        self.seam = os.path.join(self.home, "seam")
        os.makedirs(self.seam)
        with open(os.path.join(self.home, "KOVA.ini"), "w", encoding="utf-8") as f:
            f.write("[Main]\nPosition=%d\n" % EDGES[edge])
            if output:
                f.write("Output=%s\n" % output)
            if skin:
                f.write("[Skin]\nFileName=%s\n" % skin)
        for name in ("Memory.ini", "CPU.ini", "Drive.ini"):
            with open(os.path.join(self.home, name), "w", encoding="utf-8") as f:
                f.write("[Main]\nInterval=%d\n" % INTERVAL_MS)
        run_env = {"KOVA_HOME": self.home, "KOVA_TEST_GAUGES": self.seam, "QT_QPA_PLATFORM": None,
                   "LANG": "C.UTF-8", "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
                   "XDG_CACHE_HOME": os.path.join(self.home, "cache"), "NO_AT_BRIDGE": "1",
                   # Qt's Wayland platform keeps a few objects of libwayland-client to the
                   # end: whole stacks tell them (lsan.supp) from any of KOVA's own.
                   "ASAN_OPTIONS": "detect_leaks=1:fast_unwind_on_malloc=0"}
        run_env.update(env or {})
        self.proc = compositor.run([program("kova")], env=run_env, name="kova-%d" % Kova.count)

    def _alive(self):
        if not self.proc.running():
            raise AssertionError("kova ended (%s): %s" % (self.proc.returncode, self.proc.stderr()[-3000:]))

    def ticks(self):
        try:
            with open(os.path.join(self.seam, "ticks"), encoding="ascii") as f:
                return int(f.read().strip() or 0)
        except FileNotFoundError:
            return 0

    def wait_ticking(self, more=SETTLE_TICKS):
        """Waits until KOVA has ticked more times from now, running all along."""
        goal = self.ticks() + more

        def ticked():
            self._alive()
            return self.ticks() >= goal

        wait_for(ticked, message="%d ticks of kova" % more)

    def freeze(self):
        """Stops the ticks; {n: ((x, y, w, h), rgb bytes)} of each gauge as
        KOVA last drew it, its place in the bar's device pixels."""
        open(os.path.join(self.seam, "freeze"), "w").close()

        def frozen():
            self._alive()
            return os.path.exists(os.path.join(self.seam, "frozen"))

        wait_for(frozen, message="kova's gauges frozen")
        gauges = {}
        with open(os.path.join(self.seam, "gauges"), encoding="ascii") as f:
            for line in f:
                n, x, y, w, h = (int(v) for v in line.split())
                pw, ph, rgb = read_ppm(os.path.join(self.seam, "gauge%d.ppm" % n))
                if (pw, ph) != (w, h):
                    raise AssertionError("gauge %d: a picture of %dx%d in a box of %dx%d" % (n, pw, ph, w, h))
                gauges[n] = ((x, y, w, h), rgb)
        return gauges

    def thaw(self):
        os.remove(os.path.join(self.seam, "freeze"))
        wait_for(lambda: not os.path.exists(os.path.join(self.seam, "frozen")), message="kova's gauges thawed")

    def quit(self):
        """SIGTERM, which ends KOVA as its menu's Quit does; its exit status."""
        self.proc.signal(signal.SIGTERM)
        return self.proc.wait()

    def stop(self):
        self.proc.stop()

    def ini(self):
        with open(os.path.join(self.home, "KOVA.ini"), encoding="utf-8") as f:
            return f.read()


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


def mismatched_gauges(shot, origin, gauges, scale=1):
    """The gauges whose pixels on the screen (the bar's strip from origin, in
    the output's logical pixels) differ from what KOVA drew."""
    ox, oy = int(origin[0] * scale), int(origin[1] * scale)
    return [n for n, ((x, y, w, h), rgb) in sorted(gauges.items()) if shot.region(ox + x, oy + y, w, h) != rgb]
