#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds, unpacks and runs the Debian package.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# The installed tree.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
[ -x "$work/prefix/bin/dspan" ] || fail "bin/dspan not installed"
[ -f "$work/prefix/share/man/man1/dspan.1.gz" ] || fail "man page not installed"
"$work/prefix/bin/dspan" >"$work/usage.txt" </dev/null || fail "installed dspan failed"
grep -q "BelTor DSPAN version920827" "$work/usage.txt" || fail "installed dspan shows no usage"

# The man page renders without a warning.
warnings=$(groff -man -Tutf8 -ww -z "$source/doc/dspan.1" 2>&1)
[ -z "$warnings" ] || fail "man page warnings: $warnings"
for section in NAME SYNOPSIS DESCRIPTION MODES KEYS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
  grep -q "^\.SH \"\\?$section\"\\?$" "$source/doc/dspan.1" || fail "man page lacks $section"
done
man -l "$work/prefix/share/man/man1/dspan.1.gz" 2>/dev/null | grep -q DSPAN_DRIVE_A ||
  fail "man -l does not render the installed page"

# The companion programs, each with its page.
for program in dspan-verify dspan-restore; do
  [ -x "$work/prefix/bin/$program" ] || fail "bin/$program not installed"
  status=0
  "$work/prefix/bin/$program" >"$work/$program.txt" </dev/null || status=$?
  [ "$status" = 0 ] || fail "installed $program without arguments: status $status"
  grep -qi "$program set" "$work/$program.txt" || fail "installed $program shows no usage"
  warnings=$(groff -man -Tutf8 -ww -z "$source/doc/$program.1" 2>&1)
  [ -z "$warnings" ] || fail "$program man page warnings: $warnings"
  for section in NAME SYNOPSIS DESCRIPTION KEYS ENVIRONMENT "EXIT STATUS" EXAMPLES; do
    grep -q "^\.SH \"\?$section\"\?$" "$source/doc/$program.1" || fail "$program page lacks $section"
  done
  man -l "$work/prefix/share/man/man1/$program.1.gz" 2>/dev/null | grep -q "EXIT STATUS" ||
    fail "man -l does not render the installed $program page"
done

# The plan of a set, with its page; its usage is plain text, with no closing message.
[ -x "$work/prefix/bin/dspan-plan" ] || fail "bin/dspan-plan not installed"
"$work/prefix/bin/dspan-plan" >"$work/dspan-plan.txt" </dev/null || fail "installed dspan-plan failed"
grep -q "DSPAN-PLAN \[-v\] destination" "$work/dspan-plan.txt" || fail "installed dspan-plan shows no usage"
warnings=$(groff -man -Tutf8 -ww -z "$source/doc/dspan-plan.1" 2>&1)
[ -z "$warnings" ] || fail "dspan-plan man page warnings: $warnings"
for section in NAME SYNOPSIS DESCRIPTION ENVIRONMENT "EXIT STATUS" EXAMPLES; do
  grep -q "^\.SH \"\?$section\"\?$" "$source/doc/dspan-plan.1" || fail "dspan-plan page lacks $section"
done
man -l "$work/prefix/share/man/man1/dspan-plan.1.gz" 2>/dev/null | grep -q "EXIT STATUS" ||
  fail "man -l does not render the installed dspan-plan page"

# The Debian package.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null) || fail "cpack failed"
deb=$(ls "$work"/dspan_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no .deb built"
info=$(dpkg-deb --info "$deb")
grep -q "^ Package: dspan$" <<<"$info" || fail "package name"
grep -q "^ Section: utils$" <<<"$info" || fail "section"
grep -q "^ Depends: .*libc6" <<<"$info" || fail "dependencies not computed: $info"
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/dspan" >"$work/deb-usage.txt" </dev/null || fail "packaged dspan failed"
grep -q "/DSPAN: \$End" "$work/deb-usage.txt" || fail "packaged dspan shows no closing message"
[ -f "$work/root/usr/share/man/man1/dspan.1.gz" ] || fail "package lacks the man page"
grep -q "^License: " "$work/root/usr/share/doc/dspan/copyright" 2>/dev/null ||
  fail "package lacks /usr/share/doc/dspan/copyright"
zcat "$work/root/usr/share/doc/dspan/changelog.gz" 2>/dev/null | grep -q "^dspan (" ||
  fail "package lacks /usr/share/doc/dspan/changelog.gz"
[ -x "$work/root/usr/bin/dspan-plan" ] || fail "package lacks dspan-plan"
[ -f "$work/root/usr/share/man/man1/dspan-plan.1.gz" ] || fail "package lacks the dspan-plan page"
"$work/root/usr/bin/dspan-plan" --help </dev/null | grep -q "BelTor DSPAN Plan" ||
  fail "packaged dspan-plan shows no usage"
for program in dspan-verify dspan-restore; do
  [ -x "$work/root/usr/bin/$program" ] || fail "package lacks $program"
  [ -f "$work/root/usr/share/man/man1/$program.1.gz" ] || fail "package lacks the $program page"
  "$work/root/usr/bin/$program" /? </dev/null | grep -q "$(tr a-z A-Z <<<"/$program"): \$End" ||
    fail "packaged $program shows no closing message"
done
