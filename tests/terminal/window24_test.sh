# The default window of most terminals, 80x24: the screen's rows 2 to 25
# fill it and the top line (date, time, version) is in the window's title,
# with each terminal type that has a title; afterwards the window has its own
# title back. A whole small session runs there, and a resize to 80x25 and
# back in the middle of a form keeps the form and the typed text.
. "$(dirname "$0")/tmux_lib.sh"

menu="VELMORA (TM) Main Menu"
top_line='^[A-Z][a-z]+day, [A-Z][a-z]+ [0-9]{1,2}, 20[0-9]{2}   [ 0-9]{1,2}:[0-9]{2}[ap]m   VLM 1\.26$'
title_is_top_line() { pane_title | grep -qE "$top_line"; }
menu_at() { [ "$(position_of "$menu")" = "$1 $2" ]; }

# The title where the type has one: terminfo's (tmux), xterm's sequence
# (xterm, screen); none on a VT220, whose window stays as it was.
for type in xterm-256color tmux-256color screen-256color vt220; do
    start_velmora 80 24 "$type" C.UTF-8
    wait_until menu_at 30 3 || fail "$type: the menu is not one row up: $(position_of "$menu")"
    [ "$(cells 1 1 80)" = "$(printf '░%.0s' {1..80})" ] || fail "$type: row 2 of the screen is not on top"
    cells 24 1 80 | grep -q "(C) 2026 The VELMORA authors" || fail "$type: row 25 is not the last row"
    if [ "$type" = vt220 ]; then
        [ "$(pane_title)" = "$SHELL_TITLE" ] || fail "$type: the title changed: $(pane_title)"
    else
        wait_until title_is_top_line || fail "$type: no top line in the title: '$(pane_title)'"
    fi
    end_velmora
    [ "$(pane_title)" = "$SHELL_TITLE" ] || fail "$type: the title is not restored: '$(pane_title)'"
done

# A small session at 80x24: a new tree, its first person, a resize to 80x25
# and back in the middle of the form, the tree saved.
start_velmora 80 24
wait_until title_is_top_line || fail "no top line in the title: '$(pane_title)'"
new_tree_typing "Small family"
# The editor's place tag on the last row, its cursor after "Be" (row 8 of
# the screen, row 7 of the window).
wait_until eval '[ "$(cells 24 52 3)" = "  3" ]' || fail "the editor's place tag is not 3"
[ "$(cells 7 24 3)" = "Be█" ] || fail "the editor's cursor is not after 'Be': '$(cells 7 24 3)'"
tm resize-window -t t -x 80 -y 25
wait_until eval '[ "$(cells 8 24 2)" = "Be" ]' || fail "the form is not redrawn at 80x25"
wait_until eval '[ "$(pane_title)" = "$SHELL_TITLE" ]' || fail "the title is not the window's own at 80x25"
[ "$(cells 1 72 8)" = "VLM 1.26" ] || fail "the top line is not back at 80x25: '$(cells 1 1 80)'"
tm send-keys -t t -l "r"
tm resize-window -t t -x 80 -y 24
wait_until eval '[ "$(cells 7 24 3)" = "Ber" ]' || fail "the form is not redrawn at 80x24"
wait_until title_is_top_line || fail "the title has not the top line again: '$(pane_title)'"
tm send-keys -t t -l "g"
wait_until eval '[ "$(cells 7 24 4)" = "Berg" ]' || fail "the last name is not 'Berg': '$(cells 7 24 17)'"
form_kept 1
end_with_first_person Y
[ "$(cat "$WORK/exit")" = "EXIT=0" ] || fail "exit code: $(cat "$WORK/exit")"
shell_restored
[ "$(pane_title)" = "$SHELL_TITLE" ] || fail "the title is not restored: '$(pane_title)'"
grep -aq "Anna" "$WORK/tree1.vlm" || fail "the tree was not saved"
grep -aq "Small family" "$WORK/family.vlm" || fail "family.vlm does not name the tree"
echo "PASS"
