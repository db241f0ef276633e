#!/usr/bin/env bash
# Builds kavren and both test suites with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build=${BUILD_DIR:-build/test}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVREN_WERROR=ON >/dev/null
cmake --build "$build" -j"${JOBS:-4}"
ctest --test-dir "$build" --output-on-failure -j"${JOBS:-4}"
