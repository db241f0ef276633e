#!/usr/bin/env bash
# Builds kavren in release mode and the floor programs, generates (or reuses) the benchmark
# boards and prints, for every workload, kavren's and the floor's median times, their ratio and
# kavren's peak memory; with --busy-disk also a run of each (or --busy-runs N) beside 1 GB of
# another program's data waiting to be written.
#
#   bench/run.sh [--quick] [--workloads w1,w2,w2r,w3,w4,w5,scale] [--runs N] [--warmup N]
#                [--boards DIR] [--seed S] [--busy-disk] [--busy-runs N] [--results FILE]
#
# Boards are cached under build/bench/boards (about 2 GB for the full set with the 1,000,000-file
# scaling board, pristine copies included); delete that directory to regenerate them.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ gcc python3 zip unzip rsync libarchive-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

build=build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKAVREN_TESTS=OFF >/dev/null
cmake --build "$build" --target kavren -j2 >/dev/null

programs=$build/programs
mkdir -p "$programs"
for source in bench/floor/rewrite_lists.c bench/floor/check_lists.c bench/floor/intake.c \
  bench/timed_run.c; do
  cc -O2 -Wall -Wextra -o "$programs/$(basename "$source" .c)" "$source"
done
cc -O2 -Wall -Wextra -o "$programs/read_archives" bench/floor/read_archives.c -larchive

exec python3 bench/measure.py --kavren "$build/kavren" --programs "$programs" \
  --boards "$build/boards" "$@"
