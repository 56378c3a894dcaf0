#!/usr/bin/env bash
# Three figures of the game flow on a game folder, on the real clock:
#  1. the time from starting tqport to the first title frame presented
#     (the badge: the second frame the window presents, the first being
#     the cleared screen of the start-up);
#  2. the share of one core tqport uses while it waits on the garage menu,
#     over SECONDS (default 10) of real time, from its own user and system
#     time in /proc;
#  3. its resident memory there (VmRSS).
#
#   scripts/measure-flow.sh build/tqport build/demo-game [SECONDS]
#
# The walk to the garage is a TQ_KEYS script (KEYS overrides it): Enter
# through the title, a name, Enter, and Enter on the newspaper (to the garage).
# Headless by default (SDL's dummy video driver); set SDL_VIDEO_DRIVER to
# measure with a display.
set -eu
tqport=${1:?usage: $0 TQPORT GAME_DIR [SECONDS]}
game=${2:?usage: $0 TQPORT GAME_DIR [SECONDS]}
secs=${3:-10}
keys=${KEYS:-"0.5:1c,1:1c,1.5:1c,2:1c,2.5:1c,3:1c,6:1e,6.3:31,6.6:31,7:1c,9:1c"}
settle=${SETTLE:-12}
export SDL_VIDEO_DRIVER=${SDL_VIDEO_DRIVER:-dummy} SDL_AUDIO_DRIVER=${SDL_AUDIO_DRIVER:-dummy}
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT

# 1. the first title frame
start=$(date +%s%N)
TQ_SNAPSHOT_DIR="$shots" TQ_SNAPSHOT_MS=1 "$tqport" --game-dir "$game" --scale 1 >/dev/null 2>&1 &
pid=$!
while [ ! -e "$shots/snap0001.bmp" ] && kill -0 $pid 2>/dev/null; do sleep 0.005; done
end=$(date +%s%N)
kill -TERM $pid 2>/dev/null || true
wait $pid 2>/dev/null || true
awk -v a="$start" -v b="$end" 'BEGIN { printf "first title frame: %.0f ms after start\n", (b - a) / 1e6 }'

# 2. and 3. on the garage menu
TQ_KEYS="$keys" "$tqport" --game-dir "$game" --scale 1 >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$shots"' EXIT
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep "$settle"
a=$(cpu_ticks)
sleep "$secs"
b=$(cpu_ticks)
rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
hz=$(getconf CLK_TCK)
awk -v a="$a" -v b="$b" -v hz="$hz" -v s="$secs" -v d="$SDL_VIDEO_DRIVER" -v rss="$rss" \
    'BEGIN { printf "garage menu (%s): %.2f s of CPU in %d s: %.2f%% of one core; resident %.1f MiB\n",
             d, (b - a) / hz, s, 100 * (b - a) / hz / s, rss / 1024 }'
kill -TERM $pid
wait $pid || true
