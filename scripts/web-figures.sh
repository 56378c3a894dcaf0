#!/usr/bin/env bash
# The page's figures beside the desktop's (a measurement, not a test): the
# download size, the time to the first frame in headless Chromium, and the
# processor share of a road race with the program driving, in the browser
# and in the desktop build (headless, and in a virtual X server when Xvfb
# is there, on server XVFB_SERVER, default 99), one after the other on the
# same machine.
#   scripts/web-figures.sh [SECONDS]     (after scripts/build-web.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-10}
[ -f build-web/site/index.html ] || { echo "web-figures: run scripts/build-web.sh first" >&2; exit 1; }
node web/bench/figures.mjs "$secs"
echo "desktop build, the same race:"
bash scripts/measure-race.sh build/tqport build-web/site/demo "$secs" | sed 's/^/  /' || true
if command -v xvfb-run >/dev/null; then
  SDL_VIDEO_DRIVER=x11 xvfb-run -n "${XVFB_SERVER:-99}" bash scripts/measure-race.sh build/tqport build-web/site/demo "$secs" | sed 's/^/  /' || true
fi
