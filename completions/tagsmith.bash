# bash completion for tagsmith. The commands, options and most values are
# read from the program's own help and stock listing, so they are always
# those of the installed version.

_tagsmith_commands() {
  "$1" --help 2>/dev/null |
    sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p'
}

_tagsmith_options() {
  "$1" "$2" --help 2>/dev/null | grep -o -- '--[a-z][a-z0-9-]*' | sort -u
}

# The values of OPTION of a command: those its help lists as TEXT:{a,b,c},
# else the ones named here.
_tagsmith_values() {
  local program="$1" command="$2" option="$3" listed
  listed="$("$program" "$command" --help 2>/dev/null |
    sed -n "s/^ *\(-[a-z],\)\{0,1\}$option TEXT:{\([^}]*\)}.*/\2/p" | head -1)"
  if [ -n "$listed" ]; then
    printf '%s\n' "${listed//,/ }"
    return
  fi
  case "$option" in
    -f | --format)
      if [ "$command" = stock ]; then echo "pdf png svg"; else echo "pdf png svg text escp"; fi ;;
    --encoding) echo "cp1252 latin1" ;;
    --delimiter) echo "comma semicolon tab" ;;
  esac
}

# Stock names: the built-in and stock-file ones `tagsmith stock` lists, and
# the catalogue's that start with what is typed (its search).
_tagsmith_stock_names() {
  local program="$1" cur="$2"
  shift 2
  {
    "$program" stock "$@" 2>/dev/null
    [ -n "$cur" ] && "$program" stock "$@" --search "$cur" 2>/dev/null
  } | awk '$1 == "NAME" { table = 1; next } NF == 0 { table = 0 } table { print $1 }' | sort -u
}

_tagsmith() {
  local cur="${COMP_WORDS[COMP_CWORD]}"
  local prev="${COMP_WORDS[COMP_CWORD-1]}"
  local program="${COMP_WORDS[0]}"
  local command="${COMP_WORDS[1]:-}"
  COMPREPLY=()
  if [ "$COMP_CWORD" -eq 1 ]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_tagsmith_commands "$program") --help --version" -- "$cur")
    return
  fi
  case "$prev" in
    --stock | --test)
      # The stock file the command line names, if any, is the one listed.
      local stock_file=() i
      for ((i = 2; i < COMP_CWORD - 1; i++)); do
        [ "${COMP_WORDS[i]}" = --stock-file ] && stock_file=(--stock-file "${COMP_WORDS[i+1]}")
      done
      mapfile -t COMPREPLY < <(compgen -W "$(_tagsmith_stock_names "$program" "$cur" "${stock_file[@]}")" -- "$cur")
      return ;;
    -f | --format | --layout | --symbology | --encoding | --delimiter | --paper)
      mapfile -t COMPREPLY < <(compgen -W "$(_tagsmith_values "$program" "$command" "$prev")" -- "$cur")
      return ;;
  esac
  if [[ "$cur" == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_tagsmith_options "$program" "$command")" -- "$cur")
    return
  fi
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

complete -o filenames -F _tagsmith tagsmith
