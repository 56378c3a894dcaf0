#!/usr/bin/env bash
# Prints the Debian mirror this system's apt takes bookworm from (its deb822
# sources first, then sources.list; never a security mirror), so that the
# project's scripts reach the same mirror without naming one. Status 1, with
# a line on standard error, when the sources name none.
set -euo pipefail
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  u=$(awk '/^URIs:/ {print $2; exit}' "$f")
  if [ -n "$u" ] && grep -q '^Suites:.*bookworm' "$f" && ! echo "$u" | grep -q security; then
    echo "$u"; exit 0
  fi
done
if [ -f /etc/apt/sources.list ]; then
  u=$(awk '$1=="deb" && $0 !~ /security/ {for (i=2;i<=NF;i++) if ($i ~ /^(https?|file|ftp):/) {print $i; exit}}' /etc/apt/sources.list)
  if [ -n "$u" ]; then echo "$u"; exit 0; fi
fi
echo "cannot find the system's Debian mirror in its apt sources" >&2
exit 1
