#!/usr/bin/env bash
# Installs what is missing, builds, and starts tagsmt32 in the current
# directory (running the config setup first when there is no tagsmt.cfg).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh"
build="$top/build/release"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! { cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAGSMITH_TESTS=OFF -DTAGSMITH_BENCH=OFF &&
       cmake --build "$build" -j"$(nproc)"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "The build failed." >&2
  exit 1
fi
[ -f tagsmt.cfg ] || "$build/src/config"
rm -f "$log"
exec "$build/src/tagsmt32"
