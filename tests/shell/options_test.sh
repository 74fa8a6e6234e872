#!/usr/bin/env bash
# Every program reads its command line alike: an unknown option, a missing
# value and a value given to a switch are refused in the same words on
# standard error with exit code 2, and nothing on standard output. Every
# option --help lists is in the program's manual page.
# Usage: options_test.sh SOURCE-FOLDER VELMORA VELMORA-GEDCOM VELMORA-CHART VELMORA-SITE
set -uo pipefail
top=$(realpath "$1")
declare -A path=([velmora]=$2 [velmora-gedcom]=$3 [velmora-chart]=$4 [velmora-site]=$5)
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# refused PROGRAM ARGS MESSAGE: the program, without a terminal, refuses
# ARGS (split at blanks) with "PROGRAM: MESSAGE (see --help)".
refused() {
    local program=$1 args=$2 message=$3 rc
    # shellcheck disable=SC2086
    setsid -w "${path[$program]}" $args </dev/null >"$out" 2>"$err"
    rc=$?
    [[ $rc == 2 ]] || fail "$program $args: exit code $rc"
    [[ $(cat "$err") == "$program: $message (see --help)" ]] ||
        fail "$program $args: said '$(cat "$err")', not '$program: $message (see --help)'"
    [[ -s $out ]] && fail "$program $args: wrote to standard output"
}

for program in velmora velmora-gedcom velmora-chart velmora-site; do
    refused "$program" "-q" "unknown option -q"
    refused "$program" "--no-such-option" "unknown option --no-such-option"
    refused "$program" "--no-such-option=1" "unknown option --no-such-option"
    refused "$program" "--help=1" "--help takes no value"
done
# After a command or among the arguments, and before other mistakes.
refused velmora-gedcom "export -q 1" "unknown option -q"
refused velmora-chart "ancestors 1 -q 1" "unknown option -q"
refused velmora-site "-o folder -q 1" "unknown option -q"
refused velmora-site "-q" "unknown option -q"
# velmora takes no value; each tool's last option without its value.
refused velmora-gedcom "import --root" "--root needs a value"
refused velmora-gedcom "export 1 --data" "--data needs a value"
refused velmora-chart "ancestors 1 1 -o" "-o needs a value"
refused velmora-site "1 --output" "--output needs a value"
refused velmora-site "1 -o" "-o needs a value"

# The options of --help (long and short) in the manual page, where groff
# writes a minus as \-.
for program in "${!path[@]}"; do
    "${path[$program]}" --help >"$out" 2>"$err" || fail "$program --help: exit code $?"
    options=$(grep -oE '^ +(-[a-z], )?--?[a-z-]+' "$out" | grep -oE -- '--?[a-z-]+' | sort -u)
    [[ -n $options ]] || fail "$program --help lists no option"
    for option in $options; do
        grep -qF -- "${option//-/\\-}" "$top/man/$program.1" || fail "$program: $option is not in man/$program.1"
    done
done

[[ $failures -eq 0 ]] || exit 1
echo "options: every program answers alike"
