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
if ! command -v npm >/dev/null; then
  echo "test-web: installing npm"
  $SUDO apt-get update -qq -o DPkg::Lock::Timeout=900
  $SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=900 --no-install-recommends npm
fi
# the lock file's playwright-core (npm's cache keeps it between runs)
(cd web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
cd web
node --test --test-reporter=spec test/*.test.mjs
