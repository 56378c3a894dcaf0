#!/usr/bin/env bash
# Sets up the machine, builds tqport and runs it.
#   scripts/run-game.sh [GAME_DIR] [tqport options and DOS switches...]
# Without GAME_DIR (or with GAME_DIR empty) the demo game folder is built
# and played. A first word that is a DOS switch (1, nomouse, demo, auto,
# nouemem, in any case) or an option (it begins with "-") is no folder:
# "scripts/run-game.sh demo" lets the demo folder play itself. A folder of
# such a name is given as a path: ./demo.
# RUN_GAME_DRY_RUN=1 only prints the command it would run (its tests).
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
is_switch_or_option() {
  case "${1,,}" in
    1 | nomouse | demo | auto | nouemem | -*) return 0 ;;
    *) return 1 ;;
  esac
}
game_dir=
if [ $# -gt 0 ] && ! is_switch_or_option "$1"; then
  game_dir=$1
  shift
fi

if [ -n "${RUN_GAME_DRY_RUN:-}" ]; then
  if [ "$launcher" = 1 ]; then echo "./build/Tarmaq"; else echo "./build/tqport --game-dir ${game_dir:-build/Game} $*"; fi
  exit 0
fi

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
