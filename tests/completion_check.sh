#!/usr/bin/env bash
# The completion scripts of completions/, driven as bash and zsh drive them,
# against the built tagsmith: commands and options, stock names (built-in,
# from the stock file, from the template catalogue), and the values of the
# options that take one of a few. zsh's compadd and _files are stood in for
# by functions that print what they are given, read as compadd reads it.
# Arguments: the source tree, the folder holding the built tagsmith.
set -euo pipefail
src="$1"
bin="$(cd "$2" && pwd)"
status=0
fail() {
  echo "$*" >&2
  status=1
}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work" PATH="$bin:$PATH" TAGSMITH_TEMPLATES=/usr/share/libglabels-3.0/templates
mkdir -p "$work/.config/tagsmith"
stock() {
  printf '[%s]\npage = "letter"\nlabel = "4x2in"\nacross = 2\ndown = 5\nleft = "0.15625in"\n' "$1"
  printf 'top = "0.5in"\npitch_x = "4.1875in"\npitch_y = "2in"\n'
}
stock shop-2x5 >"$work/.config/tagsmith/stock.toml"
stock other-2x5 >"$work/other.toml"
cd "$work"

# What bash offers for the words given, the last one being completed.
bash_offers() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _tagsmith
    for offer in "${COMPREPLY[@]}"; do printf "%s\n" "$offer"; done' bash "$src/completions/tagsmith.bash" "$@" | sort | tr '\n' ' '
}
# What zsh offers: the candidates compadd is given that start with the
# word being completed (compadd's own filtering).
zsh_offers() {
  zsh -f -c '
    compadd() {
      local arrays=0 name
      while [[ $1 == -* && $1 != -- ]]; do [[ $1 == -a ]] && arrays=1; shift; done
      [[ $1 == -- ]] && (( ! arrays )) && shift
      if (( arrays )); then for name in "$@"; do print -l -- ${(P)name}; done
      else print -l -- "$@"; fi
    }
    _files() { print -- "(files)"; }
    source "$1" >/dev/null; shift
    words=("$@"); CURRENT=$#; PREFIX=${words[CURRENT]}
    _tagsmith' zsh "$src/completions/_tagsmith" "$@" |
    awk -v prefix="${*: -1}" 'index($0, prefix) == 1 || $0 == "(files)"' | sort | tr '\n' ' '
}

check() {
  local want="$1"
  shift
  local got
  got="$(bash_offers "$@")"
  [ "$got" = "$want" ] || fail "bash: $* <Tab> offers '$got', not '$want'"
  if command -v zsh >/dev/null; then
    got="$(zsh_offers "$@")"
    [ "$got" = "$want" ] || fail "zsh: $* <Tab> offers '$got', not '$want'"
  fi
}
command -v zsh >/dev/null || fail "zsh is not installed (scripts/deps.sh --test installs it)"

check "--help --version " tagsmith --
check "preview print " tagsmith pr
check "--start --stock --stock-file " tagsmith preview --st
# Stock: built-in, the user's stock file, another given with --stock-file,
# and the catalogue (never a word of the listing's closing sentence).
check "letter-1x2 letter-2x3 letter-2x5 " tagsmith preview --stock letter
check "shop-2x5 " tagsmith print --stock shop
check "other-2x5 " tagsmith print --stock-file other.toml --stock oth
check "avery-5160 avery-5161 avery-5162 avery-5163 avery-5164 avery-5165 avery-5166 avery-5167 avery-5168 " \
  tagsmith preview --stock avery-516
check "a4-2x3 a4-2x4 a4-2x7 " tagsmith stock --test a4-2
check "" tagsmith preview --stock The
# Values.
check "address framed return shipping " tagsmith preview --layout ""
check "shipping " tagsmith print --layout s
check "code128 code39 datamatrix ean13 gs1-128 pdf417 qr upca " tagsmith preview --symbology ""
check "gs1-128 " tagsmith print --symbology g
check "cp1252 latin1 " tagsmith import --encoding ""
check "comma semicolon tab " tagsmith print --delimiter ""
check "escp pdf png svg text " tagsmith render -f ""
check "pdf png svg " tagsmith stock --format ""
check "a4 label letter " tagsmith preview --paper ""
# Each value offered is one the command takes, as its help says.
help="$(tagsmith preview --help)"
for value in framed address shipping return; do
  grep -q -- "$value" <<<"$help" || fail "preview --help does not name the layout $value"
done
exit $status
