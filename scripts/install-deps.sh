#!/usr/bin/env bash
# Installs what KOVA and Vestamo need on Debian, and only what is missing.
# Idempotent and non-interactive; works as root or through sudo. Every apt-get
# waits for the package manager's lock (another install, unattended-upgrades)
# up to $KOVA_APT_LOCK_WAIT seconds (300) instead of failing at once.
#
#   scripts/install-deps.sh [--list] [build|run|package|test]...
#
#   build    what building the programs needs
#   run      build, and what running KOVA needs, with a virtual desktop where
#            there is no display (scripts/run-kova.sh)
#   package  build, and what making and checking the Debian package needs
#            (scripts/package.sh)
#   test     everything the tests and benchmarks need (scripts/test.sh); the default
#   --list   print the packages of the purposes named, one a line; install nothing
set -euo pipefail

# Compiling, the Qt tools (moc, rcc, lrelease), the libraries, the icon drawn from its SVG.
BUILD=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-l10n-tools libxcb1-dev libxcb-randr0-dev libxcb-xfixes0-dev libfontconfig-dev
  librsvg2-bin
  # the Wayland bar: wayland-client and wayland-scanner, the protocols' XML, the keymap
  libwayland-dev wayland-protocols libxkbcommon-dev
)
# What the programs use when they run: the X11 platform plugin, the Japanese
# face, the desktop's opener for the manual, Qt's own translations.
RUNTIME=(qt6-qpa-plugins fonts-ipafont-gothic xdg-utils qt6-translations-l10n)
# A desktop for a machine without a display: X server, window manager, session
# bus, and what waits for the bar and takes the screenshot.
DESKTOP=(xvfb openbox dbus xdotool x11-utils imagemagick)
# The Debian package: build flags, library dependencies, its check.
PACKAGE=(dpkg-dev lintian)
# The test build (clang with its sanitizers and fuzzer), the test and benchmark
# libraries, the format check, the X11 tests' connection and their other window
# manager and monitors, the mock logind, the install tests (desktop entries,
# manual pages).
TEST=(
  clang libclang-rt-14-dev clang-format git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  python3 python3-xlib icewm x11-xserver-utils python3-dbusmock
  desktop-file-utils man-db
  # a tiling window manager that docks only at the top and bottom
  i3-wm
  # the bar's memory test watches its madvise calls
  strace
  # the drive meter held against df, in a mount namespace of its own (unshare); profile writes as a
  # user who may not write the folder (setpriv)
  util-linux coreutils
  # the Wayland tests: a headless sway, its screenshots, Qt's own Wayland platform
  # for an ordinary window beside the bar, XWayland, and a user to run sway as
  sway grim qt6-wayland xwayland passwd
  # the other compositors the bar meets: KDE's KWin (a layer shell too), GNOME's mutter (none)
  kwin-wayland mutter
  # other hosts' tests (theirs and the bar's on X11): the real exporter and server,
  # each started by the tests on a loopback port of their own (never the services the packages install);
  # a certificate nobody vouches for
  prometheus-node-exporter prometheus openssl
)

list=false
purposes=()
for arg in "$@"; do
  case "$arg" in
    --list) list=true ;;
    build|run|package|test) purposes+=("$arg") ;;
    *) echo "install-deps.sh: unknown argument '$arg' (build, run, package, test, --list)" >&2; exit 2 ;;
  esac
done
[ ${#purposes[@]} -gt 0 ] || purposes=(test)

PACKAGES=()
for purpose in "${purposes[@]}"; do
  case "$purpose" in
    build) PACKAGES+=("${BUILD[@]}") ;;
    run) PACKAGES+=("${BUILD[@]}" "${RUNTIME[@]}" "${DESKTOP[@]}") ;;
    package) PACKAGES+=("${BUILD[@]}" "${PACKAGE[@]}") ;;
    test) PACKAGES+=("${BUILD[@]}" "${RUNTIME[@]}" "${DESKTOP[@]}" "${PACKAGE[@]}" "${TEST[@]}") ;;
  esac
done
mapfile -t PACKAGES < <(printf '%s\n' "${PACKAGES[@]}" | awk '!seen[$0]++')

if $list; then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi
LOCK_WAIT=${KOVA_APT_LOCK_WAIT:-300}

# apt-get, waiting for the lock: dpkg's lock is waited for by apt-get itself;
# the package lists' lock, which `update` takes, is not, so a run that finds it
# held is tried again until the wait is over.
apt_get() {
  local deadline=$((SECONDS + LOCK_WAIT)) log
  log=$(mktemp)
  while true; do
    if "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$LOCK_WAIT" "$@" 2>"$log"; then
      cat "$log" >&2
      rm -f "$log"
      return 0
    fi
    if ! grep -q "Could not get lock" "$log" || [ $SECONDS -ge $deadline ]; then
      cat "$log" >&2
      rm -f "$log"
      return 1
    fi
    echo "Waiting for another package manager to finish..." >&2
    sleep 3
  done
}

echo "Installing: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
