#!/usr/bin/env bash
# `cmake --install` of the build folder into a temporary prefix, checked as
# an installed game is used: every file in its place, the desktop entries
# and the AppStream page valid, the manual pages readable, and the
# installed programs finding each other and the demo game (no display:
# the launcher's --check, tqport's word with no game folder). Needs no
# root; scripts/test-package.sh does the same from the Debian package in a
# fresh Debian root.
#   install_test.sh BUILD_DIR
set -uo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
check() {  # description, command...
  local what=$1; shift
  if "$@"; then echo "ok    $what"; else echo "FAIL  $what"; failures=$((failures + 1)); fi
}

cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
bin=$prefix/bin
share=$prefix/share

for f in "$bin/tqport" "$bin/Tarmaq" "$share/tarmaq/demo/TQ.EXE" "$share/tarmaq/demo/LIB1" \
         "$share/tarmaq/demo/LIB2" "$share/tarmaq/demo/HOT_DATA" \
         "$share/icons/hicolor/scalable/apps/tarmaq.svg" \
         "$share/man/man6/tqport.6.gz" "$share/man/man6/Tarmaq.6.gz" \
         "$share/metainfo/org.example.tarmaq.Tarmaq.metainfo.xml" \
         "$share/applications/org.example.tarmaq.Tarmaq.desktop" \
         "$share/applications/org.example.tarmaq.Tarmaq.Launcher.desktop" \
         "$share/doc/tarmaq/copyright"; do
  check "installed: ${f#$prefix/}" test -s "$f"
done
if command -v rsvg-convert > /dev/null; then
  for s in 16 32 48 64 128 256; do
    png=$share/icons/hicolor/${s}x${s}/apps/tarmaq.png
    check "icon ${s}x${s} is a ${s} by ${s} picture" \
      sh -c "file '$png' | grep -q 'PNG image data, $s x $s'"
  done
fi
check "the desktop entries start the installed launcher" \
  grep -qx "Exec=$bin/Tarmaq --play" "$share/applications/org.example.tarmaq.Tarmaq.desktop"
if command -v desktop-file-validate > /dev/null; then
  check "desktop-file-validate" desktop-file-validate "$share"/applications/*.desktop
fi
if command -v appstreamcli > /dev/null; then
  check "appstreamcli validate" appstreamcli validate --no-net "$share/metainfo/org.example.tarmaq.Tarmaq.metainfo.xml"
fi
for page in tqport Tarmaq; do
  check "man page $page(6) reads without warnings" \
    sh -c "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l '$share/man/man6/$page.6.gz' 2>&1 >/dev/null | (! grep .)"
done

home=$work/home
mkdir -p "$home" "$work/here"
run() { env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_DATA_HOME= XDG_CONFIG_HOME= \
          SDL_VIDEO_DRIVER=dummy SDL_AUDIO_DRIVER=dummy "$@"; }
out=$(cd "$work/here" && run "$bin/Tarmaq" --check 2>&1)
status=$?
echo "$out"
check "the launcher's check passes" test $status = 0
check "... on the player's copy of the demo" \
  grep -qx "Folder: $home/.local/share/Tarmaq/demo" <<< "$out"
check "... with tqport beside it" grep -qx "Program: $bin/tqport" <<< "$out"
check "... found complete" grep -qx "Found Tarmaq, no saved games." <<< "$out"
check "the copy holds the demo" cmp -s "$share/tarmaq/demo/LIB2" "$home/.local/share/Tarmaq/demo/LIB2"
out=$(cd "$work/here" && run "$bin/tqport" --check --game-dir "$home/.local/share/Tarmaq/demo" 2>&1)
check "tqport checks the copy" grep -qx "TQ.EXE ok: image 284048 bytes at 1000:0000, DGROUP 4E96" <<< "$out"
rm -rf "$home/.local"
out=$(cd "$work/here" && run "$bin/tqport" 2>&1)
status=$?
check "tqport without a game folder ends with status 1" test $status = 1
check "... and names the installed demo" \
  grep -q "The demo game is installed in $share/tarmaq/demo" <<< "$out"

if [ $failures -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
