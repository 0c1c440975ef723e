#pragma once
// The test build's window into the gauges, for the X11 tests: with
// KOVA_TEST_GAUGES naming a folder, every tick of the bar draws each gauge at
// a new figure (through the meters' own drawing) and writes the number of
// ticks so far into "ticks" there. While a file "freeze" is there, the meters'
// timers stand still and what each box shows is written down: "gauge<n>.ppm"
// (its device pixels), "gauges" (a line "n left top width height" per box, in
// the bar window's device pixels), then "frozen". Removing "freeze" lets the
// timers run on. Without KOVA_TEST_SEAMS, or without the variable, nothing.

class fMain;

void WatchGaugesForTest(fMain* bar);
