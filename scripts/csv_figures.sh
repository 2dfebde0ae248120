#!/usr/bin/env bash
# CSV batches of a web shop's export on Letter 2 x 5 sheets through the
# built companion, each figure beside its target: rows a second and peak
# memory at 1,000, 10,000 and 100,000 rows; the time of the framed label
# and of the address layout at 100,000 rows against the floor, a bare
# cairo program drawing the same text into the same PDF (bench/floor_pdf),
# measured in the same run, each side several times in turn
# (CSV_FIGURE_RUNS, default 5) and the medians compared, so that a
# moment's load on a shared machine does not decide; peak memory at
# 1,000,000 rows; and a one-label preview on built-in stock against the
# floor's fixed cost, in turns too. Takes the build directory (default
# build/test).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$top/build/test}" && pwd)"
tagsmith="$build/src/tagsmith"
floor="$build/bench/floor_pdf"
for tool in "$tagsmith" "$floor"; do
  [ -x "$tool" ] || { echo "csv_figures: no $tool (build it first)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "csv_figures: needs /usr/bin/time (scripts/deps.sh --test installs it)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The FROM block the floor draws too.
printf 'ACME SUPPLY CO\n12 MAIN ST\nSPRINGFIELD\n\n\n' >"$work/header.dta"
printf 'JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\n' >"$work/add.dta"

orders() {
  awk -v n="$1" 'BEGIN {
    print "Order,First Name,Last Name,Company,Address1,Address2,City,Province,Zip,Country"
    for (i = 1; i <= n; i++) printf "%d,Anna,Berg %d,,%d Lake Rd,,Toronto,ON,M5V 1A1,Canada\n", i, i, i
  }' >"$work/orders.csv"
}

# Seconds, CPU seconds (user and system) and peak kB of one run, into
# $seconds, $cpu and $kb; false if it failed.
measure() {
  local user system
  if ! (cd "$work" && /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >/dev/null 2>"$work/err"); then
    echo "  did not run: $(tail -1 "$work/err")"
    return 1
  fi
  read -r seconds user system kb <"$work/time"
  cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
}

median_of() {  # the middle of the numbers given (the lower middle of an even count)
  printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"
}

batch() {
  measure "$tagsmith" preview --csv orders.csv --stock letter-2x5 --layout "$1" --quiet -o orders.pdf \
    --line1 '{First Name} {Last Name}' --line2 '{Company}' --line3 '{Address1} {Address2}' \
    --line4 '{City}, {Province} {Zip}' --line5 '{Country}'
}

missed=0
verdict() {  # verdict FIGURE OP TARGET
  awk -v f="$1" -v op="$2" -v t="$3" 'BEGIN { ok = (op == "<=" ? f <= t : f >= t); print (ok ? "met" : "NOT MET"); exit !ok }' ||
    missed=1
}

printf '%-8s %9s %9s %9s %9s   %s\n' layout rows seconds rows/s "peak MB" \
  "targets: at least 3000 rows/s; at most 64 MB"
for rows in ${CSV_FIGURE_ROWS:-1000 10000 100000}; do
  orders "$rows"
  for layout in framed address; do
    batch "$layout" || { missed=1; continue; }
    rate=$(awk -v r="$rows" -v s="$seconds" 'BEGIN { printf "%.0f", (s > 0 ? r / s : r * 100) }')
    mb=$(awk -v kb="$kb" 'BEGIN { printf "%.1f", kb / 1024 }')
    printf '%-8s %9d %9.2f %9d %9s   rate %s, memory %s\n' "$layout" "$rows" "$seconds" "$rate" "$mb" \
      "$(verdict "$rate" '>=' 3000)" "$(verdict "$mb" '<=' 64)"
  done
done

echo
runs=${CSV_FIGURE_RUNS:-5}
echo "100,000 rows against the floor (bench/floor_pdf: bare cairo, the same text, the same PDF):"
echo "each run $runs times, in turn with the floor's; the median seconds of each side, and the"
echo "median CPU seconds (user and system) beside them; the ratio is of the median seconds"
printf '%-8s %9s %9s %9s %9s %9s   %s\n' layout tagsmith floor ratio "CPU ours" "CPU floor" target
declare -A kb_at_100k floor_kb_at_100k
for layout in framed address; do
  target=1.5
  [ "$layout" = address ] && target=1.3
  ours=() floors=() ours_cpu=() floors_cpu=() ours_kb=() floors_kb=() failed=0
  for _ in $(seq "$runs"); do
    batch "$layout" || { failed=1; break; }
    ours+=("$seconds") ours_cpu+=("$cpu") ours_kb+=("$kb")
    measure "$floor" "$layout" orders.csv floor.pdf || { failed=1; break; }
    floors+=("$seconds") floors_cpu+=("$cpu") floors_kb+=("$kb")
  done
  kb_at_100k[$layout]=$(median_of "${ours_kb[@]}")
  floor_kb_at_100k[$layout]=$(median_of "${floors_kb[@]}")
  [ "$failed" = 0 ] || { missed=1; continue; }
  a=$(median_of "${ours[@]}") b=$(median_of "${floors[@]}")
  ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  printf '%-8s %8.2fs %8.2fs %9s %8.2fs %8.2fs   at most %s: %s\n' "$layout" "$a" "$b" "$ratio" \
    "$(median_of "${ours_cpu[@]}")" "$(median_of "${floors_cpu[@]}")" "$target" \
    "$(verdict "$ratio" '<=' "$target")"
done

echo
echo "1,000,000 rows: peak memory, tagsmith beside the floor, and how much each grew from"
echo "100,000 rows (the floor draws the shipping layout's pages as the address layout's); a"
echo "growth within 1 MB of the floor's is the same: the pages' own tables, no more"
# The shipping layout at 100,000 rows, once: its growth is measured too.
if batch shipping; then kb_at_100k[shipping]=$kb; else missed=1; fi
floor_kb_at_100k[shipping]=${floor_kb_at_100k[address]:-}
orders 1000000
declare -A floor_kb_at_1m
for layout in framed address shipping; do
  batch "$layout" || { missed=1; continue; }
  ours_kb=$kb
  if [ "$layout" = shipping ]; then
    floor_kb=${floor_kb_at_1m[address]:-}
  else
    measure "$floor" "$layout" orders.csv floor.pdf || { missed=1; continue; }
    floor_kb=$kb floor_kb_at_1m[$layout]=$kb
  fi
  [ -n "${kb_at_100k[$layout]:-}" ] && [ -n "$floor_kb" ] && [ -n "${floor_kb_at_100k[$layout]:-}" ] ||
    { missed=1; continue; }
  read -r mb floor_mb grew floor_grew <<<"$(awk -v a="$ours_kb" -v b="$floor_kb" \
    -v a0="${kb_at_100k[$layout]}" -v b0="${floor_kb_at_100k[$layout]}" \
    'BEGIN { printf "%.1f %.1f %.1f %.1f", a / 1024, b / 1024, (a - a0) / 1024, (b - b0) / 1024 }')"
  limit=$(awk -v g="$floor_grew" 'BEGIN { printf "%.1f", g + 1 }')
  peak_ok=$(verdict "$mb" '<=' 64) growth_ok=$(verdict "$grew" '<=' "$limit")
  printf '%-8s %6s MB (floor %s MB)   at most 64 MB: %s; grew %s MB (floor %s MB), at most %s: %s\n' \
    "$layout" "$mb" "$floor_mb" "$peak_ok" "$grew" "$floor_grew" "$limit" "$growth_ok"
done

echo
echo "A one-label preview on built-in stock against the floor's fixed cost: 11 runs of each, in"
echo "turn, the median seconds of each side"
orders 1
micros() {  # microseconds of one run, into $took; false if it failed
  local start end
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>"$work/err" || { echo "  did not run: $(tail -1 "$work/err")" >&2; return 1; }
  end=$EPOCHREALTIME
  took=$(( 10#${end//[.,]/} - 10#${start//[.,]/} ))
}
one_label() {  # prints the two medians, in seconds
  local ours=() floors=()
  cd "$work" || return 1
  for _ in $(seq 11); do
    micros "$tagsmith" preview 1 --stock letter-2x5 -o one.pdf || return 1
    ours+=("$took")
    micros "$floor" one orders.csv floor.pdf || return 1
    floors+=("$took")
  done
  awk -v a="$(median_of "${ours[@]}")" -v b="$(median_of "${floors[@]}")" \
    'BEGIN { printf "%.4f %.4f\n", a / 1e6, b / 1e6 }'
}
if read -r ours base < <(one_label) && [ -n "$base" ]; then
  ratio=$(awk -v a="$ours" -v b="$base" 'BEGIN { printf "%.2f", (b > 0 ? a / b : a / 0.01) }')
  printf 'preview %ss, floor %ss: %s times, at most 2: %s\n' "$ours" "$base" "$ratio" \
    "$(verdict "$ratio" '<=' 2)"
else
  missed=1
fi
exit "$missed"
