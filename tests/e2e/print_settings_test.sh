#!/usr/bin/env bash
# The two print settings from outside: a value that is not taken is said
# once on standard error by the label programs, with the value given and the
# value used, and refused by the companion's print (status 2, nothing
# printed); good values pass in silence.
#
# Usage: bash print_settings_test.sh <directory holding the programs> [example tool]
set -u

bindir=$(cd "${1:?usage: print_settings_test.sh <directory holding the programs>}" && pwd)
export LC_ALL=C

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
die() { echo "FAIL: $*"; exit 1; }

for p in tagsmt32 tagsmt3 tagsmith; do [ -x "$bindir/$p" ] || die "no $p in $bindir"; done
command -v setsid >/dev/null || die "setsid (util-linux) is needed"

tmp=$(mktemp -d /tmp/tagsmith-settings.XXXXXX) || die "mktemp failed"
trap 'rm -rf "$tmp"' EXIT
printf 'ACME SUPPLY CO\n12 MAIN ST\nSPRINGFIELD\n\n\n' >"$tmp/header.dta"
printf 'JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\n' >"$tmp/add.dta"
printf 'M\n' >"$tmp/tagsmt.cfg"
unset TAGSMITH_PRINTER_TIMEOUT TAGSMITH_PRINT_FORMAT

# setting, value, what is told (empty: a good value). The label programs run
# with no terminal (setsid, no standard input): they say the line before they
# find none, and end there.
while IFS='|' read -r name value told; do
  what="$name=\"$value\""
  if [ -n "$told" ]; then
    wanted='a number of seconds from 0.1 to 86400' used='30 s'
    [ "$name" = TAGSMITH_PRINT_FORMAT ] && wanted='auto, raw, pdf, zpl, epl or tspl' used=auto
    for prog in tagsmt32 tagsmt3; do
      (cd "$tmp" && env "$name=$value" setsid -w "$bindir/$prog" </dev/null >"$tmp/out" 2>"$tmp/err")
      line="$prog: $name is \"$told\", not $wanted; $used is used"
      if [ "$(grep -cxF -- "$line" "$tmp/err")" = 1 ] && [ "$(grep -c TAGSMITH "$tmp/err")" = 1 ]; then
        pass "$prog, $what: told once, with the value used ($used)"
      else
        fail "$prog, $what: not once \"$line\": $(cat "$tmp/err")"
      fi
    done
    : >"$tmp/printed.prn"
    (cd "$tmp" && env "$name=$value" "$bindir/tagsmith" print 1 4>"$tmp/printed.prn" </dev/null >"$tmp/out" 2>"$tmp/err")
    status=$?
    if [ "$status" = 2 ] && [ ! -s "$tmp/printed.prn" ] && [ ! -s "$tmp/out" ] \
        && [ "$(cat "$tmp/err")" = "tagsmith: $name is \"$told\", not $wanted; nothing was printed" ]; then
      pass "tagsmith print, $what: refused, status 2, nothing printed"
    else
      fail "tagsmith print, $what: status $status, $(stat -c %s "$tmp/printed.prn") bytes printed: $(cat "$tmp/err")"
    fi
    (cd "$tmp" && env "$name=$value" "$bindir/tagsmith" print 1 --stock a4-2x7 </dev/null >"$tmp/out" 2>"$tmp/err")
    status=$?
    if [ "$status" = 2 ] && [ "$(cat "$tmp/err")" = "tagsmith: $name is \"$told\", not $wanted; nothing was printed" ]; then
      pass "tagsmith print --stock, $what: refused before anything is sent"
    else
      fail "tagsmith print --stock, $what: status $status: $(cat "$tmp/err")"
    fi
  else
    (cd "$tmp" && env "$name=$value" setsid -w "$bindir/tagsmt32" </dev/null >"$tmp/out" 2>"$tmp/err")
    if grep -q TAGSMITH "$tmp/err"; then fail "tagsmt32, $what: $(cat "$tmp/err")"; else pass "tagsmt32, $what: nothing said"; fi
    : >"$tmp/printed.prn"
    (cd "$tmp" && env "$name=$value" "$bindir/tagsmith" print 1 4>"$tmp/printed.prn" </dev/null >"$tmp/out" 2>"$tmp/err")
    status=$?
    if [ "$status" = 0 ] && [ "$(stat -c %s "$tmp/printed.prn")" -gt 800 ] && [ ! -s "$tmp/err" ]; then
      pass "tagsmith print, $what: taken, the label printed"
    else
      fail "tagsmith print, $what: status $status: $(cat "$tmp/err")"
    fi
  fi
done <<'EOF_TABLE'
TAGSMITH_PRINTER_TIMEOUT|-1|-1
TAGSMITH_PRINTER_TIMEOUT|0|0
TAGSMITH_PRINTER_TIMEOUT|1e999|1e999
TAGSMITH_PRINTER_TIMEOUT|nan|nan
TAGSMITH_PRINTER_TIMEOUT|90s|90s
TAGSMITH_PRINTER_TIMEOUT|86401|86401
TAGSMITH_PRINTER_TIMEOUT|0.0001|0.0001
TAGSMITH_PRINTER_TIMEOUT|90|
TAGSMITH_PRINTER_TIMEOUT|0.5|
TAGSMITH_PRINTER_TIMEOUT|86400|
TAGSMITH_PRINT_FORMAT|escp|escp
TAGSMITH_PRINT_FORMAT|bogus|bogus
TAGSMITH_PRINT_FORMAT|pdf |pdf 
TAGSMITH_PRINT_FORMAT|raw|
TAGSMITH_PRINT_FORMAT|PDF|
TAGSMITH_PRINT_FORMAT|auto|
EOF_TABLE

[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all passed"
