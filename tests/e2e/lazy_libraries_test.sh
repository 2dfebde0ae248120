#!/usr/bin/env bash
# tagsmith starts without librsvg and its GLib libraries: a run that draws
# no SVG never loads them (they would slow every start), and a design's SVG
# logo loads them when it is read, and is drawn.
#
# Usage: bash lazy_libraries_test.sh <directory holding tagsmith> <example_label_bytes> <read_label_language>
set -u

usage='usage: lazy_libraries_test.sh <directory holding tagsmith> <example_label_bytes> <read_label_language>'
bindir=${1:?$usage}
prog=$(cd "$bindir" && pwd)/tagsmith
export LC_ALL=C

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
die() { echo "FAIL: $*"; exit 1; }

[ -x "$prog" ] || die "no tagsmith in $bindir"
tmp=$(mktemp -d /tmp/tagsmith-lazy.XXXXXX) || die "mktemp failed"
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || die "no $tmp"
printf 'ACME SUPPLY CO\n12 MAIN ST\nSPRINGFIELD\n\n\n' >header.dta
printf 'JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\n' >add.dta

# The dynamic loader names each library it opens, at start or later.
loaded() { grep -o 'file=[^ ]*' "$1" | sed 's/^file=//' | sort -u; }

if ! readelf -d "$prog" | grep -q 'NEEDED.*librsvg'; then
  pass "tagsmith does not link librsvg"
else
  fail "tagsmith links librsvg: $(readelf -d "$prog" | sed -n 's/.*NEEDED.*\[\(.*\)\]/\1/p' | tr '\n' ' ')"
fi

if LD_DEBUG=files LD_DEBUG_OUTPUT="$tmp/plain" "$prog" preview 1 --stock letter-2x5 -o one.pdf 2>err &&
  [ -s one.pdf ]; then
  libs=$(loaded "$tmp"/plain.*)
  if [ -n "$libs" ] && ! grep -qE 'librsvg|libgio|libpango' <<<"$libs"; then
    pass "a preview on built-in stock loads no librsvg, GIO or Pango"
  else
    fail "a preview on built-in stock loads: $(tr '\n' ' ' <<<"$libs")"
  fi
else
  fail "preview 1: $(cat err)"
fi

printf '<svg xmlns="http://www.w3.org/2000/svg" width="120" height="60" viewBox="0 0 120 60"><rect width="120" height="60" fill="#000"/></svg>\n' >logo.svg
cat >stock.toml <<'TOML'
[design.logo]
units = "in"

[[design.logo.object]]
type = "image"
file = "logo.svg"
x = 0.5
y = 0.5
width = 2
height = 1

[[design.logo.object]]
type = "address"
x = 0.5
y = 2
width = 3
height = 1.5
TOML
printf 'Name,Street\r\nAda Lovelace,1 Kensington High St\r\n' >orders.csv
if LD_DEBUG=files LD_DEBUG_OUTPUT="$tmp/svg" "$prog" preview --csv orders.csv --line1 '{Name}' \
  --line2 '{Street}' --stock roll-4x6in --stock-file stock.toml --layout logo -o logo.pdf 2>err &&
  [ -s logo.pdf ]; then
  if grep -q 'librsvg-2.so' <<<"$(loaded "$tmp"/svg.*)"; then
    pass "a design's SVG logo loads librsvg when it is read, and the label is drawn"
  else
    fail "the SVG design was drawn without librsvg loaded: $(loaded "$tmp"/svg.* | tr '\n' ' ')"
  fi
else
  fail "the SVG design: $(cat err)"
fi

[ "$failures" -eq 0 ] || exit 1
