# The printer file on a full disk: PRINTER.TXT is the user's link to a file
# on a small disk that is full, so the first character of a report meets
# the fault. Retry and Ignore each ask
# again (the disk stays full), Abort ends the report with its message and
# the browser comes back.
. "$(dirname "$0")/tmux_lib.sh"

keys() { tm send-keys -t t "$@"; }
see() { wait_until shows "$2" || fail "$1: '$2' did not appear"; }
prompt="Printer out of paper! <A>bort, <R>etry, <I>gnore?"

if [ -w /dev/lp0 ]; then
    echo "SKIP: /dev/lp0 is writable here, the report would go to a printer"
    exit 0
fi
disk="$WORK/disk"
mkdir "$disk"
mount -t tmpfs -o size=64k velmora-test "$disk" 2>/dev/null ||
    { echo "SKIP: cannot mount a small disk here (needs root)"; exit 0; }
trap 'umount -l "$disk"; cleanup' EXIT
cat /dev/zero > "$disk/filler" 2>/dev/null

start_velmora 80 25
tree_with_one_person "Full disk"

ln -s disk/PRINTER.TXT "$WORK/PRINTER.TXT"
keys F9
see "F9" "Report all records"
keys h p
see "the printer" "OK to print (Y/N)?"
keys y
see "printing" "$prompt"
# Each answer is read before the next key is sent: the prompt goes while a
# key is read and comes back when the same fault is met again.
for answer in r i; do
    keys "$answer"
    sleep 0.5
    shows "$prompt" || fail "$answer did not ask again"
    shows "Printing ..." || fail "$answer: the report ended"
done
keys a
see "Abort" "VLM001  Procedure cancelled!"
shows "Printing ..." && fail "the list menu stayed after Abort"
shows "$prompt" && fail "the prompt stayed after Abort"

keys F10
see "F10" "Main Menu"
keys S
sleep 0.5
keys Escape
wait_until exited || fail "velmora did not end"
[ "$(cat "$WORK/exit")" = "EXIT=0" ] || fail "exit code: $(cat "$WORK/exit")"
echo "PASS"
