#!/usr/bin/env bash
# Renders each manual page given with mandoc and with groff and fails on any warning of either.
set -euo pipefail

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
