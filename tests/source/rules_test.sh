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
exit $status
