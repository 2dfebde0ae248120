#!/usr/bin/env bash
# Tagsmith's ZPL read by a renderer of its own (npm's zpl-renderer-js, with
# node): the shipping label and the framed label come out as the tests'
# reader and the PNG picture have them, and the shipping label's barcode
# scans in that renderer's picture at 8 dots a millimetre (203 dpi).
#
# Usage: bash zpl_second_reader_test.sh <directory holding tagsmith> <example_label_bytes> <read_label_language>
set -u

usage='usage: zpl_second_reader_test.sh <directory holding tagsmith> <example_label_bytes> <read_label_language>'
bindir=${1:?$usage}
reader=${3:?$usage}
prog=$(cd "$bindir" && pwd)/tagsmith
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
renderer=$here/../../build/node/node_modules/zpl-renderer-js
export LC_ALL=C

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
die() { echo "FAIL: $*"; exit 1; }

[ -x "$prog" ] || die "no tagsmith in $bindir"
command -v node >/dev/null || die "node is missing (scripts/deps.sh --test installs it)"
[ -f "$renderer/package.json" ] || die "zpl-renderer-js is missing from build/node (scripts/deps.sh --test installs it)"
command -v zbarimg >/dev/null || die "zbarimg is missing (scripts/deps.sh --test installs it)"

tmp=$(mktemp -d /tmp/tagsmith-zpl.XXXXXX) || die "mktemp failed"
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || die "no $tmp"
printf 'ACME SUPPLY CO\n12 MAIN ST\nSPRINGFIELD\n\n\n' >header.dta
printf 'JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\n' >add.dta
cat >orders.csv <<'EOF2'
line1,line2,line3,line4,line5,order
John Smith,45 Oak Ave,Riverton WY 82501,,,ORD-10042
EOF2

# Each label against the renderer's picture of it: width and height in
# millimetres, at 8 dots a millimetre.
second_reading() {  # file width_mm height_mm what
  if ! node "$here/zpl_render.cjs" "$renderer" "$1" "$1.png" "$2" "$3" 8 2>"$tmp/node.err"; then
    fail "$4: zpl-renderer-js could not render it: $(cat "$tmp/node.err")"
    return 1
  fi
  "$reader" zpl 203 "$1" "$1.read" "$1.png" >"$1.out" 2>&1 || { fail "$4: $(cat "$1.out")"; return 1; }
  local differ
  differ=$(sed -n 's/.*differ: \([0-9.]*\)/\1/p' "$1.out")
  if awk -v d="$differ" 'BEGIN { exit !(d < 0.01) }'; then
    pass "$4: zpl-renderer-js draws the dots the tests' reader reads (differing $differ)"
  else
    fail "$4: $differ of the inked dots differ between zpl-renderer-js and the tests' reader: $(cat "$1.out")"
  fi
}

"$prog" preview --csv orders.csv --stock roll-4x6in --layout shipping --barcode order -o ship.zpl \
  || die "no ZPL of the shipping label"
second_reading ship.zpl 101.6 152.4 "the 4 x 6 in shipping label"
code=$(zbarimg -q --raw ship.zpl.png 2>/dev/null)
[ "$code" = ORD-10042 ] && pass "its barcode scans in zpl-renderer-js's picture" \
  || fail "the barcode in zpl-renderer-js's picture read \"$code\""

"$prog" preview 1 -o framed.zpl || die "no ZPL of the framed label"
read -r w h < <(sed -n 's/^\^PW\([0-9]*\)$/\1/p; s/^\^LL\([0-9]*\)$/\1/p' framed.zpl | tr '\n' ' ')
second_reading framed.zpl "$(awk -v d="$w" 'BEGIN { print d / 8 }')" \
  "$(awk -v d="$h" 'BEGIN { print d / 8 }')" "the framed label"

[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all passed"
