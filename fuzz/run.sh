#!/usr/bin/env bash
# Builds the fuzz targets and runs each one for the given seconds, all at the same time, one
# process per target. Fails when any target crashes or fails a check; the failing inputs are
# kept and named. The seeds of fuzz/corpus are copied, so the repository stays as it is.
#
#   fuzz/run.sh <seconds-per-target> [target...]     targets: see fuzz/CMakeLists.txt
#
# FUZZ_BUILD_DIR (default build/fuzz) is the build; FUZZ_WORK_DIR, when set, keeps the grown
# corpora and the logs there.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh <seconds-per-target> [target...]" >&2
  exit 2
fi
seconds=$1
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] ||
  targets=(settings files_bbs announcement announcement_dos paths paths_dos archive_reading)

build=${FUZZ_BUILD_DIR:-build/fuzz}
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKAVREN_FUZZ=ON -DKAVREN_TESTS=OFF -DKAVREN_WERROR=ON >/dev/null
cmake --build "$build" -j"${JOBS:-4}" --target "${targets[@]/%/_fuzz}"

work=${FUZZ_WORK_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/kavren-fuzz-run-XXXXXX")}
mkdir -p "$work"

echo "fuzz: ${#targets[@]} targets at once, ${seconds}s each"
pids=()
for target in "${targets[@]}"; do
  base=${target%_dos}  # a kavren-dos variant shares the seeds of its target
  corpus="$work/$target/corpus"
  mkdir -p "$corpus"
  cp -r "fuzz/corpus/$base/." "$corpus/"
  "$build/fuzz/${target}_fuzz" "$corpus" -max_total_time="$seconds" \
    -max_len=8192 -timeout=10 -print_final_stats=1 -artifact_prefix="$work/$target/" \
    >"$work/$target/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target/log")
  echo "fuzz $target: $status, ${runs:-?} runs in ${seconds}s"
  if [ $status = FAILED ]; then
    grep -E "check failed|ERROR|SUMMARY|Test unit written" "$work/$target/log" | sed "s/^/  /" || true
  fi
done

if [ $failed -eq 0 ] && [ -z "${FUZZ_WORK_DIR:-}" ]; then
  rm -rf "$work"
else
  echo "fuzz logs, corpora and failing inputs: $work"
fi
exit $failed
