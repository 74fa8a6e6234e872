#!/usr/bin/env bash
# Whole-process GEDCOM imports: royal92.ged (around its first person) and a
# file of one person with a 5 MB note on a single line, which must take time
# in proportion to its size; and the export of royal92's tree, its companion
# merged back. Prints "name value" lines, each the median of
# RUNS runs in milliseconds, wall and CPU time (user and system); royal92 is
# "n/a" when the file is not at hand.
#
# usage: bench/gedcom.sh VELMORA-GEDCOM [RUNS]
#   VELMORA_GEDCOM_SAMPLES  the folder of royal92.ged (default ../shared/gedcom
#                           beside the project)
set -euo pipefail

TOOL=$(realpath "${1:?usage: $0 VELMORA-GEDCOM [RUNS]}")
RUNS=${2:-5}
SAMPLES=${VELMORA_GEDCOM_SAMPLES:-$(cd "$(dirname "$0")/.." && pwd)/../shared/gedcom}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# One person whose note is a single line of 5 000 000 characters.
{
    printf '0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Long/\n1 NOTE '
    yes 'the parish book says more of her than of anyone ' | tr -d '\n' | head -c 5000000 || true  # yes ends on SIGPIPE
    printf '\n0 TRLR\n'
} >"$WORK/note5mb.ged"

# time_import NAME FILE [OPTIONS...]: the medians of the wall time (NAME_ms)
# and the CPU time (NAME_cpu_ms) of an import into an empty data folder.
time_import() {
    local name=$1 file=$2
    shift 2
    local TIMEFORMAT='%R %U %S'
    for _ in $(seq "$RUNS"); do
        rm -rf "$WORK/data" && mkdir "$WORK/data"
        { time "$TOOL" import --data "$WORK/data" "$@" "$file" >/dev/null 2>&1; } 2>&1
    done >"$WORK/times"
    awk '{print $1 * 1000}' "$WORK/times" | median | awk -v n="${name}_ms" '{print n, $1}'
    awk '{print ($2 + $3) * 1000}' "$WORK/times" | median | awk -v n="${name}_cpu_ms" '{print n, $1}'
}

# time_export NAME: the medians of an export of tree 1 of the data folder
# the last import left, with its companion, to a file.
time_export() {
    local name=$1
    local TIMEFORMAT='%R %U %S'
    for _ in $(seq "$RUNS"); do
        { time "$TOOL" export --data "$WORK/data" 1 "$WORK/out.ged" >/dev/null 2>&1; } 2>&1
    done >"$WORK/times"
    awk '{print $1 * 1000}' "$WORK/times" | median | awk -v n="${name}_ms" '{print n, $1}'
    awk '{print ($2 + $3) * 1000}' "$WORK/times" | median | awk -v n="${name}_cpu_ms" '{print n, $1}'
}

if [ -f "$SAMPLES/royal92.ged" ]; then
    time_import gedcom_royal92 "$SAMPLES/royal92.ged" --root @I1@
    time_export gedcom_royal92_export
else
    printf 'gedcom_royal92_ms n/a\ngedcom_royal92_cpu_ms n/a\n'
    printf 'gedcom_royal92_export_ms n/a\ngedcom_royal92_export_cpu_ms n/a\n'
fi
time_import gedcom_note5mb "$WORK/note5mb.ged"
