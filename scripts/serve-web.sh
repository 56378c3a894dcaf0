#!/usr/bin/env bash
# Serves the page that scripts/build-web.sh wrote (build-web/site) on this
# machine only and prints its address; Ctrl+C stops it.
#   scripts/serve-web.sh [PORT]      (default 8740)
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build-web/site/index.html ] || { echo "serve-web: no site yet; run scripts/build-web.sh" >&2; exit 1; }
exec node web/serve.mjs build-web/site "${1:-8740}"
