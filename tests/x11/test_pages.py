"""The real kova keeps every page it maps from a file.

Dropping a file mapping's pages (madvise MADV_DONTNEED and its kin) lowers
the resident size and nothing else: the pages are clean, shared and read
again on their next use. It is also unsound: a private mapping's pages that
the loader wrote into (relocations) and that went to swap would come back
from the file as they were before the loader's writes, and other threads run
between choosing the pages and dropping them. So kova runs under strace,
which sees every madvise of every thread, and none may reach a mapping of a
file. Allocators give back anonymous memory the same way; that is left alone.
"""

import os
import re
import signal
import time
import unittest

from desktop import DesktopTestCase, require

# Advice that throws a page's contents away.
DROPPING = {"MADV_DONTNEED", "MADV_FREE", "MADV_REMOVE", "MADV_PAGEOUT", "MADV_COLD"}
RUNNING = 5.0  # seconds kova runs, its gauges ticking, before the mappings are read
CALL = re.compile(r"madvise\((0x[0-9a-f]+|NULL), (\d+), ([A-Z_|]+)\)")


def file_mappings(pid):
    """(start, end, path) of every mapping of a file in the process."""
    found = []
    with open("/proc/%d/maps" % pid) as f:
        for line in f:
            parts = line.split(None, 5)
            if len(parts) == 6 and parts[4] != "0" and parts[5].startswith("/"):
                start, end = (int(v, 16) for v in parts[0].split("-"))
                found.append((start, end, parts[5].strip()))
    return found


class FilePagesTest(DesktopTestCase):
    def test_kova_never_drops_the_pages_of_a_file_it_maps(self):
        require("strace")
        d = self.desktop
        log = os.path.join(d.tmp, "madvise.log")
        # LeakSanitizer cannot stop the world under a tracer; the check is not about leaks.
        tracer = d.run(["strace", "-f", "--seccomp-bpf", "-qq", "-e", "trace=madvise", "-e", "signal=none", "-o", log,
                        d.program("kova")],
                       env={"ASAN_OPTIONS": "detect_leaks=0", "DBUS_SESSION_BUS_ADDRESS": d.start_session_bus()})
        bar = d.wait_for_client(cls="kova")
        pid = d.window_property(bar, "_NET_WM_PID")[0]
        # The start is over and the gauges tick for a while.
        time.sleep(RUNNING)
        self.assertTrue(tracer.running(), tracer.stderr()[-2000:])
        mappings = file_mappings(pid)
        self.assertTrue(any("libQt6Core" in path for _, _, path in mappings), "kova's own mappings read")

        with open(log) as f:
            calls = f.read()
        dropped = []
        for address, length, advice in CALL.findall(calls):
            if not set(advice.split("|")) & DROPPING or address == "NULL":
                continue
            start, end = int(address, 16), int(address, 16) + int(length)
            dropped += [(hex(start), path) for s, e, path in mappings if start < e and s < end]
        self.assertEqual(dropped, [], "pages of files dropped")

        # strace ends with kova, and with its status.
        os.kill(pid, signal.SIGTERM)
        self.assertEqual(tracer.wait(), 0, tracer.stderr()[-2000:])


if __name__ == "__main__":
    unittest.main()
