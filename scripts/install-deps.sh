#!/usr/bin/env bash
# Installs what building, running and testing KOVA and Vestamo need on Debian,
# and only what is missing. Idempotent and non-interactive; works as root or
# through sudo.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format git
  qt6-base-dev qt6-base-dev-tools libxcb1-dev libxcb-randr0-dev libxcb-xfixes0-dev libfontconfig-dev
  # the Wayland bar: wayland-client and wayland-scanner, the protocols' XML, the keymap
  libwayland-dev wayland-protocols libxkbcommon-dev
  # run time: the desktop's opener for the manual and the change history
  xdg-utils
  # Qt's own dialogs and buttons in Japanese (qtbase_ja)
  qt6-translations-l10n
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the X11 tests' own connection to their desktop
  python3-xlib
  # the desktop the programs run on, the fonts they show
  fonts-ipafont-gothic xvfb openbox xdotool x11-utils imagemagick
  # more desktops: a window manager with its own task bar, monitors set with xrandr, a tiling one
  # that docks only at the top and bottom
  icewm x11-xserver-utils i3-wm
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
  # session exit tests: a mock logind on a private bus
  dbus python3 python3-dbusmock
  # other hosts' tests: the real exporter and server, each started by the tests
  # on a loopback port of their own (never the services the packages install);
  # a certificate nobody vouches for
  prometheus-node-exporter prometheus openssl
  # install rules (the icon) and their tests (desktop entries); the Debian package
  librsvg2-bin desktop-file-utils man-db dpkg-dev lintian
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
