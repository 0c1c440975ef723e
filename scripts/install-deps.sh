#!/usr/bin/env bash
# Installs what building, running and testing KOVA and Vestamo need on Debian,
# and only what is missing. Idempotent and non-interactive; works as root or
# through sudo.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format git
  qt6-base-dev qt6-base-dev-tools libxcb1-dev libfontconfig-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the desktop the programs run on, the fonts they show
  fonts-ipafont-gothic xvfb openbox xdotool x11-utils imagemagick
  # session exit tests: a mock logind on a private bus
  dbus python3 python3-dbusmock
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
