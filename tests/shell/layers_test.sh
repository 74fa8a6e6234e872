#!/usr/bin/env bash
# The layers only look down: the machine layer of every program, the store,
# the chart layouts and the tools include nothing of the terminal program,
# and the tools' binaries hold no function of its screens.
# Usage: layers_test.sh SOURCE-FOLDER [TOOL-BINARY...]
set -uo pipefail
top=$(realpath "$1")
shift
failures=0

# forbid PATTERN FILE...: every include of FILE... that PATTERN matches.
forbid() {
    local pattern=$1
    shift
    local found
    found=$(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($pattern)" "$@" 2>/dev/null)
    if [[ -n $found ]]; then
        echo "FAIL: includes that look up:"
        echo "${found//$top\//}"
        failures=$((failures + 1))
    fi
}

terminal='ui/|shell/|browser/|reports/|platform/platform\.h|platform/headless\.h|platform/terminal'
machine=("$top"/src/platform/system.h "$top"/src/platform/system.cpp "$top"/src/platform/files.cpp
         "$top"/src/platform/codepage.cpp)
mapfile -t tools < <(find "$top/tools" -name '*.cpp' -o -name '*.h')
forbid "$terminal|store/|chart/" "${machine[@]}"
forbid "$terminal|chart/" "$top"/src/store/*
forbid "$terminal" "$top"/src/chart/* "${tools[@]}"
forbid 'shell/|browser/|reports/' "$top"/src/ui/*

for tool in "$@"; do
    screens=$(nm -C --defined-only "$tool" | grep -E ' [TtWw] ' |
              grep -E ' (ui|shell|browser|reports)::|platform::(Platform|Headless)\b')
    if [[ -n $screens ]]; then
        echo "FAIL: $(basename "$tool") holds $(wc -l <<<"$screens") functions of the terminal program, as:"
        head -5 <<<"$screens"
        failures=$((failures + 1))
    fi
done
[[ $failures -eq 0 ]] || exit 1
echo "layers: every include looks down; the tools hold nothing of the terminal program"
