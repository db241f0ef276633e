#!/usr/bin/env bash
# Builds kavren and both test suites in release mode with warnings as errors, runs every test
# and clang-tidy; packs that build as a Debian package, checks it with lintian and runs the
# programs unpacked from it; runs the tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, failing on any report; gives every fuzz target a short run when
# clang++ with libFuzzer is at hand; and builds and tests kavren.exe under wine. Each stage
# starts with a line that gives the time so far.
set -euo pipefail
cd "$(dirname "$0")/.."

started=$SECONDS
stage() {
  local elapsed=$((SECONDS - started))
  printf '\n==> [%d:%02d] %s\n' $((elapsed / 60)) $((elapsed % 60)) "$1"
}

jobs=${JOBS:-4}
build=${BUILD_DIR:-build/test}
asan=${ASAN_BUILD_DIR:-build/asan}
cat <<EOF
scripts/test.sh: installs the Debian packages it lacks, builds kavren and its tests in $build
(release, warnings as errors) and runs them, runs clang-tidy, checks the Debian package, builds
and runs the tests again under the sanitizers in $asan, gives each fuzz target a short run, and
builds and tests kavren.exe under wine. About 10 minutes with JOBS=2 once the packages are
there (this run: JOBS=$jobs); a first run installs some 580 packages (550 MB to download)
before that, several minutes more.
EOF

stage "Debian packages (scripts/install-deps.sh test)"
scripts/install-deps.sh test

stage "Build in $build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKAVREN_WERROR=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build "$build" -j"$jobs"

stage "Tests"
ctest --test-dir "$build" --output-on-failure -j"$jobs"

stage "clang-tidy over the sources this host compiles"
# By that build's compile commands (.clang-tidy); any warning fails.
find src -name '*.cpp' ! -path 'src/host/win32/*' -print0 |
  xargs -0 -P"$jobs" -n4 clang-tidy -p "$build" --quiet --warnings-as-errors='*'

stage "Debian package of that build (scripts/package-check.sh)"
scripts/package-check.sh "$build"

stage "Build under AddressSanitizer and UndefinedBehaviorSanitizer in $asan"
cmake -S . -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVREN_WERROR=ON -DKAVREN_SANITIZE=ON \
  >/dev/null
cmake --build "$asan" -j"$jobs"

stage "Tests under the sanitizers"
# Reports go to files, so that one from an executable under test (whose output a test may
# not look at) or from a death test's child fails the run as well.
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

stage "Fuzz smoke run (fuzz/run.sh)"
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

stage "Windows build and tests under wine (scripts/windows.sh)"
scripts/windows.sh

stage "All stages passed"
