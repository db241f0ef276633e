#!/usr/bin/env bash
# Packs a built tree as a Debian package with CPack, checks it with lintian, unpacks it into a
# scratch root and runs the unpacked programs there: fails when a step fails, lintian reports an
# error or a warning, or the package holds other files than the programs, the manual page, the
# copyright, the changelog, the examples and lintian's overrides. Without lintian it says so and
# checks the rest.
set -euo pipefail

build=$(cd "${1:?usage: scripts/package-check.sh BUILD_DIR}" && pwd)
packages="$build/packages"
rm -rf "$packages"
if ! log=$(cd "$build" && cpack -G DEB -B "$packages" 2>&1); then
  echo "$log" >&2
  exit 1
fi
deb=$(echo "$packages"/kavren_*.deb)
[ -f "$deb" ] || { echo "no package in $packages" >&2; exit 1; }

if command -v lintian >/dev/null; then
  # Run as root, lintian says it would rather not; that is no finding.
  if ! findings=$(lintian --fail-on error,warning "$deb" 2>&1); then
    echo "lintian on $(basename "$deb"):" >&2
    echo "$findings" | grep -v "running with root privileges" >&2
    exit 1
  fi
else
  echo "lintian check skipped: no lintian on PATH"
fi

version=$(dpkg-deb -f "$deb" Version)
dpkg-deb -f "$deb" Depends | grep -q libc6 || { echo "package depends on no libc6" >&2; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
expected="./usr/bin/kavren
./usr/bin/kavren-dos
./usr/share/doc/kavren/changelog.Debian.gz
./usr/share/doc/kavren/copyright
./usr/share/doc/kavren/examples/README
./usr/share/doc/kavren/examples/cron.d/kavren
./usr/share/doc/kavren/examples/kavren.arc
./usr/share/doc/kavren/examples/kavren.cfg
./usr/share/doc/kavren/examples/kavren.lst
./usr/share/doc/kavren/examples/systemd/kavren.service
./usr/share/doc/kavren/examples/systemd/kavren.timer
./usr/share/lintian/overrides/kavren
./usr/share/man/man1/kavren-dos.1.gz
./usr/share/man/man1/kavren.1.gz"
found=$(cd "$root" && find . -type f -o -type l | LC_ALL=C sort)
if [ "$found" != "$expected" ]; then
  echo "package files differ from the expected ones:" >&2
  diff <(echo "$expected") <(echo "$found") >&2 || true
  exit 1
fi
[ "$(readlink "$root/usr/share/man/man1/kavren-dos.1.gz")" = kavren.1.gz ]

for program in kavren kavren-dos; do
  answer=$("$root/usr/bin/$program" --version)
  if [ "$answer" != "$program ${version%-*}" ]; then
    echo "unpacked $program --version says '$answer', the package is $version" >&2
    exit 1
  fi
done
echo "package $(basename "$deb") unpacks and runs"
