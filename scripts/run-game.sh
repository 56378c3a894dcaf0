#!/usr/bin/env bash
# Sets up the machine, builds tqport and runs it.
#   scripts/run-game.sh [GAME_DIR] [tqport options and DOS switches...]
# Without GAME_DIR (or with GAME_DIR empty) the demo game folder is built
# and played.
set -euo pipefail
cd "$(dirname "$0")/.."
game_dir=${1:-}
[ $# -gt 0 ] && shift

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target tqport tq-make-demo
if [ -z "$game_dir" ]; then
  game_dir=build/demo-game
  ./build/tools/tq-make-demo "$game_dir"
fi
exec ./build/tqport --game-dir "$game_dir" "$@"
