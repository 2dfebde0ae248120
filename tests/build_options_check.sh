#!/usr/bin/env bash
# Building by hand with only the programs' packages: with GoogleTest and
# Google Benchmark out of sight the build is configured without tests and
# benchmarks and says why; asked for, each stops the configuration naming
# the package to install. Configures only (nothing is compiled).
# Arguments: the source tree.
set -euo pipefail
src="$1"
status=0
fail() {
  echo "$*" >&2
  status=1
}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
hidden=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)

if cmake -S "$src" -B "$work/plain" "${hidden[@]}" >"$work/plain.log" 2>&1; then
  grep -q "The tests: not built, as GoogleTest (libgtest-dev, libgmock-dev) is not installed" \
    "$work/plain.log" || fail "the configuration does not say why the tests are left out: $(cat "$work/plain.log")"
  grep -q "The benchmarks: not built" "$work/plain.log" ||
    fail "the configuration does not say the benchmarks are left out"
  [ ! -e "$work/plain/tests" ] || fail "the tests were configured without GoogleTest"
  [ -e "$work/plain/src/Makefile" ] || fail "the programs were not configured"
else
  cat "$work/plain.log" >&2
  fail "without GoogleTest and Google Benchmark the configuration failed"
fi

for part in TESTS BENCH; do
  if cmake -S "$src" -B "$work/$part" "${hidden[@]}" "-DTAGSMITH_$part=ON" >"$work/$part.log" 2>&1; then
    fail "-DTAGSMITH_$part=ON without GoogleTest was configured"
  else
    grep -q "libgtest-dev" "$work/$part.log" || fail "-DTAGSMITH_$part=ON does not name libgtest-dev"
    grep -q "scripts/deps.sh --test installs it" "$work/$part.log" ||
      fail "-DTAGSMITH_$part=ON does not say how to install it"
  fi
done
grep -q "libbenchmark-dev" "$work/BENCH.log" || fail "-DTAGSMITH_BENCH=ON does not name libbenchmark-dev"
exit $status
