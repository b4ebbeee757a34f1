# bash completion for kestravo: options, their values (formats, units,
# shelter names) and file names.
_kestravo() {
    local cur prev words cword
    if declare -F _init_completion >/dev/null 2>&1; then
        _init_completion -n = || return
    else
        COMPREPLY=()
        cur="${COMP_WORDS[COMP_CWORD]}"
        prev="${COMP_WORDS[COMP_CWORD-1]}"
    fi
    local options="--yield --wind --format --input --input-format --keep-going --pass --units --dose-unit
        --at --bearing --precision --tiles --time --burst-time --stay --stay-for --dose-limit --rate-below
        --fission --terrain --shelter --point --point-at --quiet --help --version"
    local formats="text json jsonl csv svg geojson kml html"
    local input_formats="csv jsonl json"
    local shelters="underground-3ft frame-house basement apartment-upper apartment-lower
        blockhouse-9in blockhouse-12in blockhouse-24in shelter-2ft-earth shelter-3ft-earth vehicle"

    # --option=value: complete the value.
    if [[ "$cur" == --*=* ]]; then
        prev="${cur%%=*}"
        cur="${cur#*=}"
    fi
    case "$prev" in
        -f|--format)
            COMPREPLY=($(compgen -W "$formats" -- "$cur"))
            return;;
        --input-format)
            COMPREPLY=($(compgen -W "$input_formats" -- "$cur"))
            return;;
        --shelter)
            COMPREPLY=($(compgen -W "$shelters" -- "$cur"))
            return;;
        --units)
            COMPREPLY=($(compgen -W "us metric" -- "$cur"))
            return;;
        --dose-unit)
            COMPREPLY=($(compgen -W "rad gy" -- "$cur"))
            return;;
        --tiles)
            COMPREPLY=($(compgen -W "none" -- "$cur"))
            return;;
        -i|--input)
            COMPREPLY=($(compgen -f -- "$cur"))
            [[ "-" == "$cur"* ]] && COMPREPLY+=("-")
            compopt -o filenames 2>/dev/null
            return;;
        -y|--yield|-w|--wind|--pass|--at|--bearing|--precision|--time|--burst-time|--stay|--stay-for|--dose-limit|\
        --rate-below|--fission|--terrain|--point|--point-at)
            return;;
    esac
    if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    fi
}
complete -F _kestravo kestravo
