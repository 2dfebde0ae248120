#!/usr/bin/env bash
# A part of the suite as a user without root (run as root, through setpriv
# as nobody): the tests that need root skip and give the reason, those that
# only behave differently for root pass, scripts/deps.sh without root or
# sudo names what to install, and a private print server runs.
# Each test in a process of its own, as ctest runs them.
# Arguments: the build tree.
set -euo pipefail
build="$1"
status=0
fail() {
  echo "$*" >&2
  status=1
}
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$home"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
run() { "${as_user[@]}" env HOME="$home" TMPDIR=/tmp "$@"; }

# gtest FILTER: skipped (with its reason) or passed, as told.
gtest() {
  local binary="$1" filter="$2" want="$3" reason="${4:-}" log="$home/log"
  if ! run "$build/tests/$binary" --gtest_filter="$filter" >"$log" 2>&1; then
    fail "$filter failed as a user without root: $(grep -A5 Failure "$log" | head -20)"
    return
  fi
  case "$want" in
    skipped)
      grep -q '^\[  SKIPPED \]' "$log" || fail "$filter ran without root instead of skipping"
      grep -qF -- "$reason" "$log" || fail "$filter skipped without its reason ($reason)"
      if grep -q '^\[       OK \]' "$log"; then fail "$filter: a case ran that needs root"; fi ;;
    passed)
      grep -q '^\[  PASSED  \] [1-9]' "$log" || fail "$filter did not run"
      if grep -q '^\[  SKIPPED \]' "$log"; then fail "$filter skipped as a user without root"; fi ;;
  esac
}
gtest e2e_tests 'Folders/TwoUsers.*' skipped "needs root to run programs as two other users"
gtest e2e_tests 'SharedUsers.APlantedCopyInAStickyFolderIsNeverApplied' skipped \
  "needs root to run programs as two other users"
gtest e2e_tests 'Commands/Writers.NotThroughTheSymbolicLinkOfAnotherUser/Export' skipped \
  "needs root to make links of two other users"
gtest e2e_tests 'Kinds/OddDataFile.MenuAppearsNothingHangsNothingChanges/AddressesUnreadable' passed
gtest e2e_tests 'RefusedSave.ReadOnlyFileOfAWritableFolder' passed
gtest unit_tests 'RecoveryCopyOwner.*' skipped "needs root to give the copy another owner"
gtest unit_tests 'Copies/RecoveryCopy.*' passed
# scripts/deps.sh with a package missing and neither root nor sudo: it
# names the packages and the command, and installs nothing. (dpkg-query
# here says every package is missing; the PATH has no sudo.)
stub="$home/stub"
mkdir -p "$stub"
printf '#!/bin/sh\nexit 1\n' >"$stub/dpkg-query"
chmod 755 "$stub/dpkg-query"
ln -s "$(command -v grep)" "$stub/grep"
ln -s "$(command -v id)" "$stub/id"
deps_status=0
run env PATH="$stub" "$BASH" "$(dirname "$0")/../scripts/deps.sh" >"$home/deps.log" 2>&1 || deps_status=$?
[ "$deps_status" -eq 1 ] || fail "deps.sh without root or sudo ended with $deps_status: $(cat "$home/deps.log")"
grep -q "^deps.sh: these packages are missing: cmake g++ " "$home/deps.log" ||
  fail "deps.sh does not name the missing packages: $(cat "$home/deps.log")"
grep -q "^  apt-get install --no-install-recommends cmake g++ " "$home/deps.log" ||
  fail "deps.sh does not say how to install them: $(cat "$home/deps.log")"
if grep -q "sudo: command not found" "$home/deps.log"; then fail "deps.sh tried sudo"; fi

# A private print server and its admin tools, as the user.
if ! run bash "$(dirname "$0")/e2e/print_settings_test.sh" "$build/src" "$build/tests/example_label_bytes" \
  >"$home/cups.log" 2>&1; then
  cat "$home/cups.log" >&2
  fail "the print settings test fails as a user without root: $(grep FAIL "$home/cups.log")"
fi
exit $status
