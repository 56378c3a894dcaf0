#!/usr/bin/env bash
# scripts/run-game.sh: which first word is a game folder and which is a DOS
# switch or an option passed on with the demo folder (a dry run: nothing is
# set up, built or started).
set -u
cd "$(dirname "$0")/.."
fail=0
check() {
  local want=$1
  shift
  local got
  got=$(RUN_GAME_DRY_RUN=1 bash scripts/run-game.sh "$@")
  if [ "$got" != "$want" ]; then
    echo "run-game.sh $*: got '$got', wanted '$want'"
    fail=1
  fi
}
check "./build/tqport --game-dir build/Game "
check "./build/tqport --game-dir build/Game demo" demo
check "./build/tqport --game-dir build/Game Demo auto" Demo auto
check "./build/tqport --game-dir build/Game 1" 1
check "./build/tqport --game-dir build/Game NoMouse" NoMouse
check "./build/tqport --game-dir build/Game nouemem" nouemem
check "./build/tqport --game-dir build/Game --scale 2 demo" --scale 2 demo
check "./build/tqport --game-dir build/Game demo" "" demo
check "./build/tqport --game-dir mygame demo" mygame demo
check "./build/tqport --game-dir ./demo " ./demo
check "./build/tqport --game-dir 10 " 10
check "./build/Tarmaq" --launcher
exit $fail
