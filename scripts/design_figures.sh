#!/usr/bin/env bash
# Labels a second and peak memory of a design on a 4 x 6 in roll at
# 100,000 rows: the logo of docs/logo.svg, five text objects and a Code 128
# barcode, through the built companion, beside its targets. Takes the build
# directory (default build/test).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
tagsmith="$(cd "${1:-$top/build/test}" && pwd)/src/tagsmith"
[ -x "$tagsmith" ] || { echo "design_figures: no $tagsmith (build it first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "design_figures: needs /usr/bin/time (scripts/deps.sh --test installs it)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
rows=100000
cp "$top/docs/logo.svg" "$work/logo.svg"
printf 'ACME TOOLS\n1 FORGE RD\nSPRINGFIELD IL 62701\n\n\n' >"$work/header.dta"
{
  printf '[design.bench]\nunits = "in"\n'
  printf '[[design.bench.object]]\ntype = "image"\nfile = "logo.svg"\nx = 0.25\ny = 0.25\nwidth = 1.75\nheight = 0.7\n'
  y=1.2
  for text in '{First Name} {Last Name}' '{Company}' '{Address1}' '{City}, {Province} {Zip}' '{Country}'; do
    printf '[[design.bench.object]]\ntype = "text"\ntext = "%s"\nx = 0.25\ny = %s\nwidth = 3.5\nheight = 0.45\nsize = 16\n' "$text" "$y"
    y=$(awk -v y="$y" 'BEGIN { print y + 0.5 }')
  done
  printf '[[design.bench.object]]\ntype = "barcode"\ndata = "{Order}"\nx = 0.25\ny = 4.2\nwidth = 3.5\nheight = 1.5\n'
} >"$work/stock.toml"
awk -v n="$rows" 'BEGIN {
  print "Order,First Name,Last Name,Company,Address1,City,Province,Zip,Country"
  for (i = 1; i <= n; i++) printf "ORD-%d,Anna,Berg %d,,%d Lake Rd,Toronto,ON,M5V 1A1,Canada\n", i, i, i
}' >"$work/orders.csv"
printf '%-22s %8s %9s %9s %9s   %s\n' design rows seconds labels/s "peak MB" \
  "targets: at least 3000 labels/s; at most 64 MB"
if ! (cd "$work" && /usr/bin/time -f '%e %M' -o "$work/time" "$tagsmith" preview --csv orders.csv \
  --stock roll-4x6in --stock-file stock.toml --layout bench --quiet -o orders.pdf 2>"$work/err"); then
  echo "design_figures: did not run: $(tail -1 "$work/err")"
  exit 1
fi
read -r seconds kb <"$work/time"
awk -v r="$rows" -v s="$seconds" -v kb="$kb" 'BEGIN {
  rate = (s > 0 ? r / s : r * 100); mb = kb / 1024
  verdict = (rate >= 3000 ? "met" : "rate NOT MET") (mb <= 64 ? ", memory met" : ", memory NOT MET")
  printf "%-22s %8d %9.2f %9.0f %9.1f   %s\n", "logo, 5 texts, Code 128", r, s, rate, mb, verdict
  exit (verdict ~ /NOT/)
}'
