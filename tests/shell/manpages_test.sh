#!/usr/bin/env bash
# Every manual page formats without a single warning from groff (-ww: all of
# them) or from man, and every program has one.
# Usage: manpages_test.sh SOURCE-FOLDER
set -uo pipefail
top=$(realpath "$1")
failures=0
for page in "$top"/man/*.1; do
    warnings=$(groff -ww -man -z "$page" 2>&1; LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    if [[ -n $warnings ]]; then
        echo "FAIL: $(basename "$page"):"
        echo "$warnings"
        failures=$((failures + 1))
    fi
done
# shellcheck source=programs.sh
source "$(dirname "$0")/programs.sh" "$top"
for name in "${programs[@]}"; do
    [[ -f $top/man/$name.1 ]] || { echo "FAIL: $name has no manual page man/$name.1"; failures=$((failures + 1)); }
done
[[ $failures -eq 0 ]] || exit 1
echo "manual pages: all format without a warning"
