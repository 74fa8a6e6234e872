#!/usr/bin/env bash
# velmora-chart drawn many times side by side: every run of every kind and
# format ends with exit status 0 and a whole file, never an abort.
# Usage: chart_stress_test.sh VELMORA-CHART VELMORA-GEDCOM EXAMPLE.ged [RUNS] [PARALLEL]
set -uo pipefail
chart=$(realpath "$1")
gedcom=$(realpath "$2")
example=$(realpath "$3")
runs=${4:-200}
parallel=${5:-3}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir data out status
"$gedcom" import --data data "$example" >/dev/null 2>&1 || { echo "FAIL: the import ended with $?"; exit 1; }

# One run: the chart, then its exit status in a file of its own.
draw() {
    local n=$1 kinds=("ancestors" "descendants" "fan" "fan --descendants") formats=(svg pdf png)
    local kind=${kinds[$((n % 4))]} format=${formats[$((n / 4 % 3))]}
    # shellcheck disable=SC2086
    "$CHART" $kind --data data --living hide 1 1 -o "out/$n.$format" >/dev/null 2>"out/$n.err"
    echo $? >"status/$n"
}
export -f draw
export CHART="$chart"
seq 1 "$runs" | xargs -P "$parallel" -I{} bash -c 'draw {}'

failures=0
for n in $(seq 1 "$runs"); do
    code=$(cat "status/$n" 2>/dev/null || echo missing)
    if [[ $code != 0 ]]; then
        echo "FAIL: run $n ended with $code: $(head -c 300 "out/$n.err")"
        failures=$((failures + 1))
    elif [[ ! -s $(ls out/"$n".* | grep -v '\.err$') ]]; then
        echo "FAIL: run $n wrote no chart"
        failures=$((failures + 1))
    fi
done
[[ $failures -eq 0 ]] || { echo "$failures of $runs runs failed"; exit 1; }
echo "chart stress: $runs runs, $parallel side by side, all ended with 0"
