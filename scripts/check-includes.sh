#!/usr/bin/env bash
# SDL belongs to the host layer and wxWidgets to the launcher: fails when
# either is included anywhere else.
set -u
cd "$(dirname "$0")/.."
status=0
sdl=$(grep -rnE '^\s*#\s*include\s*[<"]SDL3?/' --include='*.cpp' --include='*.h' --include='*.hpp' \
      game tests bench tools launcher 2>/dev/null | grep -v '^game/host/' | grep -v '^tests/host/')
if [ -n "$sdl" ]; then
  echo "SDL included outside game/host/:"; echo "$sdl"; status=1
fi
wx=$(grep -rnE '^\s*#\s*include\s*[<"]wx/' --include='*.cpp' --include='*.h' --include='*.hpp' \
     game tests bench tools launcher 2>/dev/null | grep -v '^launcher/' | grep -v '^tests/launcher/')
if [ -n "$wx" ]; then
  echo "wxWidgets included outside launcher/:"; echo "$wx"; status=1
fi
[ $status = 0 ] && echo "includes ok"
exit $status
