#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own, when a file outside the
# host layer includes a header of one of its halves (host/posix/, host/win32/: private to it),
# when one half includes the other's, and when a folder or an include names no known layer.
# Layers, top first: run, area, filesbbs (the FILES.BBS rules), intake, config, host, base.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}/src"

failed=0
fail() {
  echo "$1" >&2
  failed=1
}

rank() {
  case $1 in
    run) echo 6 ;; area) echo 5 ;; filesbbs) echo 4 ;; intake) echo 3 ;; config) echo 2 ;;
    host) echo 1 ;; base) echo 0 ;; *) echo unknown ;;
  esac
}

# The host layer's own folders: its shared code, its two halves and the two build files.
known_folder() {
  case $1 in
    host/posix | host/win32 | host/build) return 0 ;;
  esac
  [ "$(rank "$1")" != unknown ]
}

while IFS= read -r folder; do
  known_folder "$folder" || fail "src/$folder is no known layer or folder of one"
done < <(find . -mindepth 1 -type d -printf '%P\n')

while IFS= read -r file; do
  own=${file%%/*}
  own_rank=$(rank "$own")
  [ "$own_rank" = unknown ] && continue  # reported with its folder
  own_half=$(sed -n 's#^host/\(posix\|win32\)/.*#\1#p' <<<"$file")
  while IFS= read -r included; do
    layer=${included%%/*}
    layer_rank=$(rank "$layer")
    if [ "$layer_rank" = unknown ]; then
      fail "$file includes $included, of no known layer"
      continue
    fi
    half=$(sed -n 's#^host/\(posix\|win32\)/.*#\1#p' <<<"$included")
    if [ -n "$half" ] && [ "$own" != host ]; then
      fail "$file includes $included, private to the host layer"
    elif [ -n "$half" ] && [ "$half" != "$own_half" ]; then
      fail "$file includes $included, of the other half of the host layer"
    elif [ "$layer" != "$own" ] && [ "$layer_rank" -ge "$own_rank" ]; then
      fail "$file includes $included, which is not below $own"
    fi
  done < <(sed -n 's/^#include "\([^"]*\)"/\1/p' "$file")
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.in' \) -printf '%P\n')
exit $failed
