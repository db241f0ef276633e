#!/usr/bin/env bash
# Runs kavren on the demo board: builds it in release mode into build/demo/, copies the board to a
# scratch directory, packs the archives there with zip (each folder packed/AREA/NAME.ZIP
# becomes the archive AREA/NAME.ZIP), links `kavren` beside its three lists, runs it and
# shows the resulting FILES.BBS lists. It needs CMake, make, a C++ compiler, libarchive's headers
# (for the built-in reader of the archiver list's ZIP line) and zip; when one is missing it
# installs them with
# `scripts/install-deps.sh demo`, or, on a machine without apt-get, names them and stops.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
step() { echo "==> $*"; }

missing=()
for tool in cmake make zip; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ -n "${CXX:-}" ]; then
  command -v "${CXX%% *}" >/dev/null || missing+=("$CXX")
elif ! command -v c++ >/dev/null && ! command -v g++ >/dev/null && ! command -v clang++ >/dev/null; then
  missing+=("a C++ compiler")
fi
# libarchive's header, where a compiler looks for it (Debian's libarchive-dev).
[ -e /usr/include/archive.h ] || [ -e /usr/local/include/archive.h ] ||
  missing+=("libarchive's headers")
if [ ${#missing[@]} -gt 0 ]; then
  if ! command -v apt-get >/dev/null; then
    printf -v names '%s, ' "${missing[@]}"
    names=${names%, }
    [[ $names != *", "* ]] || names="${names%, *} and ${names##*, }"
    echo "The demo needs $names, which this machine lacks: install them and run it again." >&2
    exit 1
  fi
  step "Installing what the demo needs (${missing[*]} missing)"
  "$top/scripts/install-deps.sh" demo
fi

step "Building kavren into build/demo (release build; under a minute the first time)"
cmake -S "$top" -B "$top/build/demo" -DCMAKE_BUILD_TYPE=Release -DKAVREN_TESTS=OFF >/dev/null
cmake --build "$top/build/demo" --target kavren -j2

board=$(mktemp -d)
step "Copying the demo board to $board and packing its archives with zip"
cp -R "$here/board/." "$board/"
for packed in "$here"/packed/*/*; do
  area=$(basename "$(dirname "$packed")")
  (cd "$packed" && zip -q -r "$board/$area/$(basename "$packed")" .)
done
ln -s "$top/build/demo/kavren" "$board/kavren"
for area in utils games docs; do echo "$board/$area"; done >"$board/kavren.LST"
cp "$here/kavren.arc" "$board/kavren.ARC"
mkdir "$board/work"

step "Running kavren on it"
echo
# The built-in reader reads each zip's FILE_ID.DIZ where it stands; an external archiver would
# run in a directory of its own under the working directory.
(cd "$board/work" && "$board/kavren")

for area in utils games docs; do
  echo
  echo "==== $area/FILES.BBS"
  cat "$board/$area/FILES.BBS"
done
echo
echo "==== announcements left after KILLTICS and KILLDSC Used"
(cd "$board" && find inbound dsc -type f | sort)
echo
echo "The board stays in $board"
