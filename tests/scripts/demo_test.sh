#!/usr/bin/env bash
# scripts/demo as a CI job would run it: no terminal and no keys. It must still make a set of more
# than one disk, swapping the disks itself, show the index, and leave nothing in the temporary
# directory it was given.
set -uo pipefail
build=$1
source=$2
status=0
fail() {
  echo "$1" >&2
  status=1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tmp"

output=$(TMPDIR="$scratch/tmp" DSPAN_DEMO_BUILD="$build" setsid -w bash "$source/scripts/demo" \
  </dev/null 2>&1)
demo_status=$?
[ "$demo_status" -eq 0 ] || fail "scripts/demo ended with status $demo_status"
grep -q '^/DSPAN: \$End' <<<"$output" || fail "the set was not made"

# The index lines it shows: name, date, time, size and disk, one for every example file.
index=$(grep -E '^ +[^ ]+ +[0-9]+-[ 0-9]+-[0-9]{4} +[ 0-9]+: ?[0-9]+ +[0-9]+ +[0-9]+.?$' \
  <<<"$output" | tr -d '\r')
files=$(find "$source/examples/files" -type f | wc -l)
[ "$(wc -l <<<"$index")" -eq "$files" ] || fail "the index shown does not list the $files files"
disks=$(awk '{print $NF}' <<<"$index" | sort -u | wc -l)
[ "$disks" -gt 1 ] || fail "the set took $disks disk: no disk was swapped"

left=$(ls -A "$scratch/tmp")
[ -z "$left" ] || fail "scripts/demo left behind: $left"

[ "$status" -eq 0 ] || printf '%s\n' "$output" >&2
exit "$status"
