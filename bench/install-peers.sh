#!/usr/bin/env bash
# Installs what the side-by-side benchmark (bench/peers.py) and the system-call
# count (bench/syscalls.py) need on Debian, and only what is missing: the peer
# meters, the virtual desktop, a C compiler and the X library for the floor loops, strace,
# and for bench/startup_trace.py python-xlib and perf.
# These are benchmark tools, not build or test dependencies.
set -euo pipefail

PACKAGES=(
  conky-std gkrellm polybar
  xvfb openbox xdotool x11-utils dbus
  gcc libc6-dev libxcb1-dev strace
  # the start-up trace (bench/startup_trace.py): its X connection, the profiler
  python3-xlib linux-perf
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
