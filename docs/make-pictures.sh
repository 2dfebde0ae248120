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

# The three jobs of a shop (they need glabels-data for Avery 5160): 30
# customers on an Avery 5160 sheet, a 4 x 6 in shipping label with its
# order number as Code 128, and a sheet of the shop's return address.
printf 'ACME SUPPLY CO\n12 MAIN ST\nSPRINGFIELD IL 62701\n\n\n' >"$work/header.dta"
{
  printf 'line1,line2,line3,line4,line5\r\n'
  names=(JOHN MARY PAT ANA LEE KIM OMAR EVA IVAN ROSA)
  streets=(OAK ELM PINE MAPLE CEDAR)
  towns=("RIVERTON WY 82501" "PORTLAND OR 97201" "AUSTIN TX 78701" "BOSTON MA 02108" "SALEM OR 97301" "DENVER CO 80202")
  for n in $(seq 1 30); do
    printf '%s %s,%d %s ST,%s,,\r\n' "${names[$((n % 10))]}" "CUSTOMER $n" "$((n * 7))" \
      "${streets[$((n % 5))]}" "${towns[$((n % 6))]}"
  done
} >"$work/customers.csv"
(cd "$work" && "$tagsmith" preview --csv customers.csv --stock "Avery 5160" --layout address \
  --dpi 100 -o "$top/docs/avery-5160-addresses.png")
echo "docs/avery-5160-addresses.png"
printf 'line1,line2,line3,line4,line5,order\r\nNORTHWIND TRADERS,ATTN RECEIVING,900 HARBOR RD,SEATTLE WA 98101,,ORD-20417\r\n' \
  >"$work/orders.csv"
(cd "$work" && "$tagsmith" preview --csv orders.csv --stock roll-4x6in --layout shipping \
  --barcode order --dpi 100 -o "$top/docs/shipping-4x6.png")
echo "docs/shipping-4x6.png"
(cd "$work" && "$tagsmith" preview --layout return --stock avery-5160 --dpi 100 \
  -o "$top/docs/return-address-sheet.png")
echo "docs/return-address-sheet.png"

# The shop's own designs of docs/shop-designs.toml: a 4 x 6 in shipping
# label with the logo of docs/logo.svg and the return address, and a
# product tag with its name, price and barcode.
printf 'ACME TOOLS\n1 FORGE RD\nSPRINGFIELD IL 62701\nUNITED STATES\n\n' >"$work/header.dta"
printf '%s\r\n%s\r\n' \
  'Name,Email,Shipping Name,Shipping Company,Shipping Address1,Shipping Address2,Shipping City,Shipping Zip,Shipping Country' \
  '#1003,ada@example.com,Ada Lovelace,Analytical Engines Ltd,"Flat 12, Kensington Court Mansions 35 Kensington High Street",,London,W8 7BA,United Kingdom' \
  >"$work/shop-orders.csv"
(cd "$work" && "$tagsmith" preview --csv shop-orders.csv --map shop --stock roll-4x6in \
  --stock-file "$top/docs/shop-designs.toml" --layout shipping-logo --dpi 100 \
  -o "$top/docs/design-shipping-logo.png")
echo "docs/design-shipping-logo.png"
printf 'Name,Price,Barcode\r\nClaw hammer 16 oz,$24.95,4006381333931\r\n' >"$work/products.csv"
(cd "$work" && "$tagsmith" preview --csv products.csv --stock tag-50x30mm \
  --stock-file "$top/docs/shop-designs.toml" --layout product-tag --dpi 200 \
  -o "$top/docs/design-product-tag.png")
echo "docs/design-product-tag.png"
