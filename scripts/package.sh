#!/usr/bin/env bash
# Builds the Debian binary package of KOVA and Vestamo into build/package/ and
# checks it with lintian at its pedantic level, where any remark fails: a
# Release build without sanitizers, hardened with Debian's build flags,
# installed under /usr, its library dependencies worked out by dpkg-shlibdeps.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package

BUILD=build/deb
OUT=build/package
ROOT=$PWD
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DKOVA_TESTS=OFF -DKOVA_BENCH=OFF -DKOVA_SANITIZE=OFF \
  -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build "$BUILD" -j "$(nproc)"

rm -rf "$OUT"
mkdir -p "$OUT"
(cd "$BUILD" && cpack -G DEB -B "$ROOT/$OUT" >/dev/null)
rm -rf "$OUT/_CPack_Packages"
DEB=$(ls "$OUT"/*.deb)

echo "lintian:"
lintian --pedantic --info --fail-on error,warning,info,pedantic "$DEB" || { echo "lintian has something to say about $DEB" >&2; exit 1; }
echo
dpkg-deb --field "$DEB" Package Version Architecture Depends
echo "Package: $PWD/$DEB"
