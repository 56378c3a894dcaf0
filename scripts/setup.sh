#!/usr/bin/env bash
# Installs everything the project needs to build and test both programs.
# Safe to run again: packages already present are left alone and SDL3 is
# only built when the system has none.
set -euo pipefail

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev  # the tests write and read golden frames as PNG
  clang libclang-rt-dev  # scripts/fuzz.sh: the libFuzzer targets (libFuzzer and the sanitizers' run time)
  libwxgtk3.2-dev
  xvfb xauth xdotool imagemagick
  dpkg-dev
  # scripts/package-linux.sh and scripts/test-package.sh: the icon's
  # pictures, the checks of the installed files and the fresh Debian root
  librsvg2-bin desktop-file-utils appstream lintian debootstrap fakeroot gzip
  # SDL3's build needs these so that players get real video and sound.
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxfixes-dev
  libxi-dev libxss-dev libxtst-dev libxkbcommon-dev
  libwayland-dev wayland-protocols libdecor-0-dev libegl-dev libgl-dev libgles-dev
  libdrm-dev libgbm-dev
  libpulse-dev libpipewire-0.3-dev libasound2-dev libudev-dev libdbus-1-dev
  libibus-1.0-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
  $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi

have_sdl3() { pkg-config --exists sdl3 2>/dev/null; }

if have_sdl3; then
  echo "setup: SDL3 $(pkg-config --modversion sdl3) present"
  exit 0
fi

# Debian 12 ships no SDL3. Take the source package of the next release from
# the same mirror the system already uses, build it and install it under
# /usr/local, where CMake and pkg-config find it.
src_list=/etc/apt/sources.list.d/tarmaq-sdl3-src.sources
uri=$(bash "$(dirname "$0")/debian-mirror.sh") || { echo "setup: no mirror to take SDL3's source from" >&2; exit 1; }
if [ ! -f "$src_list" ]; then
  $SUDO tee "$src_list" >/dev/null <<SRC
Types: deb-src
URIs: $uri
Suites: trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
fi
$SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
( cd "$work" && apt-get -o DPkg::Lock::Timeout=900 source -qq --download-only libsdl3 && dpkg-source -x --no-check ./*.dsc sdl3 >/dev/null )
cmake -S "$work/sdl3" -B "$work/build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr/local \
  -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_STATIC=OFF -DSDL_SHARED=ON
cmake --build "$work/build"
$SUDO cmake --install "$work/build"
$SUDO ldconfig
have_sdl3 || { echo "setup: SDL3 did not install" >&2; exit 1; }
echo "setup: SDL3 $(pkg-config --modversion sdl3) built and installed"
