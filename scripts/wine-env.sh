# Sourced by the Windows scripts: the Wine settings every Windows program
# of the build and the tests runs with.
#   TQ_WINEPREFIX  the Wine folder (default build-win/wine), made on first use
# Headless: no Mono or Gecko installer prompts (they would wait for a
# click), no debugging chatter; SDL3.dll is found in the cross prefix.
tq_root=${tq_root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX=${TQ_WINEPREFIX:-$tq_root/build-win/wine}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64
export WINEPATH="${TQ_WIN_PREFIX:-$tq_root/build-win-deps}/bin"

# Makes the Wine folder when it is not there yet, and waits until Wine's
# start-up is done.
tq_wine_boot() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    echo "wine: making $WINEPREFIX"
    DISPLAY= wineboot --init >/dev/null 2>&1 || true
    wineserver --wait
  fi
  [ -f "$WINEPREFIX/system.reg" ] || { echo "wine: could not make $WINEPREFIX" >&2; return 1; }
}
