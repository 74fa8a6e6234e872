# The program in the terminals people use, each with its own TERM and
# locale: xterm, tmux, screen, the Linux console and a VT220 without colours.
# Every key is sent as the bytes that terminal sends (terminfo's sequence,
# or the terminal's own where terminfo lacks it) and must arrive as its PC
# key: the main menu highlight, the help page, the line editor's text and
# position tag, the tree list's record tag and the browser's function keys
# show it; keys the program has not come to nothing. The glyphs are Unicode
# under UTF-8 and the terminal's line-drawing characters otherwise; a
# terminal without colours shows the screen as a monochrome display does.
. "$(dirname "$0")/tmux_lib.sh"

# TERM and locale of each terminal tried.
terminals=(
    "xterm-256color C.UTF-8"
    "tmux-256color C.UTF-8"
    "screen-256color C.UTF-8"
    "linux C"
    "vt220 C"
)

# Keys a terminal cannot send: the Linux console sends Home and End with
# Ctrl held, and the program reads Ctrl from the console's shift state,
# which a pane has not.
declare -A missing=([linux]="kHOM5 kEND5")

# Where terminfo lacks a key, the sequence the terminal sends: xterm's, or a
# VT220's Find and Select where a PC has Home and End.
declare -A fallback=(
    [khome]="1b 5b 31 7e" [kend]="1b 5b 34 7e" [kcbt]="1b 5b 5a" [kf5]="1b 5b 31 35 7e"
    [kHOM5]="1b 5b 31 3b 35 48" [kEND5]="1b 5b 31 3b 35 46"
)

# The bytes (hex) of key CAP in the terminal; "-" when it has none.
key_bytes() {
    local seq
    if [[ " ${missing[$TERMINAL]} " == *" $1 "* ]]; then
        echo -
    elif seq=$(tput -T"$TERMINAL" "$1" 2>/dev/null) && [ -n "$seq" ]; then
        printf '%s' "$seq" | od -An -tx1 | tr -s ' \n' '  '
    else
        echo "${fallback[$1]:--}"
    fi
}

# press CAP: sends the key; false when the terminal has none.
press() {
    local bytes
    bytes=$(key_bytes "$1")
    [ "$bytes" = "-" ] && return 1
    # shellcheck disable=SC2086
    send_bytes $bytes
}

# The line editor of the tree description (row 21, column 11) shows TEXT,
# with no letter after it, and the position tag (row 25) shows POS.
field_is() {
    local next
    next=$(cells 21 $((11 + ${#1})) 1)
    [ "$(cells 21 11 ${#1})" = "$1" ] && [[ "$next" != [a-zA-Z] ]] &&
        [ "$(cells 25 52 3)" = "$(printf '%3s' "$2")" ]
}

# edit CAP TEXT POS [HEX...]: the key leaves TEXT with the cursor at POS.
# A terminal without the key gets the same result from the bytes HEX (other
# keys), so that the steps after it still hold.
edit() {
    local cap=$1 text=$2 pos=$3
    shift 3
    if ! press "$cap"; then
        [ $# -gt 0 ] || fail "$TERMINAL has no $cap"
        echo "  ($TERMINAL has no $cap)"
        send_bytes "$@"
    fi
    wait_until field_is "$text" "$pos" ||
        fail "$TERMINAL: $cap should leave '$text' at $pos, not '$(cells 21 11 20)' at '$(cells 25 52 3)'"
}

# A main menu item is highlighted: it has the codes the first item had at
# start-up.
highlighted() { [ "$(codes_before "$1")" = "$first" ]; }

menu_key() {
    press "$1" || fail "$TERMINAL has no $1"
    wait_until highlighted "$2" || fail "$TERMINAL: $1 did not highlight '$2'"
}

# Record number on the tree list's tag.
rec_is() { [ "$(cells 25 52 3)" = "$(printf '%3s' "$1")" ]; }
list_key() {
    press "$1" || fail "$TERMINAL has no $1"
    wait_until rec_is "$2" || fail "$TERMINAL: $1 on the tree list gave record '$(cells 25 52 3)', not $2"
}

# browser_key CAP TEXT: the key shows TEXT.
browser_key() {
    press "$1" || fail "$TERMINAL has no $1"
    wait_until shows "$2" || fail "$TERMINAL: $1 in the browser did not show '$2'"
}

cancelled() { shows "VLM001  Procedure cancelled!"; }

check_glyphs() {
    if [ "$LOCALE" = C.UTF-8 ]; then
        shows "════════" || fail "$TERMINAL: double lines are not drawn as box characters"
        shows "░░░░░░░░" || fail "$TERMINAL: the shade is not drawn"
    else
        # Line drawing through the terminal's alternate character set: the
        # letters of the rule of row 5 with the set switched on, and not one
        # byte outside ASCII.
        [ "$(cells 5 10 62)" = "$(printf 'q%.0s' {1..62})" ] || fail "$TERMINAL: the rule is not a line-drawing rule"
        screen_codes | grep -q $'\x0e\|\x1b(0' || fail "$TERMINAL: the line-drawing set is never switched on"
        screen_text | LC_ALL=C grep -q $'[\x80-\xff]' && fail "$TERMINAL: bytes outside ASCII under the C locale"
    fi
    local colours='\[([0-9;]*;)?(3[0-7]|4[0-7]|9[0-7]|10[0-7]|38|48)[;m]'
    if [ "$(tput -T"$TERMINAL" colors)" -ge 8 ]; then
        screen_codes | grep -qE "$colours" || fail "$TERMINAL: no colours"
    else
        screen_codes | grep -qE "$colours" && fail "$TERMINAL: colours on a terminal without them"
        codes_before "Retrieve an existing family tree" | grep -q '\[7m' ||
            fail "$TERMINAL: the highlight is not reverse video"
    fi
}

for entry in "${terminals[@]}"; do
    read -r TERMINAL LOCALE <<<"$entry"
    echo "$TERMINAL ($LOCALE)"
    if ! infocmp "$TERMINAL" >/dev/null 2>&1; then
        echo "  (no terminfo entry here: skipped)"
        continue
    fi
    start_velmora 80 25 "$TERMINAL" "$LOCALE"
    check_glyphs

    # Main menu: arrows, Home and End move the highlight; F1 shows help.
    first=$(codes_before "Retrieve an existing family tree")
    [ -n "$first" ] || fail "$TERMINAL: the first item is not highlighted"
    menu_key kcud1 "Create a new family tree"
    highlighted "Retrieve an existing family tree" && fail "$TERMINAL: the first item kept its highlight"
    menu_key kend "End VELMORA (TM)"
    menu_key khome "Retrieve an existing family tree"
    menu_key kcuu1 "End VELMORA (TM)"
    press kf1
    wait_until eval '[ "$(cells 3 3 4)" = MAIN ]' || fail "$TERMINAL: F1 did not show the help"
    send_bytes 1b
    wait_until shows "Main Menu" || fail "$TERMINAL: Esc did not leave the help"

    # The line editor of a new tree's description.
    send_bytes 43  # C
    wait_until shows "Enter a description" || fail "$TERMINAL: C did not ask for a description"
    tm send-keys -t t -l abcdefghijklmnop
    wait_until field_is abcdefghijklmnop 17 || fail "$TERMINAL: typed text did not arrive"
    press kf1
    wait_until eval '[ "$(cells 3 3 4)" = MAIN ]' || fail "$TERMINAL: F1 in the editor did not show the help"
    send_bytes 1b
    wait_until field_is abcdefghijklmnop 17 || fail "$TERMINAL: the edit did not come back after the help"
    # Keys the program has not (Ctrl-Left, Shift-Up, Alt-Right, Ctrl-PgUp,
    # Shift-F1 in two forms, F12) come to nothing: no Esc that empties the
    # field, no text.
    send_bytes 1b 5b 31 3b 35 44 1b 5b 31 3b 32 41 1b 5b 31 3b 33 43 1b 5b 35 3b 35 7e 1b 4f 32 50
    send_bytes 1b 5b 31 3b 32 50
    press kf12 || true
    send_bytes 2a  # then a typed '*' arrives
    wait_until field_is 'abcdefghijklmnop*' 18 ||
        fail "$TERMINAL: keys without a meaning changed the text: '$(cells 21 11 24)' at '$(cells 25 52 3)'"
    edit kbs abcdefghijklmnop 17
    edit khome abcdefghijklmnop 1
    edit kend abcdefghijklmnop 17
    edit kcub1 abcdefghijklmnop 16
    edit kcuf1 abcdefghijklmnop 17
    edit kcbt abcdefghijklmnop 9
    send_bytes 09  # Tab
    wait_until field_is abcdefghijklmnop 17 || fail "$TERMINAL: Tab did not move eight on"
    edit khome abcdefghijklmnop 1
    edit kdch1 bcdefghijklmnop 1
    press kich1
    wait_until eval '[ "$(cells 25 47 3)" = Ovr ]' || fail "$TERMINAL: Ins did not switch to overwrite"
    send_bytes 58  # X, over b
    wait_until field_is Xcdefghijklmnop 2 || fail "$TERMINAL: X did not overwrite"
    press kich1
    wait_until eval '[ "$(cells 25 47 3)" = Ins ]' || fail "$TERMINAL: Ins did not switch back to insert"
    send_bytes 1b 5b 43 1b 5b 43 1b 5b 43  # Right three times, normal cursor mode
    wait_until field_is Xcdefghijklmnop 5 || fail "$TERMINAL: Right in normal cursor mode did not arrive"
    edit kEND5 Xcde 5 $(for _ in {1..11}; do echo 1b 5b 33 7e; done)  # else Del
    edit kcub1 Xcde 4
    edit kcub1 Xcde 3
    edit kHOM5 e 1 1b 5b 31 7e 1b 5b 33 7e 1b 5b 33 7e 1b 5b 33 7e  # else Home, Del
    edit kend e 2
    edit kbs "" 1
    # Control keys are keys: Ctrl-Z does not suspend, Ctrl-\ does not quit,
    # Ctrl-S does not stop the output; each only beeps in the editor.
    send_bytes 1a 1c 13 11
    tm send-keys -t t -l "Keys tree"
    wait_until field_is "Keys tree" 10 || fail "$TERMINAL: control keys did not leave the program editing"
    send_bytes 0d  # Enter
    wait_until eval '[ "$(cells 21 37 9)" = "Keys tree" ]' || fail "$TERMINAL: Enter did not create the tree"

    # The tree list: Up, Down, PgUp, PgDn, Home and End.
    send_bytes 52  # R
    wait_until rec_is 1 || fail "$TERMINAL: R did not open the tree list"
    list_key kcud1 2
    list_key knp 20
    list_key kpp 2
    list_key kend 90
    list_key khome 1
    send_bytes 0d

    # The browser: the first person, then the function keys.
    send_bytes 57  # W
    wait_until shows "[ADD FIRST PERSON]" || fail "$TERMINAL: W did not open the first person's form"
    tm send-keys -t t -l Ann
    press knp
    send_bytes 66  # f at the sex question
    press knp
    wait_until shows "F10 Quit" || fail "$TERMINAL: PgDn did not store the first person"
    browser_key kf2 "[EDIT]"
    send_bytes 03  # Ctrl-C
    wait_until cancelled || fail "$TERMINAL: Ctrl-C did not cancel the form"
    browser_key kf4 "[ADD FATHER]"
    send_bytes 03
    wait_until cancelled || fail "$TERMINAL: Ctrl-C did not cancel the father's form"
    browser_key kf5 "Enter last name of person to find:"
    send_bytes 03
    wait_until cancelled || fail "$TERMINAL: Ctrl-C did not cancel the search"
    browser_key kf6 "[ADD SPOUSE]"
    send_bytes 03
    wait_until cancelled || fail "$TERMINAL: Ctrl-C did not cancel the spouse's form"
    browser_key kf7 "Last Name:"
    send_bytes 1b
    wait_until eval '! shows "Last Name:"' || fail "$TERMINAL: the zoom did not close"
    browser_key kf8 "VLM636  You must first add a spouse!"
    # F3 on the top person shows him again: it takes the message away.
    press kf3
    wait_until eval '! shows VLM636' || fail "$TERMINAL: F3 did not arrive"
    browser_key kf9 "Report all records"
    send_bytes 1b
    wait_until cancelled || fail "$TERMINAL: Esc did not close the list menu"
    browser_key kpp "VLM645  No parents recorded in family tree!"
    browser_key kf10 "Main Menu"

    # Esc ends; the tree has changed, so N at the save question first.
    send_bytes 1b
    wait_until shows "Save the current family tree (Y/N)?" || fail "$TERMINAL: Esc did not ask to save"
    send_bytes 4e
    wait_until exited || fail "$TERMINAL: velmora did not end"
    [ "$(cat "$WORK/exit")" = "EXIT=0" ] || fail "$TERMINAL: exit code $(cat "$WORK/exit")"
    shell_restored
    rm -f "$WORK"/*.vlm
done
echo "PASS"
