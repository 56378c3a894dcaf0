#!/usr/bin/env bash
# Installs the Debian package in a fresh, minimal Debian 12 root, as on a
# newcomer's machine (debootstrap, from the mirror this system's apt uses),
# and checks it there as a player would use it: the installed tqport checks
# the installed demo game, says where it looked when started with no game
# folder, and plays a short scripted game on the virtual clock that saves
# into the player's copy of the demo; the launcher's folder check makes that
# copy and finds the game, then the saved game; the desktop entries and the
# AppStream page pass their validators, the package passes lintian.
#
# Needs root (debootstrap, chroot). The minimal root is kept as a tarball in
# build-package/ and the packages downloaded into it are kept too, so a
# second run installs afresh without the downloads.
#   scripts/test-package.sh [--no-setup]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" != 0 ]; then
  echo "test-package: needs root (debootstrap and chroot); run it with sudo" >&2
  exit 1
fi
setup=1
for a in "$@"; do
  case $a in
    --no-setup) setup=0 ;;
    *) echo "usage: scripts/test-package.sh [--no-setup]" >&2; exit 2 ;;
  esac
done
[ $setup = 1 ] && bash scripts/setup.sh

started=$SECONDS
say() { echo "test-package: [$((SECONDS - started))s] $*"; }
failures=0
check() {  # description, command...
  local what=$1; shift
  if "$@"; then echo "  ok    $what"; else echo "  FAIL  $what"; failures=$((failures + 1)); fi
}

say "building the package"
deb=$(bash scripts/package-linux.sh --no-setup | tail -1)
say "built $deb"

# The mirror this system's apt uses (never a name written here).
mirror=$(bash scripts/debian-mirror.sh) || { echo "test-package: no mirror to debootstrap from" >&2; exit 1; }

cache=$(pwd)/build-package/test-cache
root=$(pwd)/build-package/test-root
mkdir -p "$cache/archives/partial"
# Every mount under the root, deepest first, is taken away before the root
# is removed: a removal must never reach into a folder bound from outside.
mounts_under_root() { awk -v r="$root/" 'index($2, r) == 1 {print $2}' /proc/mounts | sort -r; }
cleanup() {
  local m
  for m in $(mounts_under_root); do umount -l "$m"; done
  if [ -n "$(mounts_under_root)" ]; then
    echo "test-package: cannot unmount $(mounts_under_root | tr '\n' ' ')" >&2
    return 1
  fi
  return 0
}
trap cleanup EXIT
cleanup || exit 1
rm -rf "$root"
if [ ! -f "$cache/bookworm-minbase.tar.gz" ]; then
  say "debootstrap of a minimal Debian 12 root"
  debootstrap --variant=minbase bookworm "$root.new" "$mirror" > "$cache/debootstrap.log" 2>&1 ||
    { tail -20 "$cache/debootstrap.log" >&2; exit 1; }
  rm -rf "$root.new/var/cache/apt/archives"/*.deb
  tar -C "$root.new" --numeric-owner -czf "$cache/bookworm-minbase.tar.gz.part" .
  mv "$cache/bookworm-minbase.tar.gz.part" "$cache/bookworm-minbase.tar.gz"
  rm -rf "$root.new"
fi
mkdir -p "$root"
tar -C "$root" --numeric-owner -xzf "$cache/bookworm-minbase.tar.gz"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount --bind "$cache/archives" "$root/var/cache/apt/archives"

in_root() { chroot "$root" "$@"; }
say "installing the package with apt"
cp "$deb" "$root/tmp/"
in_root apt-get -o DPkg::Lock::Timeout=900 update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
  "/tmp/$(basename "$deb")" > "$cache/apt-install.log" 2>&1 ||
  { tail -30 "$cache/apt-install.log" >&2; exit 1; }
in_root useradd -m player

# As the player, without a display: SDL's dummy drivers.
as_player() {
  chroot --userspec=player:player "$root" env -i HOME=/home/player PATH=/usr/games:/usr/bin:/bin \
    SDL_VIDEO_DRIVER=dummy SDL_AUDIO_DRIVER=dummy "$@"
}
out=$cache/out
say "checks in the installed root"

as_player tqport --check --game-dir /usr/share/tarmaq/demo > "$out" 2>&1 || true
check "tqport --check on the installed demo" \
  grep -qx 'TQ.EXE ok: image 284048 bytes at 1000:0000, DGROUP 4E96' "$out"

status=0
as_player sh -c 'cd && exec tqport' > "$out" 2>&1 || status=$?
check "tqport without a game folder ends with status 1" test "$status" = 1
check "... and says where it looked" grep -q 'looked for the folder "Game" in the current folder (/home/player)' "$out"
check "... names the installed demo and the launcher" \
  grep -q 'The demo game is installed in /usr/share/tarmaq/demo' "$out"
cat "$out"

demo=/home/player/.local/share/Tarmaq/demo
status=0
as_player Tarmaq --check > "$out" 2>&1 || status=$?
cat "$out"
check "the launcher's folder check passes" test "$status" = 0
check "... on the player's copy of the demo" grep -qx "Folder: $demo" "$out"
check "... with tqport found on the install path" grep -qx 'Program: /usr/games/tqport' "$out"
check "... which has no saved game yet" grep -qx 'Found Tarmaq, no saved games.' "$out"
check "the installed demo stays read-only for the player" \
  as_player sh -c '! touch /usr/share/tarmaq/demo/DURIRO1.SAV 2>/dev/null'

# The title's three waits, a new player's name, the newspaper, the garage's
# menu; S saves in slot 3 under the name ACE; Esc, Q quits (the scripts of
# the tests' saved game).
keys='3:1c,6:1c,9:1c,13:1e,13.5:31,14:31,16:1c,20:1c,24:01,26:1f,28:c100.65,30:c110.178,30.4:0e,30.6:0e,30.8:0e,31:1e,31.3:2e,31.6:12,32:1c,34:1c,38:01,40:10'
status=0
as_player env TQ_VIRTUAL_CLOCK=600 TQ_SEED=1989 TQ_KEYS="$keys" \
  tqport --game-dir "$demo" --scale 1 > "$out" 2>&1 || status=$?
cat "$out"
check "a scripted game on the virtual clock ends with status 0" test "$status" = 0
check "... and saved slot 3 in the player's copy" test -s "$root$demo/DURIRO3.SAV"
check "... under the name ACE" test "$(head -c 3 "$root$demo/DURIRO3.SAV")" = ACE
sum=$(md5sum < "$root$demo/DURIRO3.SAV")

status=0
as_player Tarmaq --check > "$out" 2>&1 || status=$?
check "the launcher's next start finds the saved game" grep -qx 'Found Tarmaq, 1 saved game.' "$out"
check "... and leaves it as it was" test "$(md5sum < "$root$demo/DURIRO3.SAV")" = "$sum"

check "desktop-file-validate on the installed entries" \
  desktop-file-validate "$root"/usr/share/applications/*.desktop
check "appstreamcli validate on the installed metainfo" \
  appstreamcli validate --no-net "$root"/usr/share/metainfo/org.example.tarmaq.Tarmaq.metainfo.xml
check "the icon is in the hicolor theme" \
  test -s "$root/usr/share/icons/hicolor/256x256/apps/tarmaq.png" -a -s "$root/usr/share/icons/hicolor/16x16/apps/tarmaq.png" \
       -a -s "$root/usr/share/icons/hicolor/scalable/apps/tarmaq.svg"
check "the manual pages are installed" \
  test -s "$root/usr/share/man/man6/tqport.6.gz" -a -s "$root/usr/share/man/man6/Tarmaq.6.gz"
check "lintian finds no error" lintian --fail-on error "$deb"

say "done"
if [ $failures -gt 0 ]; then
  echo "test-package: $failures checks failed" >&2
  exit 1
fi
echo "test-package: all checks passed"
