"""What kova's gauges show on the screen, against what kova drew.

The test build's kova, given KOVA_TEST_GAUGES=<folder>, draws every gauge at
a new figure on every tick (through the meters' own drawing) and counts the
ticks in <folder>/ticks. While <folder>/freeze exists its timers stand
still and it writes down what each gauge box shows: gauge<n>.ppm (the box's
device pixels) and "gauges" (a line "n left top width height" per box, in
the bar window's device pixels), then "frozen". GaugeWitness plays the
other side: it lets kova tick, checks that it is alive, freezes it and
waits until the screen shows exactly the recorded pixels of every gauge.

    witness = GaugeWitness(desktop, "edge3")
    kova = desktop.run([program("kova")], env=witness.env())
    ...
    witness.assert_ticking_and_shown(test, kova, bar)
"""

import os
import time

INTERVAL_MS = 100  # every meter ticks this often
RUNNING = 3.0      # seconds kova runs before the first check
TICKS = 10         # ticks before each check


def prepare_home(home, interval_ms=INTERVAL_MS):
    """Meter files that make every meter tick every interval_ms."""
    for name in ("Memory.ini", "CPU.ini", "Drive.ini"):
        with open(os.path.join(home, name), "w", encoding="utf-8") as f:
            f.write("[Main]\nInterval=%d\n" % interval_ms)


def read_ppm(path):
    """A binary PPM (P6, 8 bits) as rows of (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1  # the one blank after the maximum
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("%s is no 8-bit P6 picture" % path)
    width, height = int(fields[1]), int(fields[2])
    rows = []
    for y in range(height):
        row = data[at + y * width * 3:at + (y + 1) * width * 3]
        rows.append([tuple(row[i:i + 3]) for i in range(0, width * 3, 3)])
    return rows


class GaugeWitness:
    def __init__(self, desktop, name):
        self.desktop = desktop
        self.folder = os.path.join(desktop.tmp, "gauges-" + name)
        os.makedirs(self.folder)
        self.started = None
        self.checked_ticks = 0

    def env(self):
        """What kova needs in its environment; the clock of the first check starts now."""
        self.started = time.monotonic()
        return {"KOVA_TEST_GAUGES": self.folder}

    def path(self, name):
        return os.path.join(self.folder, name)

    def ticks(self):
        try:
            with open(self.path("ticks")) as f:
                return int(f.read().strip() or 0)
        except (FileNotFoundError, ValueError):
            return 0

    def _alive(self, test, kova, when):
        if not kova.running():
            test.fail("kova ended %s, with status %s:\n%s" % (when, kova.returncode, kova.stderr()[-3000:]))

    def wait_ticking(self, test, kova, seconds=RUNNING, ticks=TICKS):
        """Until kova has run for seconds since it started and its gauges have
        changed on ticks more ticks since the last check; fails as soon as kova ends."""
        d = self.desktop
        wanted = self.checked_ticks + ticks

        def ticked():
            self._alive(test, kova, "while its gauges ticked")
            return time.monotonic() - self.started >= seconds and self.ticks() >= wanted

        d.wait_for(ticked, message="kova to run %g s and its gauges to change on %d ticks (this kova counted %d; "
                   "the test build's kova counts them)" % (seconds, ticks, self.ticks()))

    def freeze(self):
        """Stops the gauges and returns [(n, (left, top, width, height), rows)] of what each box shows."""
        d = self.desktop
        with open(self.path("freeze"), "w"):
            pass
        d.wait_for(lambda: os.path.exists(self.path("frozen")), message="kova to write down its gauges")
        gauges = []
        with open(self.path("gauges")) as f:
            for line in f:
                n, left, top, width, height = (int(v) for v in line.split())
                gauges.append((n, (left, top, width, height), read_ppm(self.path("gauge%d.ppm" % n))))
        return gauges

    def thaw(self):
        d = self.desktop
        os.remove(self.path("freeze"))
        d.wait_for(lambda: not os.path.exists(self.path("frozen")), message="kova's gauges to tick again")
        self.checked_ticks = self.ticks()

    def differences(self, bar, gauges):
        """[(n, differing pixels, all pixels, first difference)] of the gauges that the screen does not show as drawn."""
        d = self.desktop
        geometry = d.geometry(bar)
        if geometry is None:
            return [(0, 0, 0, "the bar's window is gone")]
        bx, by, bw, bh = geometry
        # A 16-bit screen keeps the top 5, 6 and 5 bits of each colour.
        masks = (0xF8, 0xFC, 0xF8) if d.depth == 16 else (0xFF, 0xFF, 0xFF)
        found = []
        for n, (left, top, width, height), drawn in gauges:
            # Boxes past the end of the bar are cut off by its window.
            width, height = min(width, bw - left), min(height, bh - top)
            if left < 0 or top < 0 or width <= 0 or height <= 0:
                continue
            shown = d.pixels(bx + left, by + top, width, height)
            wrong = 0
            first = None
            for y in range(height):
                for x in range(width):
                    a = tuple(c & m for c, m in zip(shown[y][x], masks))
                    b = tuple(c & m for c, m in zip(drawn[y][x], masks))
                    if a != b:
                        wrong += 1
                        if first is None:
                            first = "at (%d, %d) the screen shows %r where kova drew %r" % (x, y, a, b)
            if wrong:
                found.append((n, wrong, width * height, first))
        return found

    def assert_shown(self, test, kova, bar, gauges=None):
        """Freezes the gauges (unless the test did: gauges is then what
        freeze() returned) and waits until the screen shows exactly what kova
        drew in each box; then lets them tick again."""
        if gauges is None:
            gauges = self.freeze()
        test.assertTrue(gauges, "kova wrote down no gauge")
        last = []

        def shown():
            last[:] = self.differences(bar, gauges)
            return not last

        try:
            self.desktop.wait_for(shown, timeout=15, interval=0.2,
                                  message="the screen to show the gauges as kova drew them")
        except AssertionError:
            test.fail("the screen does not show what kova drew: %s" % "; ".join(
                "gauge %d: %d of %d pixels differ, %s" % g for g in last))
        finally:
            self.thaw()
        self._alive(test, kova, "after its gauges were checked")

    def assert_ticking_and_shown(self, test, kova, bar, seconds=RUNNING, ticks=TICKS):
        """kova runs with changing gauges, stays alive, and the screen shows what it drew."""
        self.wait_ticking(test, kova, seconds, ticks)
        self.assert_shown(test, kova, bar)
