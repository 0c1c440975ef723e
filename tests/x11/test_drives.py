"""More drives than the real kova's bar holds gauges.

A Drive.ini of 1 337 sections, drives first in the meter order: the gauges
after them (CPU and memory) would start past 65 535 pixels, where the X
server's 16-bit coordinates put them back at the bar's start, over the title
band and the first drive, at every change of their figures. The bar stays as
long as its monitor, and what it shows at its start stays its own while it
ticks. Every drive's settings are written back when it quits.
"""

import os
import signal
import time
import unittest

from desktop import DesktopTestCase

W, H = 1024, 768
THICK = 56
DRIVES = 1337
TITLE_BAND = (0, 84, 227)  # the default skin's 14898176 (0x00E35400)
WATCH_SECONDS = 4.0


class ManyDrives(DesktopTestCase):
    SCREEN = (W, H)

    def write(self, name, text):
        with open(os.path.join(self.desktop.kova_home, name), "w", encoding="utf-8") as f:
            f.write(text)

    def test_the_bar_shows_its_own_start_while_it_ticks(self):
        d = self.desktop
        self.write("KOVA.ini", "[Main]\nPosition=3\n[Meter]\nOrder=ドライブ CPU メモリー\n")
        self.write("CPU.ini", "[Main]\nInterval=100\n")
        self.write("Memory.ini", "[Main]\nInterval=100\n")
        sections = "".join("[/nowhere/d%d]\n" % i for i in range(DRIVES - 1))
        self.write("Drive.ini", sections + "[/nowhere/last]\nTitle=Last\nGraphColor=255\n[Main]\nInterval=100\n")

        kova = d.run([d.program("kova")])
        bar = d.wait_for_client(pid=kova.pid, timeout=120)
        d.wait_for(lambda: d.geometry(bar) == (W - THICK, 0, THICK, H), message="the bar as long as the screen")
        x = W - THICK
        # The bar's start: the title band (0 to 25) and the first gauges, down to
        # where the fourth wrapped gauge would end.
        start = lambda: d.pixels(x, 0, THICK, 200)
        # The first gauge (the drive /nowhere/d0 at 3, 26) is drawn once its meter has ticked;
        # its picture window may show before the toolkit has painted the bar around it.
        d.wait_for(lambda: len(set(start()[50][3:52])) > 1, message="the first gauge drawn")
        # Row 19 lies in the title band below the letters, clear of the frame.
        d.wait_for(lambda: set(start()[19][3:THICK - 3]) == {TITLE_BAND}, message="the title band painted")

        first = start()
        deadline = time.monotonic() + WATCH_SECONDS
        while time.monotonic() < deadline:
            now = start()
            self.assertEqual(set(now[19][3:THICK - 3]), {TITLE_BAND}, "the title band")
            self.assertEqual(now, first, "the bar's start changed while only CPU and memory figures did")
            time.sleep(0.1)
        self.assertTrue(kova.running(), kova.stderr()[-2000:])

        kova.signal(signal.SIGTERM)
        self.assertEqual(kova.wait(), 0, kova.stderr()[-2000:])
        with open(os.path.join(d.kova_home, "Drive.ini"), encoding="utf-8") as f:
            saved = f.read()
        self.assertEqual(saved.count("[/nowhere/"), DRIVES)
        # The drive that never had a gauge keeps its keys; the missing ones are added.
        last = saved[saved.index("[/nowhere/last]"):saved.index("[Main]")]
        self.assertEqual(last, "[/nowhere/last]\nTitle=Last\nGraphColor=255\nEnabled=True\nForeColor=16777215\nAlert=0\n")


if __name__ == "__main__":
    unittest.main()
