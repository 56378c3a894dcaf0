#!/usr/bin/env bash
# Sets up the machine, builds tqport and runs it.
#   scripts/run-game.sh [GAME_DIR] [tqport options and DOS switches...]
# Without GAME_DIR (or with GAME_DIR empty) the demo game folder is built
# and played.
#   scripts/run-game.sh --launcher
# Builds the launcher too, and starts it with the demo game folder in the
# place it looks first: build/Game, beside build/Tarmaq and build/tqport.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=0
if [ "${1:-}" = "--launcher" ]; then
  launcher=1
  shift
  if [ $# -gt 0 ]; then
    echo "usage: $0 --launcher (the launcher takes its folder and options from its own window)" >&2
    exit 2
  fi
fi
game_dir=${1:-}
[ $# -gt 0 ] && shift

targets=(tqport tq-make-demo)
[ "$launcher" = 1 ] && targets+=(Tarmaq)

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target "${targets[@]}"
if [ -z "$game_dir" ]; then
  game_dir=build/Game
  ./build/tools/tq-make-demo "$game_dir"
fi
if [ "$launcher" = 1 ]; then
  exec ./build/Tarmaq
fi
exec ./build/tqport --game-dir "$game_dir" "$@"
