#!/usr/bin/env bash
# The source tree's own rules: formatted as .clang-format says, and only the platform layer
# talks to POSIX.
set -uo pipefail
cd "$1"
status=0

unformatted=$(find src tests fuzz bench \( -name '*.cc' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run 2>&1 | grep -o '^[^:]*:[0-9]*' | sort -u)
if [ -n "$unformatted" ]; then
  echo "not formatted as .clang-format says:" >&2
  echo "$unformatted" >&2
  status=1
fi

posix='<(unistd|fcntl|dirent|termios|signal|poll|pwd|grp|dlfcn|pthread|sys/[a-z_]+)\.h>'
# Every room but the platform's: dspan's own and the companion programs' alike.
rooms=$(find src -mindepth 1 -maxdepth 1 -type d ! -name dos | sort)
above=$(grep -nE "^#include $posix" $rooms -r)
if [ -n "$above" ]; then
  echo "POSIX headers above src/dos/:" >&2
  echo "$above" >&2
  status=1
fi
# The platform's host side is its own: the rooms above src/dos/ (and the benchmarks, which
# stand where they do) reach it only through src/dos/disk/'s functions. A fuzz target of the
# FAT engine, like the platform's own tests, reads it directly: only the fat_* targets may.
into_host=$( (grep -nE '^#include "dos/host/' $rooms bench -r
  grep -nE '^#include "dos/host/' fuzz -r --exclude='fat_*') )
if [ -n "$into_host" ]; then
  echo "includes of src/dos/host/ from above src/dos/:" >&2
  echo "$into_host" >&2
  status=1
fi
# The layers, each room above the ones it may include: an include runs down this order only,
# never up it or across to a room beside it.
declare -A may_include=(
  [dos]=""
  [console]="dos"
  [disks]="console dos"
  [table]="disks console dos"
  [fill]="table disks console dos"
  [logmode]="table disks console dos"
  [companion]="table disks console dos"
  [driver]="fill logmode table disks console dos"
  [verify]="companion table disks console dos"
  [restore]="companion table disks console dos"
  [plan]="companion fill table disks console dos"
)
for room in $(find src -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort); do
  if [[ ! -v may_include[$room] ]]; then
    echo "src/$room has no place in the layers (tests/source/rules_test.sh)" >&2
    status=1
    continue
  fi
  while IFS=: read -r file line target; do
    [[ $target == "$room" || " ${may_include[$room]} " == *" $target "* ]] && continue
    echo "$file:$line: src/$room may not include src/$target" >&2
    status=1
  done < <(grep -rnoE '^#include "[a-z_]+/' "src/$room" | sed -E 's/#include "([a-z_]+)\//\1/')
done
exit $status
