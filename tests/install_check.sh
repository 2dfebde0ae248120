#!/usr/bin/env bash
# Installing: `cmake --install` puts the programs, the PDF module, the man
# pages and the completion scripts where they belong, the uninstall target
# takes them all away again, and the bash completion loads and answers.
# Arguments: the source tree, the build tree and the PDF module's folder
# under the prefix (lib/tagsmith/modules).
set -euo pipefail
src="$1"
build="$2"
modules="$3"
status=0
fail() {
  echo "$*" >&2
  status=1
}

prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
  bin/tagsmt32 bin/tagsmt3 bin/tagsmith bin/tagsmith-config
  "$modules/tagsmith-pdf.so"
  share/man/man1/tagsmt32.1.gz share/man/man1/tagsmt3.1.gz share/man/man1/tagsmith.1.gz
  share/man/man1/tagsmith-config.1.gz share/doc/tagsmith/copyright share/doc/tagsmith/changelog.gz
  share/bash-completion/completions/tagsmith
  share/zsh/site-functions/_tagsmith
)
for file in "${expected[@]}"; do
  [ -e "$prefix/$file" ] || fail "cmake --install did not put $file in place"
done
# The setup program is tagsmith-config once installed: no bare "config" on
# the PATH, and it names itself as started.
[ ! -e "$prefix/bin/config" ] || fail "cmake --install put a program named config in bin/"
version="$("$prefix/bin/tagsmith-config" --version)"
[ "$version" = "tagsmith-config (Tagsmith) 1.0" ] || fail "tagsmith-config --version: $version"

# The bash completion, loaded as bash-completion loads it, against the
# installed program.
completion="$prefix/share/bash-completion/completions/tagsmith"
query() {
  PATH="$prefix/bin:$PATH" bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1));
    _tagsmith; printf "%s\n" "${COMPREPLY[@]}"' bash "$completion" "$@"
}
[ "$(bash -c 'source "$1"; complete -p tagsmith' bash "$completion")" = \
  "complete -o filenames -F _tagsmith tagsmith" ] || fail "the bash completion does not register"
[ "$(query tagsmith pr | sort | tr '\n' ' ')" = "preview print " ] ||
  fail "tagsmith pr<Tab> gives: $(query tagsmith pr | tr '\n' ' ')"
[ "$(query tagsmith preview --st | sort | tr '\n' ' ')" = "--start --stock --stock-file " ] ||
  fail "tagsmith preview --st<Tab> gives: $(query tagsmith preview --st | tr '\n' ' ')"
query tagsmith print --stock a4-2x | grep -qx a4-2x7 || fail "--stock a4-2x<Tab> does not offer a4-2x7"
query tagsmith render -f e | grep -qx escp || fail "-f e<Tab> does not offer escp"
if command -v zsh >/dev/null; then
  zsh -n "$src/completions/_tagsmith" || fail "_tagsmith is not valid zsh"
fi

# Uninstall takes away every file the install put in place, and the
# folder of our own.
cmake --build "$build" --target uninstall >/dev/null
left="$(cd "$prefix" && find . -type f -o -type l)"
[ -z "$left" ] || fail "uninstall left: $left"
[ ! -e "$prefix/$modules" ] || fail "uninstall left $modules"
exit $status
