#!/usr/bin/env bash
# Whole-process GEDCOM imports: royal92.ged (around its first person) and a
# file of one person with a 5 MB note on a single line, which must take time
# in proportion to its size; and the export of royal92's tree, its companion
# merged back. Prints "name value" lines, each the median of
# RUNS runs in milliseconds, wall and CPU time (user and system); royal92 is
# "n/a" when the file is not at hand. With VELMORA_SITE, also the web site of
# the royal92 tree written by velmora-site into a new folder (site_royal92).
#
# usage: bench/gedcom.sh VELMORA-GEDCOM [RUNS]
#   VELMORA_GEDCOM_SAMPLES  the folder of royal92.ged (default ../shared/gedcom
#                           beside the project)
#   VELMORA_SITE            the velmora-site to time (none: not timed)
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
    medians "$name"
}

# medians NAME: of the "wall user system" seconds in $WORK/times, as NAME_ms and NAME_cpu_ms.
medians() {
    awk '{print $1 * 1000}' "$WORK/times" | median | awk -v n="${1}_ms" '{print n, $1}'
    awk '{print ($2 + $3) * 1000}' "$WORK/times" | median | awk -v n="${1}_cpu_ms" '{print n, $1}'
}

# time_site: the site of the royal92 tree (imported once) into a new folder.
time_site() {
    local TIMEFORMAT='%R %U %S' site
    site=$(realpath "$VELMORA_SITE")
    rm -rf "$WORK/data" && mkdir "$WORK/data"
    "$TOOL" import --data "$WORK/data" --root @I1@ "$SAMPLES/royal92.ged" >/dev/null 2>&1
    for _ in $(seq "$RUNS"); do
        rm -rf "$WORK/site"
        { time "$site" --data "$WORK/data" -o "$WORK/site" 1 >/dev/null 2>&1; } 2>&1
    done >"$WORK/times"
    medians site_royal92
}

# time_export NAME: the medians of an export of tree 1 of the data folder
# the last import left, with its companion, to a file.
time_export() {
    local name=$1
    local TIMEFORMAT='%R %U %S'
    for _ in $(seq "$RUNS"); do
        { time "$TOOL" export --data "$WORK/data" 1 "$WORK/out.ged" >/dev/null 2>&1; } 2>&1
    done >"$WORK/times"
    medians "$name"
}

if [ -f "$SAMPLES/royal92.ged" ]; then
    time_import gedcom_royal92 "$SAMPLES/royal92.ged" --root @I1@
    time_export gedcom_royal92_export
    if [ -n "${VELMORA_SITE:-}" ]; then time_site; else printf 'site_royal92_ms n/a\nsite_royal92_cpu_ms n/a\n'; fi
else
    printf 'gedcom_royal92_ms n/a\ngedcom_royal92_cpu_ms n/a\n'
    printf 'gedcom_royal92_export_ms n/a\ngedcom_royal92_export_cpu_ms n/a\n'
    printf 'site_royal92_ms n/a\nsite_royal92_cpu_ms n/a\n'
fi
time_import gedcom_note5mb "$WORK/note5mb.ged"
