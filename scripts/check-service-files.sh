#!/usr/bin/env bash
# Verifies the systemd unit files given with systemd-analyze, as they would stand in
# /etc/systemd/system of a scratch root that holds the system's own units and a stand-in for
# each program an ExecStart= line names; fails on any complaint. Without systemd-analyze it
# says so and exits 77, which ctest reports as a skip.
set -euo pipefail

if ! command -v systemd-analyze >/dev/null; then
  echo "service files not verified: no systemd-analyze on PATH"
  exit 77
fi
system_units=
for dir in /usr/lib/systemd/system /lib/systemd/system; do
  [ -d "$dir" ] && { system_units=$dir; break; }
done
[ -n "$system_units" ] || { echo "no systemd unit directory on this machine" >&2; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/etc/systemd/system" "$root/usr/lib/systemd"
cp -R "$system_units" "$root/usr/lib/systemd/"
names=()
for unit in "$@"; do
  cp "$unit" "$root/etc/systemd/system/"
  names+=("$(basename "$unit")")
  # The program's path, without the prefixes (-, @, :, +, !) that change how it is run.
  sed -n 's/^ExecStart=[-@:+!]*\(\/[^ ]*\).*/\1/p' "$unit" | while read -r program; do
    mkdir -p "$root$(dirname "$program")"
    printf '#!/bin/sh\n' >"$root$program"
    chmod +x "$root$program"
  done
done

status=0
complaints=$(systemd-analyze verify --man=no --root="$root" "${names[@]}" 2>&1) || status=1
if [ -n "$complaints" ]; then
  echo "$complaints"
  status=1
fi
exit $status
