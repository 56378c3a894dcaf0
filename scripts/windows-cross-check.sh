#!/usr/bin/env bash
# The Windows build against the Linux build, on the virtual clock with the
# same scripts, seeds and demo folder:
#   - a new game saved in slot 3 gives the same frames and the same saved
#     file, byte for byte;
#   - a save written by either build loads in the other: the frames and the
#     data segment after the load are those of the Linux build loading its
#     own save;
#   - a road race the program drives (the "auto" switch) gives the same
#     frames and the same data segment.
#   scripts/windows-cross-check.sh WIN_TQPORT_EXE LINUX_TQPORT LINUX_MAKE_DEMO
# Runs tqport.exe under Wine (scripts/wine-env.sh). Ends with a line
# "N passed, M failed" and status 1 when one failed.
set -euo pipefail
[ $# = 3 ] || { echo "usage: $0 WIN_TQPORT_EXE LINUX_TQPORT LINUX_MAKE_DEMO" >&2; exit 2; }
win_exe=$1 linux_exe=$2 make_demo=$3
source "$(dirname "$0")/wine-env.sh"
tq_wine_boot

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_demo" "$work/demo" >/dev/null

# The same scripts as tests/tqport_save_test.cpp: the title, a name, the
# newspaper, the garage's menu; then S, slot 3's row, the name "ACE", Enter,
# Esc and Q. Loading: L, the second readable save (slot 3), Enter, Esc, Q.
start_ann="3:1c,6:1c,9:1c,13:1e,13.5:31,14:31,16:1c,20:1c,24:01"
start_bob="3:1c,6:1c,9:1c,13:30,13.5:18,14:30,16:1c,20:1c,24:01"
save_in_3=",26:1f,28:c100.65,30:c110.178,30.4:0e,30.6:0e,30.8:0e,31:1e,31.3:2e,31.6:12,32:1c,34:1c,38:01,40:10"
load_second=",26:26,28:c100.55,30:1c,34:01,36:10"

passed=0 failed=0
check() {  # what, then a command that succeeds when it holds
  local what=$1; shift
  if "$@"; then
    echo "ok: $what"; passed=$((passed + 1))
  else
    echo "FAILED: $what"; failed=$((failed + 1))
  fi
}

# run linux|windows SHOTS GAME SEED KEYS SECONDS [ARG...]: a virtual-clock run
# (extra environment in $run_env), its frames and data segment in SHOTS.
run() {
  local which=$1 shots=$2 game=$3 seed=$4 keys=$5 seconds=$6
  shift 6
  mkdir -p "$shots"
  local -a env=(SDL_VIDEO_DRIVER=dummy SDL_AUDIO_DRIVER=dummy TQ_VIRTUAL_CLOCK="$seconds"
                TQ_SEED="$seed" TQ_KEYS="$keys" TQ_SNAPSHOT_MS=250 ${run_env:-})
  if [ "$which" = linux ]; then
    env "${env[@]}" TQ_SNAPSHOT_DIR="$shots" "$linux_exe" --game-dir "$game" --scale 1 "$@" \
      >"$shots/out" 2>"$shots/err"
  else
    env "${env[@]}" TQ_SNAPSHOT_DIR="$(winepath -w "$shots")" wine "$win_exe" \
      --game-dir "$(winepath -w "$game")" --scale 1 "$@" >"$shots/out" 2>"$shots/err"
  fi
}

# The same frames (as many, each byte for byte) and the same data segment.
same_run() {
  local a=$1 b=$2 n
  n=$(ls "$a" | grep -c '^snap.*\.bmp$' || true)
  [ "$n" -gt 1 ] || { echo "  $a: $n frames"; return 1; }
  [ "$n" = "$(ls "$b" | grep -c '^snap.*\.bmp$' || true)" ] || { echo "  frame counts differ"; return 1; }
  for f in "$a"/snap*.bmp; do
    cmp -s "$f" "$b/$(basename "$f")" || { echo "  $(basename "$f") differs"; return 1; }
  done
  cmp -s "$a/dgroup.bin" "$b/dgroup.bin" || { echo "  the data segments differ"; return 1; }
}

game_copy() { rm -rf "$work/$1"; cp -r "$work/demo" "$work/$1"; }

# A new game saved in slot 3, by each build in its own copy of the folder.
game_copy saved-linux
game_copy saved-windows
run linux "$work/shots/save-linux" "$work/saved-linux" 1989 "$start_ann$save_in_3" 60
run windows "$work/shots/save-windows" "$work/saved-windows" 1989 "$start_ann$save_in_3" 60
check "saving: the same frames and data segment" same_run "$work/shots/save-linux" "$work/shots/save-windows"
check "saving: the same saved file" \
  cmp "$work/saved-linux/DURIRO3.SAV" "$work/saved-windows/DURIRO3.SAV"

# Each save loaded by both builds (a copy in slot 2 too, so that slot 3 is
# the second in the list, as the script expects).
for from in linux windows; do
  for by in linux windows; do
    game_copy "load-$from-$by"
    cp "$work/saved-$from/DURIRO3.SAV" "$work/load-$from-$by/DURIRO3.SAV"
    cp "$work/saved-$from/DURIRO3.SAV" "$work/load-$from-$by/DURIRO2.SAV"
    run "$by" "$work/shots/load-$from-$by" "$work/load-$from-$by" 2024 "$start_bob$load_second" 60
  done
done
# The player's name in the data segment (DGROUP:0x7E9A, 16 bytes) after the
# load is the saved one, not that of the player who loaded it.
name_at() { od -An -c -j $((0x7E9A)) -N 4 "$1" | tr -d ' '; }
check "the saved game is loaded (its player, ACE)" \
  test "$(name_at "$work/shots/load-linux-linux/dgroup.bin")" = 'ACE\0'
check "the Linux build's save loads in the Windows build" \
  same_run "$work/shots/load-linux-linux" "$work/shots/load-linux-windows"
check "the Windows build's save loads in the Linux build" \
  same_run "$work/shots/load-linux-linux" "$work/shots/load-windows-linux"
check "the Windows build's save loads in the Windows build" \
  same_run "$work/shots/load-linux-linux" "$work/shots/load-windows-windows"

# A road race driven by the program: the road, the dashboard, the sound.
game_copy race
run_env="TQ_DEBUG_RACE=road TQ_DEBUG_MODEL=5 TQ_DEBUG_OPP=3" \
  run linux "$work/shots/race-linux" "$work/race" 7 "" 40 auto
run_env="TQ_DEBUG_RACE=road TQ_DEBUG_MODEL=5 TQ_DEBUG_OPP=3" \
  run windows "$work/shots/race-windows" "$work/race" 7 "" 40 auto
check "a road race: the same frames and data segment" \
  same_run "$work/shots/race-linux" "$work/shots/race-windows"

echo "windows-cross-check: $passed passed, $failed failed"
[ "$failed" = 0 ]
