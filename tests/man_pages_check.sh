#!/usr/bin/env bash
# The manual pages: each of the four formats without a warning, and
# `cmake --install` puts them (and the programs) where man finds them.
# Arguments: the source tree, the build tree and the PDF module's folder
# under the prefix (lib/tagsmith/modules).
set -euo pipefail
src="$1"
build="$2"
modules="$3"
status=0
for page in tagsmt32 tagsmt3 tagsmith-config tagsmith; do
  file="$src/man/$page.1"
  if [ ! -f "$file" ]; then
    echo "missing man page $file" >&2
    status=1
    continue
  fi
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -l "$file" 2>&1 >/dev/null)"
  if [ -n "$warnings" ]; then
    echo "$page.1:" >&2
    echo "$warnings" >&2
    status=1
  fi
  # The page is the program's: its NAME line names it.
  if ! MANWIDTH=80 man -l "$file" 2>/dev/null | grep -Eq "^ *$page +- "; then
    echo "$page.1 has no NAME line for $page" >&2
    status=1
  fi
done

prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for page in tagsmt32 tagsmt3 tagsmith-config tagsmith; do
  if [ ! -f "$prefix/share/man/man1/$page.1.gz" ]; then
    echo "cmake --install did not put $page.1.gz in share/man/man1" >echo "cmake --install did not put $page.1 in share/man/man1" >&22
    status=1
  fi
  if [ ! -x "$prefix/bin/$page" ]; then
    echo "cmake --install did not put $page in bin" >&2
    status=1
  fi
done
# The label programs open their PDF module from its folder (the pages say
# ../lib/tagsmith/modules).
if [ ! -f "$prefix/$modules/tagsmith-pdf.so" ]; then
  echo "cmake --install did not put tagsmith-pdf.so in $modules" >&2
  status=1
fi
# man finds the installed page by name.
if ! MANPATH="$prefix/share/man" MANWIDTH=80 man tagsmith 2>/dev/null | grep -q "tagsmith render"; then
  echo "man tagsmith does not find the installed page" >&2
  status=1
fi
exit $status
