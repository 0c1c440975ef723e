"""Other hosts on the real kova's bar, fed by a real node_exporter and a real
Prometheus server on loopback.

Hosts.ini names one exporter directly ("web1") and a Prometheus server that
scrapes that exporter and a second one: three groups after the local gauges,
each under its title. kova ticks a few seconds; then the screen shows every
group's title and gauges where the bar says they lie. The exporter is killed:
its group, and its instance through Prometheus, turn grey with "—" while the
other instance and the local gauges go on (a memory load the test makes shows
on the local gauge). Started again, both come back. Standard error has one
line when web1 goes down and one when it is back.

The test build's kova writes what every box of the bar shows into
KOVA_TEST_GAUGES_FILE (name, place, title, share, the middle's text, colour,
group); the pixels at each place are checked against it.
"""

import os
import signal
import socket
import sys
import time
import unittest

from desktop import DesktopTestCase, require

W, H = 1600, 900  # a bar at the top long enough for the local gauges and three groups
TICKING = 4.0  # seconds kova ticks before anything is checked
START = 120  # seconds a server or the first figures may take on a loaded machine
GREY = 0x808080  # a gauge without a figure
TITLE_BACK = 14898176  # the default skin's title band
SHARES = ("Phys", "Page", "CPU", "/")  # the gauges every machine reports
MEMORY_LOAD = 0.04  # of the machine's memory, held while the exporter is away


def rgb(colour):
    """A colour as the skin files hold it (0x00BBGGRR) as (r, g, b)."""
    return colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening(port):
    try:
        socket.create_connection(("127.0.0.1", port), 0.5).close()
        return True
    except OSError:
        return False


def mem_total():
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemTotal:"):
                return int(line.split()[1]) * 1024
    raise AssertionError("no MemTotal in /proc/meminfo")


class Box:
    """One line of the gauges file."""

    def __init__(self, line):
        f = line.split("\t")
        self.name = f[0]
        self.x, self.y, self.w, self.h = (int(v) for v in f[1:5])
        self.title, self.used, self.text, self.colour, self.group = f[5], int(f[6]), f[7], int(f[8]), f[9]

    @property
    def is_title(self):
        return self.name.startswith("lblHost")

    @property
    def local(self):
        return not self.group

    @property
    def figure(self):
        return None if self.text == "—" else self.used

    def __repr__(self):
        return "%s(%s %s %s%s)" % (self.name, self.group or "local", self.title, self.used, " " + self.text)


class HostsOnTheBar(DesktopTestCase):
    SCREEN = (W, H)

    def setUp(self):
        require("prometheus-node-exporter", "prometheus")
        super().setUp()
        self.gauges_file = os.path.join(self.desktop.tmp, "gauges.tsv")

    # -- the servers --------------------------------------------------------------

    def exporter(self, port):
        d = self.desktop
        proc = d.run(["prometheus-node-exporter", "--web.listen-address=127.0.0.1:%d" % port],
                     name="exporter-%d" % port)
        d.wait_for(lambda: listening(port) or not proc.running(), timeout=START,
                   message="node_exporter on port %d" % port)
        self.assertTrue(proc.running(), proc.stderr()[-2000:])
        return proc

    def prometheus(self, port, targets):
        d = self.desktop
        config = os.path.join(d.tmp, "prometheus.yml")
        with open(config, "w") as f:
            f.write("global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
                    "scrape_configs:\n  - job_name: node\n    static_configs:\n"
                    "      - targets: [%s]\n" % ", ".join("'127.0.0.1:%d'" % t for t in targets))
        proc = d.run(["prometheus", "--config.file=" + config, "--storage.tsdb.path=" + os.path.join(d.tmp, "tsdb"),
                      "--web.listen-address=127.0.0.1:%d" % port, "--log.level=warn"])
        d.wait_for(lambda: listening(port) or not proc.running(), timeout=START, message="Prometheus")
        self.assertTrue(proc.running(), proc.stderr()[-2000:])
        return proc

    # -- what the bar shows ---------------------------------------------------------

    def boxes(self):
        try:
            with open(self.gauges_file, encoding="utf-8") as f:
                return [Box(line) for line in f.read().splitlines() if line]
        except FileNotFoundError:
            return []

    def group(self, boxes, title):
        return [b for b in boxes if b.group == title and not b.is_title]

    def pixels(self, box):
        x, y, _, _ = self.desktop.geometry(self.bar)
        return [p for row in self.desktop.pixels(x + box.x, y + box.y, box.w, box.h) for p in row]

    def drawn(self, box):
        """Whether the screen shows what the gauges file says the box shows:
        a title on the title band's colour, a pie in its colour (grey without
        a figure, and then none of the kind's own colour)."""
        pixels = self.pixels(box)
        if box.is_title:
            band = sum(p == rgb(TITLE_BACK) for p in pixels)
            # Most of the box is the band; the name's letters are the rest.
            return band > len(pixels) // 2 and band < len(pixels)
        return sum(p == rgb(box.colour) for p in pixels) >= 10

    def shows(self, boxes, title, up, kinds=None):
        """The group under title is on the bar with its gauges: with figures
        in their own colours when up, else grey with "—"."""
        heads = [b for b in boxes if b.is_title and b.group == title]
        gauges = self.group(boxes, title)
        if len(heads) != 1 or heads[0].title != title:
            return False
        if kinds and kinds != [g.title for g in gauges]:
            return False
        if not {g.title for g in gauges} >= set(SHARES):
            return False
        for g in gauges:
            if up != (g.figure is not None) or up == (g.colour == GREY):
                return False
        return all(self.drawn(b) for b in heads + gauges)

    def showing(self, titles, up):
        """The boxes when every group under titles shows as shows() says, else None."""
        boxes = self.boxes()
        return boxes if all(self.shows(boxes, t, up) for t in titles) else None

    def grey_only(self, box, colour):
        """The box shows none of colour: the kind's own, gone with its figure."""
        return rgb(colour) not in set(self.pixels(box))

    # -- the test -----------------------------------------------------------------

    def test_hosts_show_go_grey_and_come_back_while_the_local_gauges_tick(self):
        d = self.desktop
        web1_port, other_port, prom_port = free_port(), free_port(), free_port()
        web1 = self.exporter(web1_port)
        self.exporter(other_port)
        self.prometheus(prom_port, [web1_port, other_port])
        instance = {p: "127.0.0.1:%d" % p for p in (web1_port, other_port)}

        files = {
            "KOVA.ini": "[Main]\nPosition=0\n",
            "Memory.ini": "[Main]\nInterval=250\n",
            "CPU.ini": "[Main]\nInterval=500\n",
            "Hosts.ini": ("[Main]\nCount=2\n"
                          "[Host1]\nName=web1\nURL=http://127.0.0.1:%d/metrics\nInterval=1000\n"
                          "[Host2]\nName=farm\nURL=http://127.0.0.1:%d\nMatch=job=\"node\"\nInterval=2000\n"
                          % (web1_port, prom_port)),
        }
        for name, text in files.items():
            with open(os.path.join(d.kova_home, name), "w", encoding="utf-8") as f:
                f.write(text)

        kova = d.run([d.program("kova")], env={"KOVA_TEST_GAUGES_FILE": self.gauges_file})
        self.bar = d.wait_for_client(pid=kova.pid, timeout=START)
        titles = ["web1", instance[web1_port], instance[other_port]]
        d.wait_for(lambda: self.showing(titles, up=True), timeout=START,
                   message="three host groups with figures after the local gauges")

        # kova ticks a while before anything is checked.
        deadline = time.monotonic() + TICKING
        while time.monotonic() < deadline:
            self.assertTrue(kova.running(), kova.stderr()[-2000:])
            time.sleep(0.2)
        boxes = d.wait_for(lambda: self.showing(titles, up=True), message="the groups still shown after ticking")
        local = [b for b in boxes if b.local]
        self.assertGreaterEqual({b.title for b in local}, set(SHARES), boxes)
        self.assertTrue(all(b.figure is not None and self.drawn(b) for b in local), local)
        # The groups lie after the local gauges, in Hosts.ini's order, each
        # under its title; a Prometheus host's instances in name order.
        order = [b.title for b in boxes if b.is_title]
        self.assertEqual(order, ["web1"] + sorted(titles[1:]), boxes)
        self.assertTrue(max(b.x for b in local) < min(b.x for b in boxes if not b.local), boxes)
        kinds = [g.title for g in self.group(boxes, "web1")]
        for t in titles[1:]:
            self.assertEqual([g.title for g in self.group(boxes, t)], kinds, "the same gauges for the same machine")
        shot = d.screenshot(os.path.join(d.tmp, "bar-with-hosts.png"))
        print("\nscreenshots in %s (kept with KOVA_X11_KEEP=1)" % os.path.dirname(shot), file=sys.stderr)
        self.report_side_by_side(boxes, titles)

        # The exporter goes away: its group and its instance turn grey, the
        # other instance and the local gauges go on.
        phys = next(b for b in local if b.title == "Phys")
        before = (phys.used, self.pixels(phys))
        web1.signal(signal.SIGKILL)
        web1.wait()
        load = d.run([sys.executable, "-c", "import time\nheld = b'\\x01' * %d\ntime.sleep(600)\n"
                      % int(mem_total() * MEMORY_LOAD)], name="memory-load")
        gone = titles[:2]
        colours = {g.title: g.colour for g in self.group(boxes, "web1")}
        d.wait_for(lambda: self.showing(gone, up=False), timeout=60, message="web1 and its instance grey with a dash")
        d.wait_for(lambda: all(self.grey_only(g, colours[g.title]) for t in gone for g in self.group(self.boxes(), t)),
                   message="no gauge of the absent exporter in its own colour")
        d.wait_for(lambda: self.showing(titles[2:], up=True), message="the other instance going on")
        d.screenshot(os.path.join(d.tmp, "bar-with-a-host-away.png"))

        def local_phys_moved():
            now = next(b for b in self.boxes() if b.local and b.title == "Phys")
            return now.used != before[0] and self.pixels(now) != before[1] and now
        moved = d.wait_for(local_phys_moved, timeout=60, message="the local memory gauge following the load")
        print("local physical memory %d%% -> %d%% while web1 is away" % (before[0], moved.used), file=sys.stderr)
        self.assertTrue(self.showing(gone, up=False), self.boxes())
        load.stop()

        # Started again on its port, it comes back by itself.
        self.exporter(web1_port)
        d.wait_for(lambda: all(self.shows(self.boxes(), t, up=True, kinds=kinds) for t in titles), timeout=60,
                   message="web1 and its instance back with figures")
        self.assertTrue(kova.running(), kova.stderr()[-2000:])

        kova.signal(signal.SIGTERM)
        self.assertEqual(kova.wait(), 0, kova.stderr()[-2000:])
        lines = [line for line in kova.stderr().splitlines() if 'host "web1"' in line]
        self.assertEqual(len(lines), 2, kova.stderr())
        self.assertIn(" is down: ", lines[0])
        self.assertIn(" is back", lines[1])

    def report_side_by_side(self, boxes, titles):
        """The same machine's figures: its own gauges, node_exporter read
        directly, and both exporters through Prometheus."""
        columns = [[b for b in boxes if b.local]] + [self.group(boxes, t) for t in titles]
        heads = ["local", "node_exporter", "Prometheus(1)", "Prometheus(2)"]
        table = ["%-6s" % "gauge" + "".join("%15s" % h for h in heads)]
        for kind in SHARES:
            figures = [next(b.figure for b in column if b.title == kind) for column in columns]
            table.append("%-6s" % kind + "".join("%15s" % ("%d%%" % f) for f in figures))
            # The root file system moves slowly; memory by what other programs
            # do between the readings; the processor over each side's span.
            slack = {"/": 1, "Phys": 3, "Page": 3}.get(kind)
            if slack is not None:
                self.assertLessEqual(max(figures) - min(figures), slack, "\n".join(table))
        print("\n".join(table), file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
