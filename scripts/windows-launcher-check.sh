#!/usr/bin/env bash
# The shipped zip as a player uses it, under Wine on a virtual X display:
# unpacked into a folder whose names have spaces, Tarmaq.exe started from
# there finds Game and tqport.exe beside it; the About command on the menu
# bar opens the task dialog, and its OK closes it; keys pressed in the key
# capture dialog (Home and Keypad Enter, keys sent with the E0 prefix) are
# stored under their scan codes with the extended bit in
# %APPDATA%\Tarmaq\settings.ini; Play starts the game, whose window opens,
# and it closes again. A small window manager (openbox) gives the windows
# the focus, as a desktop does.
#   xvfb-run -a -s "-screen 0 1280x1024x24" scripts/windows-launcher-check.sh ZIP [SHOTS_DIR]
# Screenshots of each step go into SHOTS_DIR (default build-win/launcher-shots),
# to be looked at by a person. Ends with "N passed, M failed".
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 ZIP [SHOTS_DIR]" >&2; exit 2; }
zip=$(realpath "$1")
# A Wine folder of its own, fresh: Wine's desktop process belongs to the
# first program of a folder's session, and one started by the headless
# tests has no display.
here=$(cd "$(dirname "$0")/.." && pwd)
export TQ_WINEPREFIX=${TQ_WINEPREFIX:-$here/build-win/wine}-window
rm -rf "$TQ_WINEPREFIX"
source "$(dirname "$0")/wine-env.sh"
shots=${2:-$tq_root/build-win/launcher-shots}
mkdir -p "$shots"
shots=$(realpath "$shots")
[ -n "${DISPLAY:-}" ] || { echo "windows-launcher-check: needs an X display (xvfb-run)" >&2; exit 2; }
tq_wine_boot

work=$(mktemp -d)
launcher_pid="" wm_pid=""
cleanup() {
  [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true  # this Wine folder's programs only
  rm -rf "$work"
}
trap cleanup EXIT
place="$work/My Games/Tarmaq dir"
mkdir -p "$place"
( cd "$place" && unzip -q "$zip" )
folder=$(ls -d "$place"/Tarmaq-*)
appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")
settings="$appdata/Tarmaq/settings.ini"
rm -f "$settings"

passed=0 failed=0
check() {  # what, then a command that succeeds when it holds
  local what=$1; shift
  if "$@"; then
    echo "ok: $what"; passed=$((passed + 1))
  else
    echo "FAILED: $what"; failed=$((failed + 1))
  fi
}
shot() { import -window root "$shots/$1.png" 2>/dev/null || true; }
# Waits up to $2 seconds for $1 visible windows named exactly $3.
wait_windows() {
  local want=$1 seconds=$2 name=$3 i
  for ((i = 0; i < seconds * 4; i++)); do
    [ "$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | wc -l)" -ge "$want" ] && return 0
    sleep 0.25
  done
  return 1
}
gone() {  # waits up to $1 seconds until no visible window is named $2
  local i
  for ((i = 0; i < $1 * 4; i++)); do
    xdotool search --onlyvisible --name "^$2\$" >/dev/null 2>&1 || return 0
    sleep 0.25
  done
  return 1
}
# Keys to the window named $1 (activated first), one after another.
keys_to() {
  local name=$1 w; shift
  w=$(xdotool search --onlyvisible --name "^$name\$" | head -1)
  [ -n "$w" ] && xdotool windowactivate --sync "$w" 2>/dev/null || true
  xdotool key --delay 200 "$@"
  sleep 1
}
keys() { keys_to Tarmaq "$@"; }

openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1

( cd "$folder" && exec wine Tarmaq.exe ) >"$work/launcher.log" 2>&1 &
launcher_pid=$!
check "the launcher's window opens" wait_windows 1 60 Tarmaq
sleep 2
shot 1-main

keys alt+b
check "the About command on the menu bar opens the task dialog" wait_windows 1 15 About
sleep 1
shot 2-about
# OK, the default button. (Esc closes it on Windows; Wine's task dialog
# takes no Esc without a Cancel button.)
keys_to About Return
check "its OK closes the About box" gone 10 About

# Game settings, Key bindings: the first button (Gas) has the focus.
keys alt+g k
shot 3-keys
keys space
check "the key capture dialog opens" wait_windows 1 10 "Press new key"
shot 4-askkey
keys_to "Press new key" Home
check "a pressed key ends the key capture" gone 10 "Press new key"
keys Down space
keys_to "Press new key" KP_Enter
shot 5-keys-changed
# Apply, by a click: the button sits at the window's bottom right, left of
# Cancel. (Wine leaves the mnemonics of buttons inside boxes unanswered.)
click_at_corner() {  # window name, distances from the right and the bottom
  local w
  w=$(xdotool search --onlyvisible --name "^$1\$" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$w")"
  xdotool mousemove --window "$w" $((WIDTH - $2)) $((HEIGHT - $3)) click 1
  sleep 1
}
click_at_corner Tarmaq 132 21
stored() { grep -q "^$1=$2\$" <(tr -d '\r' <"$settings"); }
check "Home is stored for gas as 0x147" stored gas 327
check "Keypad Enter is stored for brake as 0x11C" stored brake 284

keys space  # back on the main page, Play has the focus
check "Play starts the game: its window opens" wait_windows 2 60 Tarmaq
sleep 3
shot 6-game
no_console() { ! xdotool search --onlyvisible --name 'tqport\.exe$' >/dev/null 2>&1; }
check "the game has no console window" no_console
game_window=$(xdotool search --onlyvisible --name '^Tarmaq$' | tail -1)
xdotool windowactivate --sync "$game_window" 2>/dev/null || true
xdotool key alt+F4
game_closed() {
  local i
  for ((i = 0; i < 60; i++)); do
    [ "$(xdotool search --onlyvisible --name '^Tarmaq$' 2>/dev/null | wc -l)" -le 1 ] && return 0
    sleep 0.25
  done
  return 1
}
check "the game's window closes on Alt+F4" game_closed
check "the launcher stored its window's place when Play was pressed" \
  grep -q '^\[Windows\]' "$settings"

echo "windows-launcher-check: $passed passed, $failed failed (screenshots in $shots)"
[ "$failed" = 0 ]
