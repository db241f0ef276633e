#!/bin/sh
# The floor of the W3 workload: the archiver command that kavren runs for every new archive,
# through the same command interpreter, one after another, in the working directory.
#
#     run_archivers.sh <area directory> <working directory> <archiver command>
set -e
area=$1
command=$3
cd "$2"
for archive in "$area"/*.zip; do
  /bin/sh -c "$command $archive FILE_ID.DIZ > /dev/null"
done
