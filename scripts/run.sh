#!/usr/bin/env bash
# Installs what is missing, builds, and starts tagsmt32 in the current
# directory (running the config setup first when there is no tagsmt.cfg).
# Each step is told on standard error; the build's own output only when it
# fails.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build/run"  # the run preset's folder: a by-hand build/release keeps its tests
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

step() { printf 'run.sh: %s\n' "$*" >&2; }
failed() {
  cat "$log" >&2
  echo "The build failed." >&2
  exit 1
}
# The build's progress, on one line that keeps being rewritten, when it
# goes to a terminal.
progress() {
  local line
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    if [ -t 2 ] && [[ $line =~ ^\[\ *([0-9]+)%\] ]]; then
      printf '\rrun.sh: %3s%% built' "${BASH_REMATCH[1]}" >&2
    fi
  done
  if [ -t 2 ]; then printf '\r\033[K' >&2; fi
}

step "checking the packages the build needs"
"$top/scripts/deps.sh"
step "configuring the build in $build"
(cd "$top" && cmake --preset run) >"$log" 2>&1 || failed
step "building (a minute or two the first time)"
(cd "$top" && CMAKE_BUILD_PARALLEL_LEVEL="$(nproc)" cmake --build --preset run) 2>&1 | progress || failed
step "built; starting tagsmt32 in $(pwd)"
[ -f tagsmt.cfg ] || "$build/src/config"
rm -f "$log"
exec "$build/src/tagsmt32"
