#!/usr/bin/env bash
# Runs kavren on the demo board: builds it in release mode into build/demo/, copies the board to a
# scratch directory, packs the archives there with zip (each folder packed/AREA/NAME.ZIP
# becomes the archive AREA/NAME.ZIP), links `kavren` beside its three lists, runs it and
# shows the resulting FILES.BBS lists. Installs what it needs first
# (scripts/install-deps.sh).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
"$top/scripts/install-deps.sh"

cmake -S "$top" -B "$top/build/demo" -DCMAKE_BUILD_TYPE=Release -DKAVREN_TESTS=OFF >/dev/null
cmake --build "$top/build/demo" --target kavren -j2 >/dev/null

board=$(mktemp -d)
cp -R "$here/board/." "$board/"
for packed in "$here"/packed/*/*; do
  area=$(basename "$(dirname "$packed")")
  (cd "$packed" && zip -q -r "$board/$area/$(basename "$packed")" .)
done
ln -s "$top/build/demo/kavren" "$board/kavren"
for area in utils games docs; do echo "$board/$area"; done >"$board/kavren.LST"
cp "$here/kavren.arc" "$board/kavren.ARC"
mkdir "$board/work"

# The archivers leave FILE_ID.DIZ in the working directory.
(cd "$board/work" && COMSPEC=/bin/sh "$board/kavren")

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
