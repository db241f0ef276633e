#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own. Layers, top first:
# run, area, intake and lists (side by side, neither using the other), config, platform, base.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}/src"

rank() {
  case $1 in
    run) echo 5 ;; area) echo 4 ;; intake | lists) echo 3 ;; config) echo 2 ;;
    platform) echo 1 ;; base) echo 0 ;; *) echo "unknown layer: $1" >&2; exit 1 ;;
  esac
}

failed=0
for file in */*.h */*.cpp; do
  own=${file%%/*}
  while IFS= read -r included; do
    layer=${included%%/*}
    [ "$layer" = "$own" ] && continue
    if [ "$(rank "$layer")" -ge "$(rank "$own")" ]; then
      echo "$file includes $included, which is not below $own" >&2
      failed=1
    fi
  done < <(sed -n 's/^#include "\([a-z]*\/[^"]*\)"/\1/p' "$file")
done
exit $failed
