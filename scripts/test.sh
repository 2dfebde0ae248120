#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal
# build with warnings as errors, once under AddressSanitizer and
# UndefinedBehaviorSanitizer. The builds' settings and the sanitizers'
# options are the presets of CMakePresets.json.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
scripts/deps.sh --test
# As many builds and tests at once as there are processors.
export CMAKE_BUILD_PARALLEL_LEVEL="$(nproc)"
export CTEST_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL"

for preset in test sanitize; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

scripts/fuzz.sh
scripts/lint.sh build/test
# The figures the README names, measured here (not a pass/fail step: a busy
# machine can miss a timing target without a fault in the program).
scripts/figures.sh build/test || echo "figures: a target was not met or a benchmark did not run (above)" >&2
