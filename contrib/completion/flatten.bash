# bash completion for flatten                              -*- shell-script -*-
#
# Options count only before the first file name and only by their letter
# (-fv is -f; -ifoo takes the next word as its file), so the words are walked
# the way flatten itself parses them. After -d the names come from
# `flatten -r` of the same program with the -i file already typed, so they
# are the languages the run would really read.

# The word as the shell would pass it, for words that are plain or simply
# quoted; anything that would run or expand more than a tilde stays as typed.
_flatten_dequote()
{
    local word=$1
    if [[ $word =~ ^([^\'\"\\\$\`\;\&\|\<\>\(\)\!\*\?\[]|\\.|\'[^\']*\'|\"([^\"\\\$\`]|\\.)*\")*$ ]]; then
        eval "printf '%s' $word" 2>/dev/null && return
    fi
    printf '%s' "$word"
}

# The language names of `flatten -r`: the first column of the lines between
# the dashed heading and the empty line before the count.
_flatten_languages()
{
    local program=$1 ini=$2
    local -a args=(-A -r)
    [[ -n $ini ]] && args+=(-i "$ini")
    "$program" "${args[@]}" 2>/dev/null | awk '
        listing && $0 == "" { exit }
        listing { print $1 }
        /^----/ { listing = 1 }'
}

_flatten()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local -a words=("${COMP_WORDS[@]}")
    local cword=$COMP_CWORD

    # Walk the words as flatten parses them. The current word is skipped, so
    # an -i typed after it counts too. `value_of` is the letter of the option
    # whose value the current word is; `in_options` says whether the current
    # word stands where an option may.
    local i=1 options=1 in_options=0 value_of='' ini='' word
    while ((i < ${#words[@]})); do
        word=${words[i]}
        if ((i == cword)); then
            in_options=$options
        elif ((!options)); then
            ((i > cword)) && break
        elif [[ $word == --* ]]; then
            options=0
        elif [[ $word == - || $word != -* ]]; then
            options=0 # the first file name
        elif [[ $word == -[id]* ]]; then
            if ((i + 1 == cword)); then
                value_of=${word:1:1}
            elif [[ $word == -i* ]] && ((i + 1 < ${#words[@]})); then
                ini=$(_flatten_dequote "${words[i + 1]}")
            fi
            ((i++))
        fi
        ((i++))
    done

    COMPREPLY=()
    if [[ $value_of == d ]]; then
        # The program as typed, so that its own flatten.ini is read; an
        # alias or a function stands for the flatten on PATH.
        local program
        program=$(_flatten_dequote "${words[0]}")
        [[ $(type -t "$program") == file ]] || program=flatten
        local -a names
        mapfile -t names < <(_flatten_languages "$program" "$ini")
        mapfile -t COMPREPLY < <(compgen -W "${names[*]}" -- "$cur")
        return
    fi
    if [[ -z $value_of ]] && ((in_options)) && [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '-f -F -v -V -l -L -a -A -r -M -i -d --' -- "$cur")
        return
    fi
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

complete -F _flatten flatten
