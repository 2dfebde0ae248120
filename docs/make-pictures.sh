#!/usr/bin/env bash
# Makes the README's pictures again: the example label, as tagsmt32 prints
# it, drawn by `tagsmith render`, and a sheet of labels. Usage: docs/make-pictures.sh [BUILD_DIR]
# (build/test by default; the programs are built there first).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build/test}"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target tagsmith >/dev/null
tagsmith="$build/src/tagsmith"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The example: header and first address, as the entry screens save them.
printf 'ACME SUPPLY CO\n12 MAIN ST\nSPRINGFIELD\n\n\n' >"$work/header.dta"
printf 'JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\n' >"$work/add.dta"
(cd "$work" && "$tagsmith" preview 1 -f escp -o label.prn)
[ "$(wc -c <"$work/label.prn")" -eq 842 ] || { echo "the example label is not 842 bytes" >&2; exit 1; }
"$tagsmith" render --dpi 150 -o "$top/docs/example-label.png" "$work/label.prn"
echo "docs/example-label.png"

# A Letter sheet of 2 x 5 labels, half used: five addresses from its third
# label, as `tagsmith preview --stock` lays them out.
{
  printf 'JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\n'
  printf 'MARY JONES\r\n1 ELM ST\r\nPORTLAND OR 97201\r\n\r\n\r\n'
  printf 'NORTHWIND TRADERS\r\nATTN RECEIVING\r\n900 HARBOR RD\r\nSEATTLE WA 98101\r\n\r\n'
  printf 'PAT LEE\r\nAPT 4B\r\n17 HILL ST\r\nBOSTON MA 02108\r\n\r\n'
  printf 'ORTIZ HARDWARE\r\n250 MAIN ST\r\nAUSTIN TX 78701\r\n\r\n\r\n'
} >"$work/add.dta"
(cd "$work" && "$tagsmith" preview 1 2 3 4 5 --stock letter-2x5 --start 3 --dpi 100 \
  -o "$top/docs/letter-2x5-sheet.png")
echo "docs/letter-2x5-sheet.png"
