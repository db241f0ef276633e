#!/usr/bin/env bash
# Installs what the build and the tests need beyond a plain Debian machine with a compiler:
# CMake, GoogleTest, libarchive, clang with libFuzzer for the fuzz targets, the archivers whose
# lines the default archiver list holds and the tools that make the tests' archives, and
# mingw-w64 and wine for the Windows build and its tests.
set -euo pipefail

packages=(cmake g++ libgtest-dev libarchive-dev clang libclang-rt-dev
  zip unzip p7zip-full arj unar bzip2 xz-utils tar gzip zstd gcab genisoimage
  g++-mingw-w64-x86-64-posix wine wine64)
# The manual page's checkers and the Debian packaging (dpkg-shlibdeps needs file).
packages+=(mandoc groff-base dpkg-dev file)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}" >/dev/null
