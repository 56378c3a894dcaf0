#!/usr/bin/env bash
# The CPU cost of a still screen: starts tqport on a game folder, lets it
# settle for a second, then reports the share of one core that the process
# itself used (its user and system time from /proc) over the next SECONDS
# (default 10). Other load on the machine does not count, only this
# process's own time.
#
#   scripts/idle-cpu.sh build/tqport build/demo-game [SECONDS]
#
# Headless by default (SDL's dummy video driver); run it under xvfb-run, or
# with SDL_VIDEO_DRIVER set, to measure with a display.
set -eu
tqport=${1:?usage: $0 TQPORT GAME_DIR [SECONDS]}
game=${2:?usage: $0 TQPORT GAME_DIR [SECONDS]}
secs=${3:-10}
export SDL_VIDEO_DRIVER=${SDL_VIDEO_DRIVER:-dummy} SDL_AUDIO_DRIVER=${SDL_AUDIO_DRIVER:-dummy}
"$tqport" --game-dir "$game" --scale 1 >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep 1
a=$(cpu_ticks)
sleep "$secs"
b=$(cpu_ticks)
hz=$(getconf CLK_TCK)
awk -v a="$a" -v b="$b" -v hz="$hz" -v s="$secs" -v d="$SDL_VIDEO_DRIVER" \
    'BEGIN { printf "%s: %.2f s of CPU in %d s: %.2f%% of one core\n", d, (b - a) / hz, s, 100 * (b - a) / hz / s }'
kill -TERM $pid
wait $pid || true
trap - EXIT
