#!/usr/bin/env bash
# Builds kavren and both test suites with warnings as errors and runs every test; packs that
# build as a Debian package and runs the programs unpacked from it; runs the tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, failing on any report; and
# gives every fuzz target a short run when clang++ with libFuzzer is at hand.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
jobs=${JOBS:-4}
build=${BUILD_DIR:-build/test}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVREN_WERROR=ON >/dev/null
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs"

# The Debian package of that build, unpacked and run.
scripts/package-check.sh "$build"

# Reports go to files, so that one from an executable under test (whose output a test may
# not look at) or from a death test's child fails the run as well.
asan=${ASAN_BUILD_DIR:-build/asan}
cmake -S . -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVREN_WERROR=ON -DKAVREN_SANITIZE=ON \
  >/dev/null
cmake --build "$asan" -j"$jobs"
reports="$(cd "$asan" && pwd)/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
passed=yes
ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:exitcode=86:log_path=$reports/asan" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=86:log_path=$reports/ubsan" \
  ctest --test-dir "$asan" --output-on-failure -j"$jobs" || passed=no
if [ -n "$(ls -A "$reports")" ]; then
  cat "$reports"/*
  echo "sanitizer reports: $reports" >&2
  passed=no
fi
[ $passed = yes ]

probe=$(mktemp -d)
fuzzer=no
echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
  clang++ -x c++ -fsanitize=fuzzer - -o "$probe/probe" 2>/dev/null && fuzzer=yes
rm -rf "$probe"
if [ $fuzzer = yes ]; then
  JOBS=$jobs fuzz/run.sh "${FUZZ_SMOKE_SECONDS:-10}"
else
  echo "fuzz smoke run skipped: no clang++ with libFuzzer"
fi

scripts/windows.sh
