# Stopped from outside (kill -STOP) and brought back with the shell's fg:
# the shell had the terminal meanwhile, in its own mode and on its screen.
# The program puts its raw mode back (keys act at once, without Enter and
# without echo) and draws its whole screen again.
. "$(dirname "$0")/tmux_lib.sh"

keys() { tm send-keys -t t "$@"; }
gone() { ! kill -0 "$1" 2>/dev/null; }
alternate_on() { [ "$(tm display -p -t t '#{alternate_on}')" = 1 ]; }

start_velmora 80 25
pid=$(velmora_pid)
for round in 1 2; do
    kill -STOP "$pid"
    wait_until shows 'shell-ready$' || fail "round $round: the shell did not take the terminal"
    tm send-keys -t t -l "fg"
    keys Enter
    wait_until shows "VELMORA (TM) Main Menu" || fail "round $round: the menu was not drawn again"
    wait_until alternate_on || fail "round $round: not back on the program's screen"
    shows 'shell-ready$' && fail "round $round: the shell's text stayed on the screen"
    # One key, no Enter: the program must act on it at once.
    keys C
    wait_until shows "Enter a description of the new family tree" || fail "round $round: C needed Enter"
    keys Escape
    wait_until shows "VLM001  Procedure cancelled!" || fail "round $round: Esc did not cancel"
done
# The script that started it went on when it stopped (its exit file is
# written): Esc ends the program, with the terminal put back.
keys Escape
wait_until gone "$pid" || fail "velmora did not end after Esc"
terminal_restored
echo "PASS"
