#!/usr/bin/env bash
# Static checks: the layout of .clang-format, clang-tidy with the checked-in
# .clang-tidy, and cppcheck.
# Takes the build directory whose compile_commands.json to use.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
build="${1:-build/test}"
mapfile -t files < <(git ls-files 'src/*.cpp' 'fuzz/*.cpp' 'tests/*.cpp' 'bench/*.cpp')
git ls-files '*.cpp' '*.hpp' | xargs clang-format --dry-run --Werror
echo "clang-format: clean"
log="$build/clang-tidy.log"
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json" >&2; exit 1; }
# clang-tidy's own exit status is not enough (xargs folds it); its findings are.
printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet >"$log" 2>&1 || true
if grep -E '(warning|error):' "$log"; then
  echo "clang-tidy found problems" >&2
  exit 1
fi
echo "clang-tidy: ${#files[@]} files clean"
cppcheck --quiet --enable=warning,performance,portability --std=c++20 --error-exitcode=1 --library=googletest \
  --inline-suppr --suppress=missingIncludeSystem -I src -I tests src fuzz tests bench
echo "cppcheck: clean"
