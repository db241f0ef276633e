#!/usr/bin/env bash
# Renders each manual page given with mandoc and with groff and fails on any warning of either;
# exits with 77 (a skipped test) when either program is missing.
set -euo pipefail

for program in mandoc groff; do
  if ! command -v "$program" >/dev/null; then
    echo "manual page check skipped: no $program"
    exit 77
  fi
done

status=0
for page in "$@"; do
  mandoc -T lint -W warning "$page" || status=1
  warnings=$(groff -ww -z -man "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$warnings"
    status=1
  fi
done
exit $status
