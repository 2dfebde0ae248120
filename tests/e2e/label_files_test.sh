#!/usr/bin/env bash
# preview and render write the label printer languages: any printer stream
# as EPL and TSPL (to a file, to a pipe), read back as the PNG of the same
# stream at the same dots; copies of one label as one format with its
# count; a resolution no print head has is refused.
#
# Usage: bash label_files_test.sh <directory holding tagsmith> <example_label_bytes> <read_label_language>
set -u

usage='usage: label_files_test.sh <directory holding tagsmith> <example_label_bytes> <read_label_language>'
bindir=${1:?$usage}
example_tool=${2:?$usage}
reader=${3:?$usage}
prog=$(cd "$bindir" && pwd)/tagsmith
export LC_ALL=C

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
die() { echo "FAIL: $*"; exit 1; }

[ -x "$prog" ] || die "no tagsmith in $bindir"
tmp=$(mktemp -d /tmp/tagsmith-labelfiles.XXXXXX) || die "mktemp failed"
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || die "no $tmp"
printf 'ACME SUPPLY CO\n12 MAIN ST\nSPRINGFIELD\n\n\n' >header.dta
printf 'JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\n' >add.dta
"$example_tool" >example.prn || die "no example label"

differ_of() { sed -n 's/.*differ: \([0-9.]*\)/\1/p' "$1"; }
small() { awk -v d="$1" 'BEGIN { exit !(d != "" && d < 0.05) }'; }

# --- render: a printer stream as EPL at 203 dpi, held against its PNG --------------
"$prog" render example.prn -o example.png --dpi 203 || die "no PNG of the example label"
if "$prog" render example.prn -o example.epl && "$reader" epl 203 example.epl ex example.png >ex.out 2>&1 &&
  grep -q '^label 1: .* 1 copies' ex.out && [ "$(grep -c '^label' ex.out)" = 1 ] && small "$(differ_of ex.out)"; then
  pass "render -o example.epl: one label, the PNG's dots ($(differ_of ex.out) differ)"
else
  fail "render -o example.epl: $(cat ex.out 2>/dev/null)"
fi

# --- -f tspl --dpi 600 to a pipe ----------------------------------------------------
"$prog" render example.prn -o example600.png --dpi 600 || die "no PNG at 600 dpi"
"$prog" render example.prn -f tspl --dpi 600 | cat >example.tspl
if "$reader" tspl 600 example.tspl ex6 example600.png >ex6.out 2>&1 && grep -q '^label 1: ' ex6.out &&
  small "$(differ_of ex6.out)"; then
  pass "render -f tspl --dpi 600 through a pipe: $(head -1 ex6.out)"
else
  fail "render -f tspl --dpi 600: $(cat ex6.out)"
fi

# --- copies of one label: one format and its count ---------------------------------
"$prog" preview 1 --copies 3 --stock roll-4x6in -o roll.zpl || fail "preview --copies 3 -o roll.zpl"
if "$reader" zpl 203 roll.zpl roll >roll.out 2>&1 && [ "$(grep -c '^label' roll.out)" = 1 ] &&
  grep -q '^label 1: 812x1218 dots, 3 copies' roll.out && grep -q '^\^PQ3$' roll.zpl; then
  pass "three copies are one format with ^PQ3"
else
  fail "three copies: $(cat roll.out)"
fi

# --- a resolution no print head has --------------------------------------------------
"$prog" preview 1 -o bad.zpl --dpi 250 >bad.out 2>&1
status=$?
if [ "$status" = 2 ] && grep -q 'a label printer prints at 203, 300 or 600 dpi, not 250 (--dpi)' bad.out &&
  [ ! -e bad.zpl ]; then
  pass "--dpi 250 is refused: $(cat bad.out)"
else
  fail "--dpi 250: status $status: $(cat bad.out)"
fi

# --- a shop's own design in ZPL: the same painter, its barcode scans at 203 dpi ----
cat >designs.toml <<'TOML'
[design.parcel]
units = "in"
[[design.parcel.object]]
type = "address"
x = 0.25
y = 0.25
width = 3.5
height = 2
size = 18
[[design.parcel.object]]
type = "barcode"
data = "{line4}"
x = 0.25
y = 3
width = 3.5
height = 1.5
TOML
printf 'JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\nORD-4711\r\n\r\n' >add.dta
"$prog" preview 1 --stock roll-4x6in --stock-file designs.toml --layout parcel -o parcel.zpl ||
  fail "preview --layout parcel -o parcel.zpl"
if "$reader" zpl 203 parcel.zpl parcel >parcel.out 2>&1 && grep -q '^label 1: 812x1218 dots' parcel.out &&
  [ "$(zbarimg --quiet --raw parcel-1.pbm 2>/dev/null)" = "ORD-4711" ]; then
  pass "a design as ZPL: $(head -1 parcel.out), its Code 128 reads ORD-4711"
else
  fail "a design as ZPL: $(cat parcel.out) $(zbarimg --quiet --raw parcel-1.pbm 2>&1)"
fi

[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all passed"
