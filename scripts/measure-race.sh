#!/usr/bin/env bash
# The cost of a road race on the real clock: tqport starts straight into a
# road race (TQ_DEBUG_RACE=road) with the "auto" switch, so the program
# drives the car and the road really scrolls; after SETTLE seconds (the
# set-up and the start lights) it measures, over SECONDS (default 10) of
# real time:
#  1. the share of one core tqport uses, from the time each of its threads
#     spent on a processor (/proc/<pid>/task/*/schedstat, in nanoseconds),
#     split into the game's thread, the audio thread and any others;
#  2. its resident memory (VmRSS) and its heap: the resident size of the
#     [heap] mapping plus that of the anonymous private mappings, where the
#     large blocks, the other threads' arenas and the program's static data
#     (the emulated PC's memory among them) live (/proc/<pid>/smaps).
# Each is said against the limit the game keeps (3% of one core, a heap
# under 30 MB); the script ends with status 1 when one is passed.
#
#   scripts/measure-race.sh build/tqport build/demo-game [SECONDS]
#
# MODEL and OPP choose the car and the opponent (TQ_DEBUG_MODEL,
# TQ_DEBUG_OPP; default 5 and 0), SCALE the window's size (--scale).
# Headless by default (SDL's dummy video and audio drivers); set
# SDL_VIDEO_DRIVER to measure with a display.
set -eu
tqport=${1:?usage: $0 TQPORT GAME_DIR [SECONDS]}
game=${2:?usage: $0 TQPORT GAME_DIR [SECONDS]}
secs=${3:-10}
settle=${SETTLE:-4}
cpu_limit=3          # per cent of one core
heap_limit=30000000  # bytes
export SDL_VIDEO_DRIVER=${SDL_VIDEO_DRIVER:-dummy} SDL_AUDIO_DRIVER=${SDL_AUDIO_DRIVER:-dummy}

TQ_DEBUG_RACE=road TQ_DEBUG_MODEL=${MODEL:-5} TQ_DEBUG_OPP=${OPP:-0} \
    "$tqport" --game-dir "$game" ${SCALE:+--scale $SCALE} auto >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
# one line a thread: id, name class (game, audio, other), nanoseconds on a processor
cpu_ns() {
  local t name
  for t in /proc/$pid/task/*; do
    name=$(cat "$t/comm" 2>/dev/null) || continue
    case $name in
      SDLAudio*) name=audio ;;
      *) [ "${t##*/}" = "$pid" ] && name=game || name=other ;;
    esac
    echo "${t##*/} $name $(awk '{print $1}' "$t/schedstat" 2>/dev/null || echo 0)"
  done
}
sleep "$settle"
kill -0 $pid 2>/dev/null || { echo "tqport ended before the measurement began" >&2; exit 1; }
a=$(cpu_ns)
sleep "$secs"
b=$(cpu_ns)
rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null) ||
  { echo "tqport ended before the measurement did" >&2; exit 1; }
# resident kB of [heap] and of the anonymous private mappings (no file, not [stack])
heap=$(awk '/^[0-9a-f]+-[0-9a-f]+ / { take = (NF == 5 && $2 ~ /p$/) || $6 == "[heap]" }
            take && /^Rss:/ { kb += $2 } END { print kb + 0 }' "/proc/$pid/smaps")
kill -0 $pid 2>/dev/null || { echo "tqport ended before the measurement did" >&2; exit 1; }
status=0
awk -v s="$secs" -v d="$SDL_VIDEO_DRIVER" -v scale="${SCALE:-3}" -v rss="$rss" -v heap="$heap" \
    -v cpu_limit=$cpu_limit -v heap_limit=$heap_limit -v before="$a" -v after="$b" '
  BEGIN {
    n = split(before, x, "\n"); for (i = 1; i <= n; i++) { split(x[i], f, " "); start[f[1]] = f[3] }
    n = split(after, x, "\n")
    for (i = 1; i <= n; i++) { split(x[i], f, " "); used[f[2]] += f[3] - start[f[1]]; total += f[3] - start[f[1]] }
    share = 100 * total / 1e9 / s
    printf "road race (%s, scale %d): %.3f s of CPU in %d s: %.2f%% of one core (game thread %.2f%%, audio thread %.2f%%, others %.2f%%; limit %d%%: %s)\n",
           d, scale, total / 1e9, s, share, 100 * used["game"] / 1e9 / s, 100 * used["audio"] / 1e9 / s,
           100 * used["other"] / 1e9 / s, cpu_limit, share < cpu_limit ? "within" : "OVER"
    printf "resident %.1f MiB; heap %.1f MB (limit %d MB: %s)\n",
           rss / 1024, heap * 1024 / 1e6, heap_limit / 1e6, heap * 1024 < heap_limit ? "within" : "OVER"
    exit !(share < cpu_limit && heap * 1024 < heap_limit)
  }' || status=1
kill -TERM $pid
wait $pid || true
exit $status
