#!/usr/bin/env bash
# Rows a second and peak memory of CSV batches on Letter 2 x 5 sheets at
# 1,000, 10,000 and 100,000 rows of a web shop's export, through the built
# companion, for the framed label and the address layout, each beside its
# target. Takes the build directory (default build/test).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
tagsmith="$(cd "${1:-$top/build/test}" && pwd)/src/tagsmith"
[ -x "$tagsmith" ] || { echo "csv_figures: no $tagsmith (build it first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "csv_figures: needs /usr/bin/time (scripts/deps.sh --test installs it)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

missed=0
printf '%-8s %8s %9s %9s %9s   %s\n' layout rows seconds rows/s "peak MB" \
  "targets: at least 3000 rows/s; at most 64 MB at 100000"
for rows in 1000 10000 100000; do
  awk -v n="$rows" 'BEGIN {
    print "Order,First Name,Last Name,Company,Address1,Address2,City,Province,Zip,Country"
    for (i = 1; i <= n; i++) printf "%d,Anna,Berg %d,,%d Lake Rd,,Toronto,ON,M5V 1A1,Canada\n", i, i, i
  }' >"$work/orders.csv"
  for layout in framed address; do
    if ! (cd "$work" && /usr/bin/time -f '%e %M' -o "$work/time" "$tagsmith" preview --csv orders.csv \
      --stock letter-2x5 --layout "$layout" --quiet -o orders.pdf \
      --line1 '{First Name} {Last Name}' --line2 '{Company}' --line3 '{Address1} {Address2}' \
      --line4 '{City}, {Province} {Zip}' --line5 '{Country}' 2>"$work/err"); then
      printf '%-8s %8d   did not run: %s\n' "$layout" "$rows" "$(tail -1 "$work/err")"
      missed=1
      continue
    fi
    read -r seconds kb <"$work/time"
    awk -v layout="$layout" -v r="$rows" -v s="$seconds" -v kb="$kb" 'BEGIN {
      rate = (s > 0 ? r / s : r * 100); mb = kb / 1024
      verdict = (rate >= 3000 ? "met" : "rate NOT MET")
      if (r == 100000) verdict = verdict (mb <= 64 ? ", memory met" : ", memory NOT MET")
      printf "%-8s %8d %9.2f %9.0f %9.1f   %s\n", layout, r, s, rate, mb, verdict
      exit (verdict ~ /NOT/)
    }' || missed=1
  done
done
exit "$missed"
