# bash completion for velmora-gedcom, velmora-chart and velmora-site  -*- shell-script -*-
# Installed under each name, so that bash-completion loads it for any of them.
# What the programs share is here; the build adds a function for each
# program, made from the program's table of options (src/cli/options.h).

# The data folder as the programs find it: --data DIR on the command line,
# else the directory that line 2 of CONFIG.VLM in the current folder names
# (a DOS path such as C:\TREES\, or a Linux one), else the current folder.
_velmora_data_folder()
{
    local i word
    for ((i = 1; i < ${#COMP_WORDS[@]}; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == --data && ${COMP_WORDS[i + 1]} == = ]]; then
            printf '%s\n' "${COMP_WORDS[i + 2]}"
            return
        elif [[ $word == --data && $i -ne $COMP_CWORD ]]; then
            printf '%s\n' "${COMP_WORDS[i + 1]}"
            return
        elif [[ $word == --data=* ]]; then
            printf '%s\n' "${word#--data=}"
            return
        fi
    done
    local config dir
    config=$(_velmora_file_in . config.vlm) || { printf '.\n'; return; }
    dir=$(sed -n '2{s/\r$//;p;q}' -- "$config" 2>/dev/null)
    if [[ $dir == [A-Za-z]:* ]]; then
        # Only drive C: is the Linux root.
        [[ $dir == [Cc]:* ]] || return
        dir=${dir:2}
    fi
    dir=${dir//\\//}
    printf '%s\n' "${dir:-.}"
}

# The file of that name (in lower case) in a folder, whatever the case of
# its letters, as the programs match names of files copied from DOS disks.
_velmora_file_in()
{
    local file base
    for file in "$1"/*; do
        base=${file##*/}
        if [[ ${base,,} == "$2" && -f $file ]]; then
            printf '%s\n' "$file"
            return 0
        fi
    done
    return 1
}

# The numbers of the trees that family.vlm of the data folder describes
# (its line n holds tree n's description; an empty line is a free number).
_velmora_tree_numbers()
{
    local folder family
    folder=$(_velmora_data_folder)
    [[ -n $folder ]] || return
    folder=${folder/#\~/$HOME}
    family=$(_velmora_file_in "$folder" family.vlm) || return
    awk '{ sub(/\r$/, "") } NR <= 90 && $0 != "" { print NR }' "$family" 2>/dev/null
}

# Files whose names end in one of the given extensions (in either case),
# and folders to reach them.
_velmora_files()
{
    local cur=$1 ext pattern= extglob
    shift
    for ext; do pattern+="${pattern:+|}$ext|${ext^^}"; done
    compopt -o filenames 2>/dev/null
    extglob=$(shopt -p extglob)
    shopt -s extglob
    local IFS=$'\n'
    COMPREPLY+=($(compgen -f -X "!*.@($pattern)" -- "$cur") $(compgen -d -- "$cur"))
    eval "$extglob"
}

# Folders.
_velmora_directories()
{
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -d -- "$1"))
}

# A tree: its number, or a tree file (a .vlm file other than the index and
# the configuration).
_velmora_trees()
{
    local cur=$1 i base
    COMPREPLY=($(compgen -W "$(_velmora_tree_numbers)" -- "$cur"))
    _velmora_files "$cur" vlm
    for i in "${!COMPREPLY[@]}"; do
        base=${COMPREPLY[i]##*/}
        [[ ${base,,} == family.vlm || ${base,,} == config.vlm ]] && unset 'COMPREPLY[i]'
    done
    COMPREPLY=("${COMPREPLY[@]}")
}

# The words of the command line before the current one: the sub-command
# (when $2 is "commands") and how many positional arguments stand after it.
# Options named in takes_value ($1) take the next word.
_velmora_position()
{
    local takes_value=" $1 " commands=${2-} i word skip=0
    command_word= positional=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if ((skip)); then
            skip=0
            [[ $word == = ]] && skip=1
            continue
        fi
        if [[ $word == -* ]]; then
            [[ $takes_value == *" $word "* ]] && skip=1
        elif [[ -n $commands && -z $command_word ]]; then
            command_word=$word
        else
            ((positional++))
        fi
    done
}

# cur, and prev as the option whose value is being typed: bash splits
# --data=DIR into three words, "--data", "=" and "DIR".
_velmora_words()
{
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi
}
