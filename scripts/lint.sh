#!/usr/bin/env bash
# Static checks: the layout of .clang-format, clang-tidy with the checked-in
# .clang-tidy, and cppcheck.
# Takes the build directory whose compile_commands.json to use.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
build="${1:-build/test}"
git ls-files '*.cpp' '*.hpp' | xargs clang-format --dry-run --Werror
echo "clang-format: clean"
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json" >&2; exit 1; }
# Every source of the build that is ours (not a file CMake generated).
ours="^$(printf '%s' "$top" | sed 's/[][\\.*^$+?(){}|]/\\&/g')/(src|fuzz|tests|bench)/.*[.]cpp$"
checked="$(python3 -c 'import json, re, sys
entries = json.load(open(sys.argv[1]))
print(len({e["file"] for e in entries if re.search(sys.argv[2], e["file"])}))' \
  "$build/compile_commands.json" "$ours")"
log="$build/clang-tidy.log"
# .clang-tidy makes every finding an error, so its exit status tells.
if ! run-clang-tidy -clang-tidy-binary "$(command -v clang-tidy)" -p "$build" -quiet \
    -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "$ours" >"$log" 2>&1; then
  grep -E '(warning|error):' "$log" || tail -20 "$log"
  echo "clang-tidy found problems" >&2
  exit 1
fi
echo "clang-tidy: $checked files clean"
cppcheck --quiet --enable=warning,performance,portability --std=c++20 --error-exitcode=1 --library=googletest \
  --inline-suppr --suppress=missingIncludeSystem -I src -I tests src fuzz tests bench
echo "cppcheck: clean"
