# Ended from outside: SIGHUP, SIGTERM and SIGQUIT with unsaved changes write
# the tree in memory to a rescue file beside the tree file (never over it)
# and end the program by that signal with the terminal put back; closing the
# window does the same. A crash (abort, segmentation fault) puts the
# terminal back too.
. "$(dirname "$0")/tmux_lib.sh"

keys() { tm send-keys -t t "$@"; }
typed() { tm send-keys -t t -l -- "$1"; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# The tree's first person, named NAME on the browser, is given SUFFIX to
# her first name with F2 and PgDn: a change that is not saved.
change_name() {
    keys F2
    wait_until shows "[EDIT]" || fail "F2 did not open the form"
    typed "$2"
    keys PgDn
    wait_until shows "$1$2 Berg" || fail "the edit did not reach the browser"
}

# Retrieves tree 1 and opens the browser on it.
open_tree() {
    keys R
    wait_until shows "Rescue test" || fail "the tree list did not appear"
    keys Enter W
    wait_until shows "Anna Berg" || fail "the browser did not open on Anna Berg"
}

# A tree with one person, saved.
start_velmora 80 25
keys C
wait_until shows "Enter a description" || fail "C did not ask for a description"
typed "Rescue test"
keys Enter W
wait_until shows "[ADD FIRST PERSON]" || fail "W did not open the first person's form"
typed "Anna"
keys Down Down
typed "Berg"
keys PgDn f PgDn
wait_until shows "Anna Berg" || fail "the first person did not reach the browser"
keys F10 S
wait_until grep -q "Anna" "$WORK/tree1.vlm" || fail "the tree was not saved"
cp "$WORK/tree1.vlm" "$WORK/saved"

# SIGHUP, SIGTERM and SIGQUIT, each with its own change and rescue file.
rescues=(tree1.vlm.rescue tree1.vlm.rescue2 tree1.vlm.rescue3)
signals=(HUP TERM QUIT)
codes=(129 143 131)
for i in 0 1 2; do
    [ "$i" = 0 ] || { start_velmora 80 25; open_tree; }
    [ "$i" = 0 ] && { keys W; wait_until shows "Anna Berg" || fail "no browser"; }
    change_name Anna "-${signals[$i]}"
    pid=$(velmora_pid)
    kill -"${signals[$i]}" "$pid"
    wait_until exited || fail "SIG${signals[$i]} did not end the program"
    [ "$(cat "$WORK/exit")" = "EXIT=${codes[$i]}" ] || fail "SIG${signals[$i]}: $(cat "$WORK/exit")"
    shell_restored
    grep -aq "Anna-${signals[$i]}" "$WORK/${rescues[$i]}" || fail "SIG${signals[$i]}: no ${rescues[$i]} with the change"
    cmp -s "$WORK/tree1.vlm" "$WORK/saved" || fail "SIG${signals[$i]}: the tree file was changed"
done
[ "$(grep -ac "Anna-HUP" "$WORK/tree1.vlm.rescue")" = 1 ] || fail "the first rescue was overwritten"

# The window closed in the middle of an edit: the change made before it is
# rescued, the program gone.
start_velmora 80 25
open_tree
change_name Anna "-window"
pid=$(velmora_pid)
keys F2
wait_until shows "[EDIT]" || fail "F2 did not open the form"
tm kill-server
wait_until gone "$pid" || fail "velmora outlived its window"
grep -aq "Anna-window" "$WORK/tree1.vlm.rescue4" || fail "closing the window wrote no tree1.vlm.rescue4"
cmp -s "$WORK/tree1.vlm" "$WORK/saved" || fail "closing the window changed the tree file"

# Crashes put the terminal back.
for sig in ABRT SEGV; do
    start_velmora 80 25
    kill -"$sig" "$(velmora_pid)"
    wait_until exited || fail "SIG$sig did not end the program"
    [ "$(cat "$WORK/exit")" != "EXIT=0" ] || fail "SIG$sig ended with code 0"
    terminal_restored  # a sanitizer's report may fill the screen
done

# A rescue file is no tree: the program still lists the one tree, and
# retrieves the file as it was saved.
start_velmora 80 25
open_tree
shows "Anna-" && fail "the browser shows a rescued change"
keys F10 Escape
wait_until exited || fail "velmora did not end"
echo "PASS"
