#!/usr/bin/env bash
# The program as ./scripts/run builds it: a Release build linked statically
# (its own folder; slow the first time, ccache makes it quick after), with no
# dynamic loader, and its start-up, terminal types and signals checked in
# tmux as the test build's are.
# Usage: static_test.sh SOURCE-FOLDER BUILD-FOLDER
set -uo pipefail
top=$(realpath "$1")
build=$(realpath -m "$2")
log=$(mktemp)
trap 'rm -f "$log"' EXIT

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF >"$log" 2>&1 &&
    cmake --build "$build" --target velmora -j"$(nproc)" >>"$log" 2>&1 || {
    cat "$log"
    echo "FAIL: the Release build"
    exit 1
}
program="$build/velmora"
# Linked statically where terminfo has its static library (libncurses-dev).
if compgen -G "/usr/lib/*/libtinfo.a" >/dev/null; then
    readelf -l "$program" | grep -q 'INTERP' && { echo "FAIL: $program asks for a dynamic loader"; exit 1; }
fi
"$program" --version | grep -q '^velmora ' || { echo "FAIL: $program --version"; exit 1; }
for script in startup terminals signals; do
    bash "$top/tests/terminal/${script}_test.sh" "$program" || { echo "FAIL: $script with $program"; exit 1; }
done
echo PASS
