#!/usr/bin/env bash
# Prints the figures the README promises, measured on this machine by the
# benchmarks of a build (default build/test): terminal bytes and write()
# calls per frame, start-up time and memory, label layout, pictures, saves
# and sheets. ./scripts/test.sh runs it after the tests.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bench="${1:-$top/build/test}/bench"
quick=(--benchmark_min_time=0.2 --benchmark_counters_tabular=true)

section() { printf '\n== %s\n' "$1"; }
# A benchmark that misses a target says so and ends with status 1; the
# figures after it are printed all the same.
missed=0
run() {
  local status=0
  "$@" || status=$?
  [ "$status" = 0 ] && return 0
  echo "($(basename "$1") ended with status $status: a target not met, or it did not run)"
  missed=1
}

section "terminal output and start-up (startup_bench)"
run "$bench/startup_bench"
section "a full save with its lock and re-read (save_bench)"
run "$bench/save_bench"
for name in label_bench render_bench sheet_bench; do
  [ -x "$bench/$name" ] || continue
  section "$name"
  run "$bench/$name" "${quick[@]}" 2>/dev/null
done
section "CSV batches on Letter 2 x 5 (scripts/csv_figures.sh)"
run "$top/scripts/csv_figures.sh" "${1:-$top/build/test}"
section "--sort over 1,000,000 rows (scripts/sort_figures.sh)"
run "$top/scripts/sort_figures.sh" "${1:-$top/build/test}"
section "label printers: ZPL beside CUPS's Zebra driver, 10,000 labels (scripts/label_printer_figures.sh)"
run "$top/scripts/label_printer_figures.sh" "${1:-$top/build/test}"
section "a design on a 4 x 6 in roll (scripts/design_figures.sh)"
run "$top/scripts/design_figures.sh" "${1:-$top/build/test}"
exit "$missed"
