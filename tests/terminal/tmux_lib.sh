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
    local pid tries=50
    pid=$(cat "$WORK/pid" 2>/dev/null)
    tm kill-server >/dev/null 2>&1
    # A program ended by the hang-up may still be writing its rescue file.
    while [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && [ "$tries" -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
    rm -rf "$WORK"
}
trap cleanup EXIT

screen_text() { tm capture-pane -t t -p; }
pane_title() { tm display -p -t t '#{pane_title}'; }
SHELL_TITLE="the shell's title"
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

# start_velmora WIDTH HEIGHT [TERM [LOCALE]]: a shell in a fresh pane runs
# velmora in the folder $WORK with that terminal type (xterm-256color) and
# locale (C.UTF-8), writes the program's process id to $WORK/pid and, when it
# ends, its exit code to $WORK/exit. PATH for the program has no print
# spooler, so that printing goes to PRINTER.TXT in $WORK, unless
# $VELMORA_PATH gives one. $VELMORA_ENV, where
# set, is further NAME=VALUE words for its environment.
start_velmora() {
    local type=${3:-xterm-256color} locale=${4:-C.UTF-8}
    VELMORA_TERM=$type
    rm -f "$WORK/exit" "$WORK/pid"
    local shell="env PS1='shell-ready\$ ' bash --norc --noprofile"
    if tm has-session -t t 2>/dev/null; then
        tm respawn-pane -k -t t "$shell" || fail "tmux did not restart the pane"
        tm resize-window -t t -x "$1" -y "$2"
    else
        tm new-session -d -s t -x "$1" -y "$2" "$shell" || fail "tmux did not start"
        tm set-option -t t status off >/dev/null
    fi
    wait_until shows 'shell-ready$' || fail "no shell prompt"
    # The window's own title, for the program to leave as it found it.
    tm select-pane -t t -T "$SHELL_TITLE"
    # The command stands in a script, so that the line typed is short and
    # never wraps, whatever the length of the paths.
    cat > "$WORK/go" <<EOF
env TERM=$type LC_ALL=$locale ${VELMORA_ENV:-} PATH=${VELMORA_PATH:-/nonexistent} /bin/sh -c 'echo \$\$ > pid; exec "\$0"' '$VELMORA'; echo EXIT=\$? > '$WORK/exit'
EOF
    tm send-keys -t t -l "cd '$WORK' && . ./go"
    tm send-keys -t t Enter
    wait_until shows "VELMORA (TM) Main Menu" || fail "the main menu did not appear"
}

# new_tree_typing DESCRIPTION: from the main menu, a new tree with that
# description and the form of its first person, "Anna" typed as the first
# name and "Be" as the beginning of the last name.
new_tree_typing() {
    tm send-keys -t t C
    wait_until shows "Enter a description" || fail "C did not ask for a description"
    tm send-keys -t t -l "$1"
    tm send-keys -t t Enter W
    wait_until shows "[ADD FIRST PERSON]" || fail "W did not open the first person's form"
    tm send-keys -t t -l "Anna"
    tm send-keys -t t Down Down
    tm send-keys -t t -l "Be"
}

# tree_with_one_person DESCRIPTION: from the main menu, a new tree with that
# description and its first person, Ann Lee, a woman, shown in the browser.
tree_with_one_person() {
    tm send-keys -t t C
    wait_until shows "Enter a description of the new family tree" || fail "C did not ask for a description"
    tm send-keys -t t -l -- "$1"
    tm send-keys -t t Enter
    wait_until shows "$1" || fail "the tree '$1' was not made"
    tm send-keys -t t W
    wait_until shows "[ADD FIRST PERSON]" || fail "W did not open the first person's form"
    tm send-keys -t t -l "Ann"
    tm send-keys -t t Down Down
    tm send-keys -t t -l "Lee"
    tm send-keys -t t PgDn
    wait_until shows "Sex M/F:" || fail "PgDn on a new person did not ask for the sex"
    tm send-keys -t t f PgDn
    wait_until shows "Ann Lee" || fail "the first person is not shown"
}

# form_kept UP: the form of new_tree_typing with "Berg" typed in full, the
# editor at its place 5, UP rows higher than on the screen (1 in a window of
# 24 rows, 0 otherwise).
form_kept() {
    [ "$(cells $((6 - $1)) 24 4)" = "Anna" ] || fail "the first name is gone: '$(cells $((6 - $1)) 24 17)'"
    [ "$(cells $((8 - $1)) 24 4)" = "Berg" ] || fail "the last name is not 'Berg': '$(cells $((8 - $1)) 24 17)'"
    [ "$(cells $((25 - $1)) 52 3)" = "  5" ] || fail "the editor's place is lost: '$(cells $((25 - $1)) 52 3)'"
}

# end_with_first_person ANSWER: the form finished as a woman's, back to the
# main menu, Esc, ANSWER (Y or N) to the save question; the program ends.
end_with_first_person() {
    tm send-keys -t t PgDn f PgDn
    wait_until shows "Anna Berg" || fail "the form did not go on"
    tm send-keys -t t F10
    wait_until shows "Main Menu" || fail "F10 did not leave the browser"
    tm send-keys -t t Escape
    wait_until shows "Save the current family tree (Y/N)?" || fail "Esc did not ask to save"
    tm send-keys -t t "$1"
    wait_until exited || fail "velmora did not end"
}

# The process id of the running velmora.
velmora_pid() { cat "$WORK/pid"; }

# The terminal is as velmora found it: the normal screen (with the shell's
# lines on it), a visible cursor, the cursor keys in normal mode, and the
# shell's prompt. Only the program's reset puts the first three back.
# A terminal without an alternate screen (the Linux console, a VT220) keeps
# the program's last picture above the prompt instead.
terminal_restored() {
    wait_until shows 'shell-ready$' || fail "no shell prompt after the end"
    [ "$(tm display -p -t t '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}')" = "0 1 0" ] ||
        fail "terminal not restored (alternate screen, cursor, cursor keys: $(tm display -p -t t \
            '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}'))"
    if [ -n "$(tput -T"$VELMORA_TERM" rmcup 2>/dev/null)" ]; then
        shows "Main Menu" && fail "the menu is still on the screen after the end"
    fi
    return 0
}

# As terminal_restored, and the shell's own lines are on the screen again.
shell_restored() {
    terminal_restored
    [ -z "$(tput -T"$VELMORA_TERM" rmcup 2>/dev/null)" ] || shows "&& . ./go" ||
        fail "the shell's screen did not come back"
}

# The text of row ROW from column COL, LEN characters long (all from 1).
cells() {
    local LC_ALL=C.UTF-8 line
    line=$(screen_text | sed -n "$1p")
    line="$line$(printf '%80s' '')"
    echo "${line:$(($2 - 1)):$3}"
}

# send_bytes HEX...: raw bytes into the pane, as the terminal sends them.
send_bytes() { tm send-keys -t t -H "$@"; }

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
    shell_restored
}
