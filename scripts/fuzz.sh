#!/usr/bin/env bash
# Fuzzes the parsers of the player's files and inputs with libFuzzer: the
# program loader, the picture archives, the picture decoder, HOT_DATA, the
# hall-of-fame file, saved games, the --keys / TQ_KEYS texts and the
# launcher's settings file (every fuzz/fuzz_<target>.cpp). Builds the
# targets with clang in build-fuzz (AddressSanitizer and
# UndefinedBehaviorSanitizer), makes seed inputs from a fresh demo folder
# (the saved games made and saved by the game's own code), then runs each
# target for the given time, as many at once as there are processors. CI
# (scripts/test.sh) runs it with 30 seconds a target.
#   scripts/fuzz.sh            30 seconds a target
#   scripts/fuzz.sh 3600       an hour a target
#   scripts/fuzz.sh 60 keys    one target
# The corpora grow in build-fuzz/fuzz-corpus/ (kept between runs); the
# inputs in fuzz/regressions/<target>/ are fed in too. An input that
# crashes or hangs a target is kept in build-fuzz/fuzz-artifacts/<target>/
# and the script ends with status 1: once the fault is mended, copy the
# input into fuzz/regressions/<target>/, where a normal test replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # every target fuzz/CMakeLists.txt builds: fuzz/fuzz_<target>.cpp
  for f in fuzz/fuzz_*.cpp; do
    t=${f#fuzz/fuzz_}
    t=${t%.cpp}
    [ "$t" = support ] || targets+=("$t")
  done
fi
out=build-fuzz

if [ ! -f $out/build.ninja ]; then
  cmake -S . -B $out -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTQ_FUZZ=ON -DTQ_BUILD_BENCH=OFF -DTQ_BUILD_LAUNCHER=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build $out -j "$(nproc)" --target tq-make-demo $(printf 'fuzz_%s ' "${targets[@]}")

# --- seed inputs from the demo folder ---------------------------------------
seeds=$out/fuzz-seeds
rm -rf "$seeds"
for t in "${targets[@]}"; do mkdir -p "$seeds/$t"; done
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
$out/tools/tq-make-demo "$demo" > /dev/null
cp "$demo/TQ.EXE" "$seeds/loader/demo"
# the first byte of a lib input picks the archive (bit 0) and the pictures
{ printf '\x00'; cat "$demo/LIB1"; } > "$seeds/lib/lib1"
{ printf '\x01'; cat "$demo/LIB2"; } > "$seeds/lib/lib2"
{ printf '\x06'; head -c 4000 "$demo/LIB1"; } > "$seeds/lib/lib1_short"
# decoder: 16 code bytes, capacity, destination, then packed bytes (the
# archive's bytes 3000 on; cut so that no reader of the pipe is cut short,
# which pipefail would take for a failure)
codes='\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10'
{ printf "$codes"'\xff\xff\x00'; head -c 8999 "$demo/LIB1" | tail -c 6000; } > "$seeds/pic_unpack/records"
{ printf "$codes"'\x40\x1f\x01'; printf '\x00\x10\xff\x20\x01\x02\x41\x42\x00'; } > "$seeds/pic_unpack/runs_video"
cp "$demo/HOT_DATA" "$seeds/hot_data/demo"
head -c 100 "$demo/HOT_DATA" > "$seeds/hot_data/short"
# hall of fame: a count, then 23-byte entries (16 name, 7 value) with the
# top bit set over every byte
entry() {  # name value
  local raw
  raw=$(printf '%-16.16s%-7.7s' "$1" "$2" | tr ' ' '\000' | od -An -tx1 -v)
  for b in $raw; do printf "\\x$(printf '%02x' $((0x$b | 0x80)))"; done
}
{ printf '\x03\x00'; entry "Dusty Vance" 98210; entry "Maggie Kerr" 51000; entry Ozzie 750; } > "$seeds/hall/three"
{ printf '\x0a\x00'; for i in 0 1 2 3 4 5 6 7 8 9; do entry "Racer $i" "$i$i$i"; done; } > "$seeds/hall/ten"
# keys: the bindings, a newline, then a script
printf 'gas=0x48,brake=0x50,steer_left=0x4b,steer_right=0x4d\n1:1c,2.5:c120.80,4:39' > "$seeds/keys/readme"
printf 'shift=0x11d,gear_up=30,sound=017\n0:1d+2e,0.1:e048p,0.2:e048r,0.3:lp,0.4:lr,0.5:m10.20,1:C5.5,1.5:r' > "$seeds/keys/all_actions"
# the launcher's settings: the whole file as the launcher writes it, and a
# short one; the first line is also the text the target writes back
cat > "$seeds/settings/full" <<'INI'
[Game]
GameFolder=/home/player/Tarmaq Game
Program=
Cars=1
Demo=0
Auto=1
NoMouse=0
Scale=4
Fullscreen=0
[Keys]
gas=328
brake=336
steer_left=331
steer_right=333
shift=57
gear_up=30
gear_down=44
sound=29
[Preferences]
AlwaysOnTop=1
[Windows]
Game=120,80
INI
printf '[Game]\nScale=9\n[Keys]\ngas=314\nbrake=0\n[Windows]\nGame=-5,x\n' > "$seeds/settings/odd"

# saved games: made and saved by the game's own code on the demo folder
if [[ " ${targets[*]} " == *" save "* ]]; then
  TQ_FUZZ_SAVE_SEEDS="$seeds/save" "$out/fuzz/fuzz_save"
fi

# --- the runs ---------------------------------------------------------------
# as many targets at once as there are processors
run_one() {  # target
  local t=$1 corpus=$out/fuzz-corpus/$1 artifacts=$out/fuzz-artifacts/$1/ kept=fuzz/regressions/$1
  mkdir -p "$corpus" "$artifacts"
  local extra=()
  [ -d "$kept" ] && extra=("$kept")
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$out/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=300000 -print_final_stats=1 -artifact_prefix="$artifacts" \
    "$corpus" "$seeds/$t" "${extra[@]}" > "$out/fuzz-$t.full.log" 2>&1 || true
  tail -n 40 "$out/fuzz-$t.full.log" > "$out/fuzz-$t.log"
  rm -f "$out/fuzz-$t.full.log"
}
jobs_max=$(nproc)
running=0
for t in "${targets[@]}"; do
  echo "== fuzz_$t for ${seconds}s"
  rm -rf "$out/fuzz-artifacts/$t"
  run_one "$t" &
  running=$((running + 1))
  if [ $running -ge "$jobs_max" ]; then wait -n || true; running=$((running - 1)); fi
done
wait

failed=()
for t in "${targets[@]}"; do
  artifacts=$out/fuzz-artifacts/$t/
  if ls "$artifacts" | grep -q .; then
    failed+=("$t")
    echo "fuzz_$t found: $(ls "$artifacts" | tr '\n' ' ')(kept in $artifacts, log: $out/fuzz-$t.log)"
    tail -n 30 "$out/fuzz-$t.log"
  else
    echo "fuzz_$t: $(grep -E '^stat::number_of_executed_units' "$out/fuzz-$t.log" | awk '{print $2}') runs, nothing found"
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "crashes or hangs in: ${failed[*]}"
  exit 1
fi
echo "no crashes or hangs"
