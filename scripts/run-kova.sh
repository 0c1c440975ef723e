#!/usr/bin/env bash
# Installs what is missing, builds and runs KOVA. With no display, KOVA runs on
# a virtual one (Xvfb with openbox) for a few seconds and a screenshot is saved.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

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
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$NUMFILE" 2>/dev/null &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$NUMFILE" ] && break; sleep 0.1; done
DISPLAY_NUM=$(head -n1 "$NUMFILE")
rm -f "$NUMFILE"
export DISPLAY=":$DISPLAY_NUM" QT_QPA_PLATFORM=xcb
KOVA_PID=""; WM_PID=""
cleanup() { kill $KOVA_PID $WM_PID $XVFB_PID 2>/dev/null || true; }
trap cleanup EXIT
openbox >/dev/null 2>&1 &
WM_PID=$!
sleep 1
export KOVA_HOME="${KOVA_HOME:-$PWD/build/kova-home}"
mkdir -p "$KOVA_HOME"
[ -d "$KOVA_HOME/Skin" ] || cp -r "$BIN/Skin" "$KOVA_HOME/"
cp -n "$BIN"/*.txt "$KOVA_HOME/" 2>/dev/null || true
"$BIN/kova" &
KOVA_PID=$!
sleep 4
import -window root "$SHOT"
echo "KOVA ran on virtual display $DISPLAY; screenshot: $SHOT"
kill -TERM "$KOVA_PID" 2>/dev/null || true
wait "$KOVA_PID" 2>/dev/null || true
