#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each
# for FUZZ_SECONDS (default 60), all at once. A crash fails the run; its
# input is kept in build/fuzz/crashes/ to be added to fuzz/regressions/.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
seconds="${FUZZ_SECONDS:-60}"
build=build/fuzz  # the fuzz preset's folder
step() { printf 'fuzz.sh: %s\n' "$*" >&2; }
step "building the fuzz targets with clang in $build"
cmake --preset fuzz >/dev/null
CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" cmake --build --preset fuzz

# The loaders target saves and loads files on every run: keep them in
# memory when we can, and gone afterwards.
shm=()
[ -d /dev/shm ] && [ -w /dev/shm ] && shm=(-p /dev/shm)
work="$(mktemp -d "${shm[@]}")"
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
export TMPDIR="$work/tmp"
mkdir -p "$build/crashes"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
pids=()
targets=()
for bin in "$build"/fuzz/fuzz_*; do
  name="$(basename "$bin")"; name="${name#fuzz_}"
  mkdir -p "$work/$name/corpus" "$work/$name/run"
  cp -r "fuzz/corpus/$name/." "$work/$name/corpus/"
  [ -d "fuzz/regressions/$name" ] && cp -r "fuzz/regressions/$name/." "$work/$name/corpus/"
  (cd "$work/$name/run" && exec "$top/$bin" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
     -artifact_prefix="$top/$build/crashes/$name-" "$work/$name/corpus" >"$work/$name/log" 2>&1) &
  pids+=($!)
  targets+=("$name")
done
step "fuzzing ${targets[*]}: each for $seconds s, all at once (FUZZ_SECONDS sets it)"
status=0
for i in "${!pids[@]}"; do
  name="${targets[$i]}"
  if wait "${pids[$i]}"; then
    runs="$(grep -Eo 'Done [0-9]+ runs' "$work/$name/log" | grep -Eo '[0-9]+' || echo '?')"
    echo "fuzz $name: $runs executions in ${seconds} s, no crash"
  else
    echo "fuzz $name: FAILED" >&2
    tail -40 "$work/$name/log" >&2
    status=1
  fi
done
exit $status
