#!/usr/bin/env bash
# Cross-builds kavren.exe and its unit tests with mingw-w64, runs the unit tests under wine and
# then the end-to-end tests of kavren.exe from the Linux test build (BUILD_DIR). Skipped, with a
# message, where the cross compiler, wine or the GoogleTest sources are missing, or when
# KAVREN_SKIP_WINDOWS is set.
set -euo pipefail
cd "$(dirname "$0")/.."

skip() {
  echo "Windows build skipped: $1"
  exit 0
}
[ -z "${KAVREN_SKIP_WINDOWS:-}" ] || skip "KAVREN_SKIP_WINDOWS is set"
for tool in x86_64-w64-mingw32-g++-posix wine wineboot wineserver; do
  command -v "$tool" >/dev/null || skip "no $tool on PATH"
done
gtest_sources=${GTEST_SOURCE_DIR:-/usr/src/googletest/googletest}
[ -f "$gtest_sources/src/gtest-all.cc" ] || skip "no GoogleTest sources in $gtest_sources"

started=$SECONDS
jobs=${JOBS:-4}
linux=${BUILD_DIR:-build/test}
[ -x "$linux/kavren_tests" ] || { echo "no Linux test build in $linux: run scripts/test.sh" >&2; exit 1; }
build=${WINDOWS_BUILD_DIR:-$(dirname "$linux")/windows}
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKAVREN_WERROR=ON -DGTEST_SOURCE_DIR="$gtest_sources" >/dev/null
cmake --build "$build" -j"$jobs"
build=$(cd "$build" && pwd)

# One fresh prefix per run, with a drive D: of its own for the tests of a second drive. A wine
# server that is running may not see a drive made after it started: each drive is made while
# none runs.
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null || true' EXIT
echo "Windows: a fresh wine prefix in $WINEPREFIX"
rm -rf "$WINEPREFIX" "$build/drive-d"
mkdir -p "$WINEPREFIX" "$build/drive-d"
wineboot -i >/dev/null 2>&1
wineserver -w
ln -s "$build/drive-d" "$WINEPREFIX/dosdevices/d:"

# Left out under wine: the tests that make symbolic links, which wine cannot, or two spellings
# of one name in a directory, which Windows cannot hold, and one that makes thousands of files
# in a directory, each of which costs wine a walk of it.
left_out=DscReaderTest.HiddenAndLinkedDirectoriesAreNotEntered:DscReaderTest.DscDirItselfMayBeALink
left_out+=:CleanupTest.YesDeletesEveryOrdinaryDscFileOfTheTree
left_out+=:CleanupTest.UsedDeletesEveryNamesakeOfUsedDscFilesInTheTree
left_out+=:CleanupTest.UsedDeletesOneSpellingPerRecordAndDirectory
echo "Windows: the unit tests under wine"
KAVREN_TEST_SECOND_DRIVE='D:\' wine "$build/kavren_tests.exe" --gtest_brief=1 \
  --gtest_filter="-$left_out:TicReaderTest.ManyFiles"
wineserver -w
echo "Windows: the end-to-end tests of kavren.exe under wine"
KAVREN_WINDOWS_EXE="$build/kavren.exe" "$linux/kavren_tests" --gtest_brief=1 \
  --gtest_filter='WindowsE2e.*'
echo "Windows build and tests: $((SECONDS - started)) s"
