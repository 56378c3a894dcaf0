#!/usr/bin/env bash
# Runs one Windows program of the build under Wine with the project's Wine
# settings (scripts/wine-env.sh); CMake's emulator for the Windows tests.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
tq_wine_boot
exec wine "$@"
