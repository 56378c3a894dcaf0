#!/usr/bin/env bash
# The page in a real browser: builds the site (scripts/build-web.sh),
# installs Debian's Chromium and playwright-core (from web/package-lock.json;
# no browser of Playwright's own is fetched) and runs web/test/ with node's
# test runner against the site served on loopback. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

bash scripts/build-web.sh
if ! command -v chromium >/dev/null && [ -z "${TQ_CHROMIUM:-}" ]; then
  echo "test-web: installing chromium"
  $SUDO apt-get update -qq -o DPkg::Lock::Timeout=900
  $SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=900 --no-install-recommends chromium
fi
# the lock file's playwright-core, fetched again only when the lock changed
if ! cmp -s web/package-lock.json web/node_modules/.package-lock.json; then
  (cd web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi
cd web
node --test --test-reporter=spec test/*.test.mjs
