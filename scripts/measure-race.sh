#!/usr/bin/env bash
# The cost of a road race on the real clock: tqport starts straight into a
# road race (TQ_DEBUG_RACE=road) with the "auto" switch, so the program
# drives the car and the road really scrolls; after SETTLE seconds (the
# set-up and the start lights) it measures, over SECONDS (default 10) of
# real time:
#  1. the share of one core tqport uses, from its own user and system time
#     in /proc/<pid>/stat;
#  2. its resident memory (VmRSS) and its heap (the [heap] mapping's
#     resident size in /proc/<pid>/smaps_rollup is not split out, so the
#     heap is the Rss of the [heap] line in /proc/<pid>/smaps).
#
#   scripts/measure-race.sh build/tqport build/demo-game [SECONDS]
#
# MODEL and OPP choose the car and the opponent (TQ_DEBUG_MODEL,
# TQ_DEBUG_OPP; default 5 and 0). Headless by default (SDL's dummy video
# and audio drivers); set SDL_VIDEO_DRIVER to measure with a display.
set -eu
tqport=${1:?usage: $0 TQPORT GAME_DIR [SECONDS]}
game=${2:?usage: $0 TQPORT GAME_DIR [SECONDS]}
secs=${3:-10}
settle=${SETTLE:-4}
export SDL_VIDEO_DRIVER=${SDL_VIDEO_DRIVER:-dummy} SDL_AUDIO_DRIVER=${SDL_AUDIO_DRIVER:-dummy}

TQ_DEBUG_RACE=road TQ_DEBUG_MODEL=${MODEL:-5} TQ_DEBUG_OPP=${OPP:-0} \
    "$tqport" --game-dir "$game" ${SCALE:+--scale $SCALE} auto >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep "$settle"
a=$(cpu_ticks)
sleep "$secs"
b=$(cpu_ticks)
kill -0 $pid 2>/dev/null || { echo "tqport ended before the measurement did" >&2; exit 1; }
rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
heap=$(awk '/\[heap\]/ {h = 1; next} h && /^Rss:/ {print $2; exit}' "/proc/$pid/smaps")
hz=$(getconf CLK_TCK)
awk -v a="$a" -v b="$b" -v hz="$hz" -v s="$secs" -v d="$SDL_VIDEO_DRIVER" -v rss="$rss" -v heap="${heap:-0}" \
    'BEGIN { printf "road race (%s): %.2f s of CPU in %d s: %.2f%% of one core; resident %.1f MiB, heap %.1f MiB\n",
             d, (b - a) / hz, s, 100 * (b - a) / hz / s, rss / 1024, heap / 1024 }'
kill -TERM $pid
wait $pid || true
