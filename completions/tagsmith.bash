# bash completion for tagsmith. The commands and options are read from the
# program's own help, so they are always those of the installed version.

_tagsmith_commands() {
  "$1" --help 2>/dev/null |
    sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p'
}

_tagsmith_options() {
  "$1" "$2" --help 2>/dev/null | grep -o -- '--[a-z][a-z-]*' | sort -u
}

_tagsmith() {
  local cur="${COMP_WORDS[COMP_CWORD]}"
  local prev="${COMP_WORDS[COMP_CWORD-1]}"
  local program="${COMP_WORDS[0]}"
  COMPREPLY=()
  if [ "$COMP_CWORD" -eq 1 ]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_tagsmith_commands "$program") --help --version" -- "$cur")
    return
  fi
  case "$prev" in
    --stock | --test)
      mapfile -t COMPREPLY < <(compgen -W "$("$program" stock 2>/dev/null | awk 'NR > 1 { print $1 }')" -- "$cur")
      return ;;
    -f | --format)
      mapfile -t COMPREPLY < <(compgen -W "pdf png svg text escp" -- "$cur")
      return ;;
    --paper)
      mapfile -t COMPREPLY < <(compgen -W "label a4 letter" -- "$cur")
      return ;;
  esac
  if [[ "$cur" == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_tagsmith_options "$program" "${COMP_WORDS[1]}")" -- "$cur")
    return
  fi
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

complete -o filenames -F _tagsmith tagsmith
