# A print spooler that hangs (an `lp` that never reads and never ends) does
# not freeze the program: after its 10 seconds it is stopped, the report
# goes to PRINTER.TXT and "Printer not ready!" says so. SIGHUP while the
# program waits for such a spooler still writes the rescue file and says
# where.
. "$(dirname "$0")/tmux_lib.sh"

keys() { tm send-keys -t t "$@"; }
see() { wait_until shows "$2" || fail "$1: '$2' did not appear"; }
# As wait_until, for at most 30 s: the stated wait is 10 s.
wait_long() {
    local i
    for i in $(seq 300); do "$@" && return 0; sleep 0.1; done
    return 1
}

if [ -w /dev/lp0 ]; then
    echo "SKIP: /dev/lp0 is writable here, the report would go to a printer"
    exit 0
fi
mkdir -p "$WORK/bin"
printf '#!/bin/sh\nexec /bin/sleep 100000\n' > "$WORK/bin/lp"
chmod +x "$WORK/bin/lp"
VELMORA_PATH="$WORK/bin"

start_velmora 80 25
tree_with_one_person "Hung printer"

keys F9
see "F9" "Report all records"
keys h p
see "the printer" "OK to print (Y/N)?"
keys y
wait_long shows "Printer not ready!" || fail "the program did not come back from the hung spooler"
grep -aq "Lee" "$WORK/PRINTER.TXT" || fail "the report of the hung spooler is not in PRINTER.TXT"
pgrep -f "sleep 100000" >/dev/null && fail "the hung spooler was left running"

# Again, and the window's shell hangs up meanwhile: the unsaved tree is
# rescued.
pid=$(velmora_pid)
keys F9
see "F9 again" "Report all records"
keys h p
see "the printer again" "OK to print (Y/N)?"
keys y
sleep 1
kill -HUP "$pid"
wait_long exited || fail "SIGHUP during the spooler's wait did not end the program"
[ "$(cat "$WORK/exit")" = "EXIT=129" ] || fail "SIGHUP: $(cat "$WORK/exit")"
grep -aq "Lee" "$WORK/tree1.vlm.rescue" || fail "SIGHUP during the wait wrote no rescue file"
wait_until shows "unsaved changes of the tree written to" || fail "the shell was not told where the rescue went"
echo "PASS"
