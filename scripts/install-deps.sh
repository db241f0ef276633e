#!/usr/bin/env bash
# Installs with apt-get the Debian packages that one use of the repository needs and that are
# missing, as root or through sudo; installs nothing when all are there.
#
#   scripts/install-deps.sh demo     examples/demo.sh: CMake, make, a C++ compiler, libarchive,
#                                    zip and unzip (the demo's archives are zips, read with the
#                                    example archiver list's unzip line)
#   scripts/install-deps.sh build    building kavren and its tests: the demo's packages and
#                                    GoogleTest
#   scripts/install-deps.sh test     all that scripts/test.sh runs: the build's packages, every
#                                    archiver of the example list, clang with libFuzzer,
#                                    mingw-w64 and wine, the manual page's checkers, the Debian
#                                    packaging with lintian, systemd for systemd-analyze, and
#                                    strace for the order of the syncs to disk
#
# While another apt-get or dpkg holds its lock (a fresh machine may still be installing), it
# waits.
set -euo pipefail

demo=(cmake make g++ zip unzip libarchive-dev)
build=("${demo[@]}" libgtest-dev)
test=("${build[@]}" clang libclang-rt-dev clang-tidy
  p7zip-full arj unar bzip2 xz-utils tar gzip zstd gcab genisoimage
  g++-mingw-w64-x86-64-posix wine wine64
  mandoc groff-base dpkg-dev file lintian systemd strace)
# The small profiles take only what they name; the test profile keeps the recommended packages
# that the Windows tests under wine have been run with.
case ${1:-} in
  demo) packages=("${demo[@]}") recommends=--no-install-recommends ;;
  build) packages=("${build[@]}") recommends=--no-install-recommends ;;
  test) packages=("${test[@]}") recommends=--install-recommends ;;
  *)
    echo "usage: scripts/install-deps.sh demo|build|test" >&2
    exit 2
    ;;
esac

if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
  echo "no apt-get on this machine: install the equivalents of these Debian packages:" \
    "${packages[*]}" >&2
  exit 1
fi
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

# Runs apt-get, trying again every 10 seconds for up to half an hour while another process
# holds a lock of apt or dpkg (apt-get waits for the dpkg lock itself, not for the others).
apt_get() {
  local attempt
  for attempt in $(seq 180); do
    if $sudo apt-get -o DPkg::Lock::Timeout=600 "$@" 2>"$errors"; then
      cat "$errors" >&2
      return 0
    fi
    if ! grep -q "Could not get lock\|Unable to lock\|Unable to acquire" "$errors"; then
      cat "$errors" >&2
      return 1
    fi
    [ "$attempt" -gt 1 ] || echo "apt-get is busy with another installation; waiting for it"
    sleep 10
  done
  cat "$errors" >&2
  return 1
}

echo "Installing ${#missing[@]} Debian packages with apt-get: ${missing[*]}"
echo "Reading the package lists (apt-get update)"
apt_get update -qq
# One line per package downloaded and per package set up, so that the installation shows its
# progress.
apt_get install -y -q "$recommends" "${missing[@]}" |
  { grep --line-buffered -E '^(Need to get|Get:|Setting up )' || true; }
echo "Installed: ${missing[*]}"
