#!/usr/bin/env bash
# Rows a second and peak memory of CSV batches on Letter 2 x 5 sheets at
# 1,000, 10,000 and 100,000 rows, through the built companion, each beside
# its target. Takes the build directory (default build/test).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
tagsmith="$(cd "${1:-$top/build/test}" && pwd)/src/tagsmith"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

printf '%8s %9s %9s %9s   %s\n' rows seconds rows/s "peak MB" "targets: at least 3000 rows/s; at most 64 MB at 100000"
for rows in 1000 10000 100000; do
  awk -v n="$rows" 'BEGIN {
    print "Order,First Name,Last Name,Company,Address1,Address2,City,Province,Zip,Country"
    for (i = 1; i <= n; i++) printf "%d,Anna,Berg %d,,%d Lake Rd,,Toronto,ON,M5V 1A1,Canada\n", i, i, i
  }' >"$work/orders.csv"
  (cd "$work" && /usr/bin/time -f '%e %M' -o "$work/time" "$tagsmith" preview --csv orders.csv \
    --stock letter-2x5 --quiet -o orders.pdf \
    --line1 '{First Name} {Last Name}' --line2 '{Company}' --line3 '{Address1} {Address2}' \
    --line4 '{City}, {Province} {Zip}' --line5 '{Country}' 2>/dev/null)
  read -r seconds kb <"$work/time"
  awk -v r="$rows" -v s="$seconds" -v kb="$kb" \
    'BEGIN { printf "%8d %9.2f %9.0f %9.1f\n", r, s, (s > 0 ? r / s : 0), kb / 1024 }'
done
