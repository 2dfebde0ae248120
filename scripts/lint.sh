#!/usr/bin/env bash
# Static checks: clang-tidy with the checked-in .clang-tidy, and cppcheck.
# Takes the build directory whose compile_commands.json to use.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
build="${1:-build/test}"
mapfile -t files < <(git ls-files 'src/*.cpp' 'fuzz/*.cpp' 'tests/*.cpp' 'bench/*.cpp')
printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null |
  tee "$build/clang-tidy.log" | grep -E '(warning|error):' && { echo "clang-tidy found problems" >&2; exit 1; }
echo "clang-tidy: ${#files[@]} files clean"
cppcheck --quiet --enable=warning,performance,portability --std=c++20 --error-exitcode=1 \
  --inline-suppr --suppress=missingIncludeSystem -I src -I tests src fuzz tests bench
echo "cppcheck: clean"
