#!/usr/bin/env bash
# The Windows build and its tests under Wine: builds both programs, the
# tests and the zip (scripts/build-windows.sh), makes a fresh Wine folder,
# and runs every test of the Windows build with ctest under Wine, headless
# on SDL's dummy drivers; with them the Windows build against the Linux
# build (the same frames, data segments and saves) and the zip's launcher
# in a real window under Xvfb.
#   scripts/test-windows.sh
# TQ_JOBS sets the parallel jobs (default: the processors).
set -euo pipefail
cd "$(dirname "$0")/.."
tq_root=$(pwd)
jobs=${TQ_JOBS:-$(nproc)}
build=${TQ_WIN_BUILD:-$tq_root/build-win}

bash scripts/build-windows.sh

# The launcher's window check needs a window manager for the focus.
if ! dpkg-query -W -f='${Status}' openbox 2>/dev/null | grep -q 'install ok installed'; then
  SUDO=""; [ "$(id -u)" != 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends openbox
fi

# The Linux build to compare with (scripts/test.sh leaves it built).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target tqport tq-make-demo
cmake -S . -B "$build" -DTQ_LINUX_BUILD="$tq_root/build" >/dev/null

# A fresh Wine folder for every run.
export TQ_WINEPREFIX=$build/wine-test
rm -rf "$TQ_WINEPREFIX"
source scripts/wine-env.sh
tq_wine_boot

# One Wine server for the whole run: one that ends between two tests (it
# stays three seconds after its last program) can refuse the next test's
# program while it goes ("cannot connect to it").
# Wine's own background programs (services, devices, the desktop) start
# with the first program of the session and keep the output it was given:
# started here, on /dev/null, so that no test's output stays open after
# the test (ctest would wait for it until the time-out).
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
SDL_VIDEO_DRIVER=dummy SDL_AUDIO_DRIVER=dummy wine "$build/tests/tq_tests.exe" \
  --gtest_filter='Window.PresentationIsFourByThree' </dev/null >/dev/null 2>&1 || true
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
