#!/usr/bin/env bash
# Installs what is missing, builds and runs KOVA. With no display, KOVA runs on
# a virtual one (Xvfb with openbox) for a few seconds and a screenshot is saved.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run

BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
BIN="$PWD/$BUILD/bin"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  export QT_QPA_PLATFORM=xcb
  exec "$BIN/kova"
fi

# No display: a virtual desktop, KOVA on it, a screenshot.
SHOT="$PWD/build/kova-screenshot.png"
NUMFILE=$(mktemp)
Xvfb -displayfd 5 -screen 0 1280x800x24 -dpi 96 -nolisten tcp 5>"$NUMFILE" 2>/dev/null &
XVFB_PID=$!
for _ in $(seq 300); do [ -s "$NUMFILE" ] && break; sleep 0.1; done
DISPLAY_NUM=$(head -n1 "$NUMFILE")
rm -f "$NUMFILE"
[ -n "$DISPLAY_NUM" ] || { echo "Xvfb did not start" >&2; kill "$XVFB_PID" 2>/dev/null; exit 1; }
export DISPLAY=":$DISPLAY_NUM" QT_QPA_PLATFORM=xcb
KOVA_PID=""; WM_PID=""; BUS_PID=""
cleanup() { kill $KOVA_PID $WM_PID $BUS_PID $XVFB_PID 2>/dev/null || true; }
trap cleanup EXIT
# A desktop session: its message bus and its window manager, ready before KOVA docks.
if BUS=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null); then
  export DBUS_SESSION_BUS_ADDRESS=$(echo "$BUS" | sed -n 1p)
  BUS_PID=$(echo "$BUS" | sed -n 2p)
fi
openbox >/dev/null 2>&1 &
WM_PID=$!
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
export KOVA_HOME="${KOVA_HOME:-$PWD/build/kova-home}"
# KOVA brings the shipped skins and documents into it by itself.
"$BIN/kova" &
KOVA_PID=$!
# The bar is up once its window is mapped; its gauges turn a second later.
for _ in $(seq 600); do
  xdotool search --onlyvisible --class kova >/dev/null 2>&1 && break
  kill -0 "$KOVA_PID" 2>/dev/null || { echo "KOVA ended at start" >&2; exit 1; }
  sleep 0.1
done
sleep 3
import -window root "$SHOT"
echo "KOVA ran on virtual display $DISPLAY; screenshot: $SHOT"
kill -TERM "$KOVA_PID" 2>/dev/null || true
wait "$KOVA_PID" 2>/dev/null || true
