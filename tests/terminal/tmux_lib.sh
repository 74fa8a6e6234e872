# Helpers for the terminal tests: the real velmora in a private tmux server,
# driven with send-keys and read with capture-pane. Sourced by *_test.sh
# with the path of the program as $1.

VELMORA=${1:?usage: $0 path-to-velmora}
if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed"
    exit 0
fi

SOCKET="velmora-test-$$"
WORK=$(mktemp -d)
tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }
cleanup() {
    tm kill-server >/dev/null 2>&1
    rm -rf "$WORK"
}
trap cleanup EXIT

screen_text() { tm capture-pane -t t -p; }
screen_codes() { tm capture-pane -t t -p -e; }

fail() {
    echo "FAIL: $*"
    echo "--- screen:"
    screen_text 2>/dev/null
    exit 1
}

# wait_until COMMAND...: runs the command every 0.1 s until it succeeds, for
# at most 10 s.
wait_until() {
    local tries=100
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

shows() { screen_text | grep -qF -- "$1"; }
exited() { [ -s "$WORK/exit" ]; }

# start_velmora WIDTH HEIGHT: a shell in a fresh pane runs velmora in the
# empty folder $WORK and writes its exit code to $WORK/exit.
start_velmora() {
    tm new-session -d -s t -x "$1" -y "$2" "env PS1='shell-ready\$ ' bash --norc --noprofile" ||
        fail "tmux did not start"
    tm set-option -t t status off >/dev/null
    wait_until shows 'shell-ready$' || fail "no shell prompt"
    tm send-keys -t t -l "cd '$WORK' && TERM=xterm-256color LANG=C.UTF-8 '$VELMORA'; echo EXIT=\$? > '$WORK/exit'"
    tm send-keys -t t Enter
    wait_until shows "VELMORA (TM) Main Menu" || fail "the main menu did not appear"
}

# The escape codes that come right before text on the screen.
codes_before() {
    screen_codes | grep -F -- "$1" | head -1 |
        sed -n "s/.*[^m]\(\(\x1b\[[0-9;]*m\)\{1,\}\)$1.*/\1/p" | cat -v
}

# The column (from 1) and row (from 1) where text stands on the screen,
# counted in characters.
position_of() {
    local LC_ALL=C.UTF-8 line row=0 before
    while IFS= read -r line; do
        row=$((row + 1))
        if [[ "$line" == *"$1"* ]]; then
            before=${line%%"$1"*}
            echo "$((${#before} + 1)) $row"
            return
        fi
    done < <(screen_text)
}

# end_velmora: Esc on the main menu ends the program with exit code 0, and
# the pane is back at the shell with the normal screen.
end_velmora() {
    tm send-keys -t t Escape
    wait_until exited || fail "velmora did not end after Esc"
    [ "$(cat "$WORK/exit")" = "EXIT=0" ] || fail "exit code: $(cat "$WORK/exit")"
    wait_until shows 'shell-ready$' || fail "no shell prompt after the end"
    [ "$(tm display -p -t t '#{alternate_on}')" = 0 ] || fail "the alternate screen is still on"
    shows "Main Menu" && fail "the menu is still on the screen after the end"
    screen_text | grep -qF "TERM=xterm-256color" || fail "the shell's screen did not come back"
}
