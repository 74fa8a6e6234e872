#!/usr/bin/env bash
# The bash completion of velmora-gedcom, velmora-chart and velmora-site, driven as bash
# drives it: COMP_WORDS and COMP_CWORD set, the function called, COMPREPLY read.
# Usage: completion_test.sh COMPLETION-SCRIPT
set -uo pipefail
script=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# shellcheck source=/dev/null
source "$script"

# The candidates for a command line whose last word is being completed, sorted.
candidates() {
    local function=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function"
    printf '%s\n' "${COMPREPLY[@]}" | sort | xargs
}

expect() {
    local want=$1 got
    shift
    got=$(candidates "$@")
    if [[ $got != "$want" ]]; then
        echo "FAIL: ${*:2} <TAB>: want '$want', got '$got'"
        failures=$((failures + 1))
    fi
}

for program in velmora-gedcom velmora-chart velmora-site; do
    registered=$(complete -p "$program" 2>&1)
    [[ $registered == "complete -F _velmora_${program#velmora-} $program" ]] ||
        { echo "FAIL: complete -p $program: $registered"; failures=$((failures + 1)); }
done

# The current folder as the data folder: trees 1 and 3 described, 2 free,
# the file named in capitals as on a DOS disk.
cd "$scratch"
printf 'The Brandts\r\n\r\nThe Moreaus\r\n' >FAMILY.VLM
touch a.ged B.GED notes.txt tree1.vlm chart.pdf
mkdir sub

expect "export import" _velmora_gedcom velmora-gedcom ""
expect "export" _velmora_gedcom velmora-gedcom ex
expect "--help --version -h" _velmora_gedcom velmora-gedcom -
expect "1 3 sub tree1.vlm" _velmora_gedcom velmora-gedcom export ""
expect "B.GED a.ged sub" _velmora_gedcom velmora-gedcom export 3 ""
expect "" _velmora_gedcom velmora-gedcom export 3 out.ged ""
expect "B.GED a.ged sub" _velmora_gedcom velmora-gedcom import ""
expect "B.GED a.ged sub" _velmora_gedcom velmora-gedcom import --root @I1@ ""
expect "--data --description --help --root --strict --verbose" _velmora_gedcom velmora-gedcom import --
expect "sub" _velmora_gedcom velmora-gedcom import --data ""
expect "" _velmora_gedcom velmora-gedcom import --description ""

expect "ancestors descendants fan" _velmora_chart velmora-chart ""
expect "1 3 sub tree1.vlm" _velmora_chart velmora-chart descendants ""
expect "" _velmora_chart velmora-chart descendants 1 ""
expect "180 270 360" _velmora_chart velmora-chart fan 1 12 --degrees ""
expect "chart.pdf sub" _velmora_chart velmora-chart fan 1 12 -o ""
expect "--data --degrees --descendants --dpi --generations --help --landscape --living --paper -h -o" _velmora_chart velmora-chart fan 1 -
expect "--data --dpi --generations --help --landscape --living --paper -h -o" _velmora_chart velmora-chart ancestors -
expect "A3 A4 letter" _velmora_chart velmora-chart descendants 1 12 --paper ""
expect "full hide names" _velmora_chart velmora-chart descendants 1 12 --living ""

expect "1 3 sub tree1.vlm" _velmora_site velmora-site ""
expect "1 3 sub tree1.vlm" _velmora_site velmora-site -o site --living names ""
expect "" _velmora_site velmora-site 3 ""
expect "sub" _velmora_site velmora-site 3 -o ""
expect "sub" _velmora_site velmora-site --output = ""
expect "full hide names" _velmora_site velmora-site 3 --living ""
expect "names" _velmora_site velmora-site --living = n
expect "--data --help --living --output --version -h -o" _velmora_site velmora-site -

# From an empty folder: CONFIG.VLM names the data folder, as a DOS path or a
# relative one; --data names another.
mkdir -p empty/trees other
cd empty
printf '\r\nOnly tree 2 here\r\n' >trees/family.vlm
printf 'x\r\nx\r\nx\r\nx\r\nx\r\n' >../other/family.vlm
printf '\r\nC:%s\\\r\n00\r\n' "${scratch//\//\\}\\empty\\trees" >CONFIG.VLM
expect "2 trees" _velmora_gedcom velmora-gedcom export ""
expect "2 trees" _velmora_chart velmora-chart ancestors ""
expect "1 2 3 4 5 trees" _velmora_gedcom velmora-gedcom export --data ../other ""
expect "1 2 3 4 5 trees" _velmora_gedcom velmora-gedcom export --data = ../other ""
expect "1 2 3 4 5 trees" _velmora_chart velmora-chart fan --data=../other ""
expect "1 2 3 4 5 trees" _velmora_site velmora-site --data ../other -o x ""
printf '\r\ntrees\r\n' >CONFIG.VLM
expect "2 trees" _velmora_gedcom velmora-gedcom export ""
printf '\r\nD:\\TREES\\\r\n' >CONFIG.VLM
expect "trees" _velmora_gedcom velmora-gedcom export ""
rm CONFIG.VLM

[[ $failures -eq 0 ]] || exit 1
echo "completion: all cases pass"
