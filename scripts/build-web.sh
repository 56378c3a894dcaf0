#!/usr/bin/env bash
# Builds the browser version of tqport and the page that plays it:
#   build-web/site/   index.html, the page's script and style, tqport.js,
#                     tqport.wasm and demo/ (the demo game folder)
# Installs what it needs (Debian's emscripten), builds SDL3 for the browser
# from the same source package that scripts/setup.sh builds for the
# desktop, and the demo folder with the desktop build's tq-make-demo.
# Safe to run again: what is there already is neither installed nor built
# twice. JOBS limits the parallel build jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
jobs=${JOBS:-$(nproc)}
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# The next Debian release's sources, from the mirror the system already
# uses (the same list scripts/setup.sh writes).
add_sdl_source_list() {
  local list=/etc/apt/sources.list.d/tarmaq-sdl3-src.sources uri="" f u
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$list" ] || continue
    u=$(awk '/^URIs:/ {print $2; exit}' "$f")
    if [ -n "$u" ] && ! echo "$u" | grep -q security; then uri=$u; break; fi
  done
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1=="deb" && $0 !~ /security/ {for (i=2;i<=NF;i++) if ($i ~ /^(https?|file|ftp):/) {print $i; exit}}' /etc/apt/sources.list)
  fi
  [ -n "$uri" ] || { echo "build-web: cannot find the system's Debian mirror" >&2; exit 1; }
  printf 'Types: deb-src\nURIs: %s\nSuites: trixie\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' "$uri" |
    $SUDO tee "$list" >/dev/null
  $SUDO apt-get update -qq -o DPkg::Lock::Timeout=900
}

# --- the desktop build: tq-make-demo for the demo folder, tqport for the tests
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target tq-make-demo tqport

# --- Emscripten (Debian's): its JS optimizer finds Debian's acorn through NODE_PATH
need=()
for p in emscripten node-acorn; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "build-web: installing ${need[*]}"
  $SUDO apt-get update -qq -o DPkg::Lock::Timeout=900
  $SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=900 --no-install-recommends "${need[@]}"
fi
export NODE_PATH=/usr/share/nodejs
# Debian ships the library cache prebuilt and frozen: nothing is built into it
mkdir -p "$out"

# --- SDL3 for the browser: static, from the source package, patched for this Emscripten
sdl_src=$out/sdl3-src
sdl_prefix=$out/sdl3
if [ ! -f "$sdl_prefix/lib/cmake/SDL3/SDL3Config.cmake" ]; then
  if [ ! -f "$sdl_src/.patched" ]; then
    rm -rf "$sdl_src" "$out/sdl3-dl"
    mkdir -p "$out/sdl3-dl"
    if ! (cd "$out/sdl3-dl" && apt-get source -qq --download-only libsdl3); then
      # setup.sh adds this source list when it builds SDL3 itself; a
      # machine that had SDL3 already may lack it
      add_sdl_source_list
      (cd "$out/sdl3-dl" && apt-get source -qq --download-only libsdl3)
    fi
    (cd "$out/sdl3-dl" && dpkg-source -x --no-check ./*.dsc "$sdl_src" >/dev/null)
    (cd "$sdl_src" && patch -p1 --forward < "$root/web/sdl3/sdl3-emscripten-3.1.6.patch")
    touch "$sdl_src/.patched"
  fi
  emcmake cmake -S "$sdl_src" -B "$out/sdl3-build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sdl_prefix" \
    -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF \
    -DSDL_CAMERA=OFF -DSDL_INSTALL_DOCS=OFF \
    -DCMAKE_C_FLAGS="-include $root/web/sdl3/em_js_deps.h" >/dev/null
  cmake --build "$out/sdl3-build" -j "$jobs"
  cmake --install "$out/sdl3-build" >/dev/null
fi

# --- the game for the browser
emcmake cmake -S . -B "$out/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSDL3_DIR="$sdl_prefix/lib/cmake/SDL3" >/dev/null
cmake --build "$out/game" -j "$jobs"

# --- the site
site=$out/site
rm -rf "$site.new"
mkdir -p "$site.new"
cp web/page/* "$site.new/"
cp "$out/game/tqport.js" "$out/game/tqport.wasm" "$site.new/"
build/tools/tq-make-demo "$site.new/demo" >/dev/null
# the page fetches the demo's files by this list
(cd "$site.new/demo" && find . -maxdepth 1 -type f ! -name files.json -printf '%f\n' | sort |
  awk 'BEGIN { printf "[" } { printf "%s\"%s\"", (NR > 1 ? "," : ""), $0 } END { print "]" }' > files.json)
rm -rf "$site"
mv "$site.new" "$site"
echo "build-web: $site"
