# The command line: --version and --help answer on standard output without
# a terminal; anything else is refused, the wrong word named; without a terminal
# and without arguments the program says so instead of drawing. The manual
# page goes with the version.
VELMORA=${1:?usage: $0 path-to-velmora}
OUT=$(mktemp)
ERR=$(mktemp)
trap 'rm -f "$OUT" "$ERR"' EXIT

fail() {
    echo "FAIL: $*"
    echo "--- stdout:"; cat "$OUT"
    echo "--- stderr:"; cat "$ERR"
    exit 1
}

# run ARGS...: the program with no controlling terminal and no input; sets rc.
run() {
    setsid -w "$VELMORA" "$@" </dev/null >"$OUT" 2>"$ERR"
    rc=$?
}

run --version
[ "$rc" = 0 ] || fail "--version: exit code $rc"
[ "$(cat "$OUT")" = "velmora 1.26" ] || fail "--version printed something else"
[ -s "$ERR" ] && fail "--version wrote to standard error"

run --help
[ "$rc" = 0 ] || fail "--help: exit code $rc"
head -1 "$OUT" | grep -qx "Usage: velmora \[--help | --version\]" || fail "--help: no usage line"
grep -q "80 columns by 24 rows" "$OUT" || fail "--help does not tell the window size"
grep -q "velmora(1)" "$OUT" || fail "--help does not name the manual page"
[ -s "$ERR" ] && fail "--help wrote to standard error"

# Refused: the wrong argument is named, --help is pointed to, exit code 2.
for args in "-x:unknown option -x" "--help extra:unknown argument extra" "help:unknown argument help" \
    "--version --help:unknown argument --help"; do
    said=${args#*:}
    args=${args%%:*}
    # shellcheck disable=SC2086
    run $args
    [ "$rc" = 2 ] || fail "'$args': exit code $rc"
    grep -qxF "velmora: $said (see --help)" "$ERR" || fail "'$args': the wrong argument is not named"
    [ -s "$OUT" ] && fail "'$args' wrote to standard output"
done

# The manual page as the build makes it (beside the program) is of this
# version and formats without warnings.
MAN=$(dirname "$VELMORA")/man/velmora.1
run --version
grep -q "^\.TH VELMORA 1 .*\"$(cat "$OUT")\"" "$MAN" || fail "the manual page is not of $(cat "$OUT")"
if command -v groff >/dev/null 2>&1; then
    LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$MAN" 2>"$ERR" && [ ! -s "$ERR" ] || fail "groff warns about the manual page"
fi

run
[ "$rc" = 1 ] || fail "without a terminal: exit code $rc"
grep -q "^velmora: cannot open the terminal" "$ERR" || fail "without a terminal: no message"
echo "PASS"
