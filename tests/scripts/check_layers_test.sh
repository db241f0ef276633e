#!/usr/bin/env bash
# Runs scripts/check-layers.sh on small scratch trees: a tree whose every include stays in its
# layer or goes below it passes, and each kind of wrong folder or include fails, naming its file.
set -euo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.sh
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kavren-layers-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Writes the file under the tree, its lines given one per argument.
write() {
  local file=$1
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}

# Every layer and host folder, each file including its own layer and the layers below it.
clean_tree() {
  local src=$1/src
  write "$src/run/main.cpp" '#include "run/options.h"' '#include "area/area.h"' \
    '#include "base/text.h"'
  write "$src/run/options.h" '#include "config/settings.h"'
  write "$src/run/version.h.in" '#include "base/text.h"'
  write "$src/area/area.h" '#include "filesbbs/list.h"' '#include "intake/tic.h"'
  write "$src/filesbbs/list.h" '#include "intake/tic.h"' '#include "host/files.h"'
  write "$src/intake/tic.h" '#include "config/settings.h"'
  write "$src/config/settings.h" '#include "host/files.h"' '#include <string>'
  write "$src/host/files.h" '#include "host/native.h"' '#include "base/text.h"'
  write "$src/host/native.h" '#include "base/text.h"'
  write "$src/host/posix/files.cpp" '#include "host/files.h"' '#include "host/posix/posix_host.h"'
  write "$src/host/posix/posix_host.h" '#include "host/native.h"'
  write "$src/host/win32/files.cpp" '#include "host/files.h"' '#include "host/win32/win32_host.h"'
  write "$src/host/win32/win32_host.h" '#include "host/native.h"'
  write "$src/host/build/long_names.cpp" '#include "host/native.h"'
  write "$src/base/text.h" '#include <string_view>'
}

failed=0
fail() {
  echo "FAILED: $1" >&2
  failed=1
}

clean_tree "$scratch/clean"
if ! "$check" "$scratch/clean" 2>"$scratch/clean.err"; then
  fail "a clean tree: $(cat "$scratch/clean.err")"
fi

# Each case: its title, the file added to a clean tree, the file's one line, and what the
# message must name.
cases=(
  'an unknown folder|util/x.h||src/util'
  'an include of an unknown layer|area/unknown.cpp|#include "util/x.h"|area/unknown.cpp'
  'an include of a higher layer|config/higher.cpp|#include "intake/tic.h"|config/higher.cpp'
  'a host half from outside the host layer|area/private.cpp|#include "host/posix/posix_host.h"|area/private.cpp'
  'one host half including the other|host/win32/other.cpp|#include "host/posix/posix_host.h"|host/win32/other.cpp'
)
number=0
for entry in "${cases[@]}"; do
  IFS='|' read -r title file line named <<<"$entry"
  number=$((number + 1))
  tree=$scratch/case$number
  clean_tree "$tree"
  write "$tree/src/$file" "$line"
  if "$check" "$tree" 2>"$tree.err"; then
    fail "$title: passed"
  elif ! grep -qF "$named" "$tree.err"; then
    fail "$title: the message names no $named: $(cat "$tree.err")"
  fi
done
exit $failed
