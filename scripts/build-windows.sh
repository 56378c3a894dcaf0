#!/usr/bin/env bash
# Builds both programs and the tests for 64-bit Windows on this Debian
# machine, and packs the programs into dist/Tarmaq-<version>-windows-x64.zip.
#   scripts/build-windows.sh
# Environment:
#   TQ_WIN_PREFIX  where the cross-built SDL3, wxWidgets and GoogleTest go
#                  (default build-win-deps); kept, each built only once
#   TQ_WIN_BUILD   the build folder (default build-win)
#   TQ_JOBS        parallel jobs (default: the processors)
# Installs what it needs first (idempotent, as scripts/setup.sh): MinGW-w64,
# Wine (the demo folder for the zip is made by the Windows demo builder),
# zlib for MinGW and zip. SDL3 and wxWidgets come from Debian's source
# packages of the next release, as scripts/setup.sh takes SDL3's.
set -euo pipefail
cd "$(dirname "$0")/.."
tq_root=$(pwd)
prefix=${TQ_WIN_PREFIX:-$tq_root/build-win-deps}
build=${TQ_WIN_BUILD:-$tq_root/build-win}
jobs=${TQ_JOBS:-$(nproc)}
toolchain=$tq_root/cmake/mingw-w64-x86_64.cmake
host=x86_64-w64-mingw32
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
export TQ_WIN_PREFIX=$prefix

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
apt_get() { $SUDO apt-get -o DPkg::Lock::Timeout=900 "$@"; }

bash scripts/setup.sh  # cmake, ninja, the GoogleTest sources, ImageMagick ...

# ---------------------------------------------------------------- packages
PACKAGES=(mingw-w64 wine wine64 libz-mingw-w64-dev zip)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "build-windows: installing ${missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The next release's source packages, from the mirror the system uses (the
# same list scripts/setup.sh writes when it builds SDL3).
ensure_sources() {
  local src_list=/etc/apt/sources.list.d/tarmaq-sdl3-src.sources uri=""
  [ -f "$src_list" ] && return 0
  uri=$(bash scripts/debian-mirror.sh) || { echo "build-windows: no mirror to take the sources from" >&2; exit 1; }
  $SUDO tee "$src_list" >/dev/null <<SRC
Types: deb-src
URIs: $uri
Suites: trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  apt_get update -qq
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Unpacks source package $1 into $work/$2.
fetch_source() {
  ensure_sources
  ( cd "$work" && apt-get source -qq --download-only "$1" 2>/dev/null &&
    dpkg-source -x --no-check ./"$1"_*.dsc "$2" >/dev/null )
}

# ------------------------------------------------------------------- SDL3
# Debian's repacked source lacks the precompiled Direct3D shaders: the
# Direct3D renderers and the GPU API are left out, and the game draws with
# OpenGL or SDL's software renderer.
if [ ! -f "$prefix/lib/libSDL3.dll.a" ]; then
  echo "build-windows: cross-building SDL3"
  fetch_source libsdl3 sdl3
  cmake -S "$work/sdl3" -B "$work/sdl3-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_STATIC=OFF -DSDL_SHARED=ON \
    -DSDL_RENDER_D3D=OFF -DSDL_RENDER_D3D11=OFF -DSDL_RENDER_D3D12=OFF -DSDL_GPU=OFF >/dev/null
  cmake --build "$work/sdl3-build" -j "$jobs" >/dev/null
  cmake --install "$work/sdl3-build" >/dev/null
  echo "build-windows: SDL3 done at ${SECONDS}s"
fi

# ------------------------------------------------------------- wxWidgets
# Static, the base and core libraries only (all the launcher uses). The
# repacked source lacks the image libraries, expat, zlib and the regex
# library, so they and the libraries that need them are off. -O1: the
# launcher's few windows need no more, and it builds a sixth faster.
wx_config=$prefix/bin/wx-config
if [ ! -x "$wx_config" ]; then
  echo "build-windows: cross-building wxWidgets (base and core)"
  fetch_source wxwidgets3.2 wx
  mkdir -p "$work/wx-build"
  ( cd "$work/wx-build" &&
    "$work/wx/configure" --host=$host --with-msw --disable-shared --prefix="$prefix" \
      CC=$host-gcc-posix CXX=$host-g++-posix CFLAGS=-O1 CXXFLAGS=-O1 \
      --without-libpng --without-libjpeg --without-libtiff --without-expat --without-zlib \
      --without-regex --without-liblzma --without-opengl --without-nanosvg \
      --disable-xrc --disable-html --disable-htmlhelp --disable-aui --disable-stc \
      --disable-richtext --disable-propgrid --disable-ribbon --disable-webview \
      --disable-mediactrl --disable-sockets --disable-protocols --disable-url \
      --disable-fs_inet --disable-webrequest --disable-svg --disable-sound \
      --disable-debug_info --disable-precomp-headers >/dev/null &&
    make -j "$jobs" install_baselib install_corelib >/dev/null &&
    make install-wxconfig >/dev/null &&
    mkdir -p "$prefix/include/wx-3.2" "$prefix/lib/wx/include" &&
    cp -r "$work/wx/include/wx" "$prefix/include/wx-3.2/" &&
    cp -r lib/wx/include/* "$prefix/lib/wx/include/" )
  echo "build-windows: wxWidgets done at ${SECONDS}s"
fi

# ------------------------------------------------------------ GoogleTest
# From the sources Debian's libgtest-dev ships.
if [ ! -f "$prefix/lib/libgtest.a" ]; then
  echo "build-windows: cross-building GoogleTest"
  cmake -S /usr/src/googletest -B "$work/gtest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$work/gtest-build" -j "$jobs" >/dev/null
  cmake --install "$work/gtest-build" >/dev/null
  echo "build-windows: GoogleTest done at ${SECONDS}s"
fi

# ------------------------------------------------------- the two programs
# The tests run under Wine (scripts/wine-run.sh); they are listed when
# ctest runs, not while building.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$prefix" \
  -DwxWidgets_CONFIG_EXECUTABLE="$wx_config" -DTQ_BUILD_BENCH=OFF \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$tq_root/scripts/wine-run.sh" \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
cmake --build "$build" -j "$jobs"
echo "build-windows: programs and tests done at ${SECONDS}s"

# ---------------------------------------------------------------- the zip
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=Tarmaq-$version-windows-x64
stage=$work/$name
mkdir -p "$stage" dist
cp "$build/Tarmaq.exe" "$build/tqport.exe" "$prefix/bin/SDL3.dll" "$stage/"
# The players' copies without the debugging information (the build's keep it).
$host-strip "$stage/Tarmaq.exe" "$stage/tqport.exe"
source scripts/wine-env.sh
tq_wine_boot
wine "$build/tools/tq-make-demo.exe" "$(winepath -w "$stage/Game")" >/dev/null
[ -f "$stage/Game/TQ.EXE" ] || { echo "build-windows: the demo folder was not made" >&2; exit 1; }
sed "s/@VERSION@/$version/" scripts/windows-readme.txt | sed 's/$/\r/' > "$stage/README.txt"
rm -f "dist/$name.zip"
( cd "$work" && zip -q -r -X "$tq_root/dist/$name.zip" "$name" )
echo "build-windows: dist/$name.zip"
