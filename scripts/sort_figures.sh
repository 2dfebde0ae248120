#!/usr/bin/env bash
# Peak memory of --sort over 1,000,000 rows of a web shop's export (the
# first Letter 2 x 5 sheet of the sorted run drawn, so that the figure is
# the sort's), through the built companion, beside its target. Takes the
# build directory (default build/test).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
tagsmith="$(cd "${1:-$top/build/test}" && pwd)/src/tagsmith"
[ -x "$tagsmith" ] || { echo "sort_figures: no $tagsmith (build it first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "sort_figures: needs /usr/bin/time (scripts/deps.sh --test installs it)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

rows=1000000
awk -v n="$rows" 'BEGIN {
  srand(7)
  print "Order,First Name,Last Name,Company,Address1,Address2,City,Province,Zip,Country"
  for (i = 1; i <= n; i++)
    printf "%d,Anna,Berg %d,,%d Lake Rd,,Toronto,ON,%05d,CA\n", i, i, i, int(rand() * 100000)
}' >"$work/orders.csv"
printf '%8s %9s %9s   %s\n' rows seconds "peak MB" "target: at most 64 MB"
if ! (cd "$work" && /usr/bin/time -f '%e %M' -o "$work/time" "$tagsmith" preview --csv orders.csv \
  --stock letter-2x5 --layout address --quiet -o first.pdf --sort '{Zip}' --pages 1 \
  --line1 '{First Name} {Last Name}' --line2 '{Company}' --line3 '{Address1} {Address2}' \
  --line4 '{City}, {Province} {Zip}' --line5 '{Country|country}' 2>"$work/err"); then
  printf '%8d   did not run: %s\n' "$rows" "$(tail -1 "$work/err")"
  exit 1
fi
read -r seconds kb <"$work/time"
awk -v r="$rows" -v s="$seconds" -v kb="$kb" 'BEGIN {
  mb = kb / 1024
  printf "%8d %9.2f %9.1f   %s\n", r, s, mb, (mb <= 64 ? "met" : "NOT MET")
  exit (mb > 64)
}'
