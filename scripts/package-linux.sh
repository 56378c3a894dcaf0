#!/usr/bin/env bash
# Builds the Debian package of both programs in build-package/ (a release
# build of the programs, the demo game and the installed files only) and
# prints the package's path on the last line.
#   scripts/package-linux.sh [--no-setup]
# TQ_JOBS sets the build's parallel jobs (default: the processors).
set -euo pipefail
cd "$(dirname "$0")/.."
setup=1
for a in "$@"; do
  case $a in
    --no-setup) setup=0 ;;
    *) echo "usage: scripts/package-linux.sh [--no-setup]" >&2; exit 2 ;;
  esac
done
[ $setup = 1 ] && bash scripts/setup.sh >&2
dir=build-package
jobs=${TQ_JOBS:-$(nproc)}
# Debian's own build flags, hardening included (a hardened build of the
# game's code is a package's business, not the tests').
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CFLAGS CXXFLAGS LDFLAGS
# Debian keeps the programs of games in /usr/games.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_INSTALL_BINDIR=games -DTQ_BUILD_BENCH=OFF >&2
# Only what the package holds: the programs and the installed files.
cmake --build "$dir" -j "$jobs" --target tarmaq-dist >&2
rm -f "$dir"/tarmaq_*.deb
(cd "$dir" && cpack -G DEB >&2)
deb=$(ls "$dir"/tarmaq_*.deb)
echo "$(pwd)/$deb"
