# bash completion of korvelctl: commands, their options, the values of
# --edition, --parts, --device and the others, and file names.
# The options of each command are those of `korvelctl <command> --help`
# (a test compares them).

_korvelctl_options() {
    case $1 in
    new) echo "--edition -o" ;;
    check | show) echo "--edition" ;;
    merge) echo "--edition -o --part" ;;
    write) echo "--edition --device --library --parts --trace --verify --no-verify --time-limit" ;;
    read) echo "--edition --device --library --parts --trace -o --time-limit" ;;
    info) echo "--edition --device --library --parts --json --time-limit" ;;
    export-firmware) echo "--edition --source -o --parts --functions" ;;
    apply) echo "--edition --device --library --parts --check --json --force-model --time-limit" ;;
    legends) echo "--edition -o --layer --paper --pitch-mm --insert-mm --no-functions --format" ;;
    export | import) echo "--edition -o" ;;
    diff) echo "--edition --as-device" ;;
    set) echo "--edition -o --layer --row --column --slot --key --keylock --keys --layer-shift --opos-key" \
        "--keylock-position --keyboard-lock --clear --sound --label" ;;
    esac
}

_korvelctl_files() {
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY+=($(compgen -f -- "$1"))
}

_korvelctl() {
    local commands="new check show merge write read info export-firmware apply legends export import diff set help"
    # The words as typed, with sim:<file> as one word whatever COMP_WORDBREAKS says.
    local line=${COMP_LINE:0:COMP_POINT}
    local -a words
    read -r -a words <<<"$line"
    [[ $line == *[[:space:]] ]] && words+=("")
    local cur=${words[${#words[@]} - 1]}
    local prev=""
    ((${#words[@]} > 1)) && prev=${words[${#words[@]} - 2]}
    COMPREPLY=()

    if ((${#words[@]} <= 2)); then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi
    local command=${words[1]} word
    if [[ $command == help ]]; then
        ((${#words[@]} == 3)) && COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        return
    fi
    for word in "${words[@]:2:${#words[@]}-3}"; do
        if [[ $word == -- ]]; then
            _korvelctl_files "$cur"
            return
        fi
    done

    case $prev in
    --edition) COMPREPLY=($(compgen -W "default ORL DUV" -- "$cur")) ;;
    --part) COMPREPLY=($(compgen -W "keyboard keylock msr" -- "$cur")) ;;
    --parts)
        # A list: complete the part after the last comma, without repeating one.
        local done="" part left=()
        [[ $cur == *,* ]] && done=${cur%,*},
        for part in keyboard msr keylock; do
            [[ ,$done == *,$part,* ]] || left+=("$done$part")
        done
        COMPREPLY=($(compgen -W "${left[*]}" -- "$cur"))
        [[ ${#COMPREPLY[@]} == 1 ]] && compopt -o nospace 2>/dev/null
        ;;
    --device)
        if [[ $cur == sim:* ]]; then
            local file
            while IFS= read -r file; do COMPREPLY+=("sim:$file"); done < <(compgen -f -- "${cur#sim:}")
        else
            COMPREPLY=($(compgen -W "qempman sim:" -- "$cur"))
        fi
        compopt -o nospace 2>/dev/null
        ;;
    --layer) COMPREPLY=($(compgen -W "1 2 3 4 $([[ $command == legends ]] && echo all)" -- "$cur")) ;;
    --paper) COMPREPLY=($(compgen -W "A4 Letter" -- "$cur")) ;;
    --format) COMPREPLY=($(compgen -W "svg pdf" -- "$cur")) ;;
    --sound) COMPREPLY=($(compgen -W "Mute Low Middle High" -- "$cur")) ;;
    --keylock | --keylock-position) COMPREPLY=($(compgen -W "1 2 3 4 5 6 7" -- "$cur")) ;;
    --layer-shift) COMPREPLY=($(compgen -W "1 2 3 4" -- "$cur")) ;;
    -o | --trace | --source | --library) _korvelctl_files "$cur" ;;
    --row | --column | --slot | --key | --keys | --opos-key | --label | --functions | --pitch-mm | --insert-mm) ;;
    *)
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$(_korvelctl_options "$command") --help --" -- "$cur"))
        else
            _korvelctl_files "$cur"
        fi
        ;;
    esac

    # Bash replaces only what follows the last colon of a word it splits there.
    if [[ $cur == *:* && $COMP_WORDBREAKS == *:* ]]; then
        local colon_prefix=${cur%"${cur##*:}"}
        local i
        for i in "${!COMPREPLY[@]}"; do COMPREPLY[i]=${COMPREPLY[i]#"$colon_prefix"}; done
    fi
}

complete -F _korvelctl korvelctl korvelctl.exe
