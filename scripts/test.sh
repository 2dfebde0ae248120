#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal
# build with warnings as errors, once under AddressSanitizer and
# UndefinedBehaviorSanitizer; then fuzzes, lints and prints the figures.
# The builds' settings and the sanitizers' options are the presets of
# CMakePresets.json. Each step is told in one line; a step that fails is
# told and the others still run; the status is 1 when any failed.
set -uo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top" || exit 1
# As many builds and tests at once as there are processors.
CMAKE_BUILD_PARALLEL_LEVEL="$(nproc)"
export CMAKE_BUILD_PARALLEL_LEVEL
export CTEST_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL"

failed=()
step() { printf 'test.sh: %s\n' "$*" >&2; }
# run_step NAME COMMAND...: NAME is told before and, when it fails, after.
run_step() {
  local name="$1"
  shift
  step "$name"
  "$@" && return 0
  step "$name: FAILED"
  failed+=("$name")
  return 1
}

run_step "checking the packages the tests need" scripts/deps.sh --test || exit 1
[ "$(id -u)" -eq 0 ] ||
  step "not root: the tests that need root (other users, private print servers, sshd) skip and say why"
for preset in test sanitize; do
  run_step "configuring the $preset build" cmake --preset "$preset" >/dev/null &&
    run_step "building the $preset build" cmake --build --preset "$preset" &&
    run_step "running the $preset tests" ctest --preset "$preset"
done
run_step "fuzzing (scripts/fuzz.sh)" scripts/fuzz.sh
run_step "static checks (scripts/lint.sh)" scripts/lint.sh build/test
# The figures the README names, measured here (not a pass/fail step: a busy
# machine can miss a timing target without a fault in the program).
step "figures (scripts/figures.sh)"
scripts/figures.sh build/test || step "figures: a target was not met or a benchmark did not run (above)"

if [ ${#failed[@]} -gt 0 ]; then
  list="$(IFS=';'; echo "${failed[*]}")"
  step "failed: ${list//;/; }"
  exit 1
fi
step "every step passed"
