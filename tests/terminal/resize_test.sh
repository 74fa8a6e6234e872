# Window sizes: the 80x25 screen stands centred in a larger window with the
# cells around it in the border colour (blue with the start-up colours); a
# window too small shows a one-line notice; growing it again redraws the
# screen as it was, also in the middle of a form with text being typed.
. "$(dirname "$0")/tmux_lib.sh"

title="VELMORA (TM) Main Menu"
# The title stands at column 30 of row 4 of the program's screen.
title_at() { [ "$(position_of "$title")" = "$1 $2" ]; }
# The first cells of a row of the screen are painted blue (whatever the
# foreground of those blanks).
border_blue() {
    local esc
    esc=$(printf '\033')
    tm capture-pane -t t -p -e -S $(($1 - 1)) -E $(($1 - 1)) | grep -qE "^($esc\[[0-9;]*m)*$esc\[44m  "
}

start_velmora 100 30
wait_until title_at 40 6 || fail "not centred in 100x30: $(position_of "$title")"
border_blue 6 || fail "the border is not blue"

tm resize-window -t t -x 70 -y 20
wait_until shows "at least 80x24" || fail "no notice in a 70x20 window"
shows "Main Menu" && fail "the menu is drawn in a window too small"

tm resize-window -t t -x 80 -y 25
wait_until title_at 30 4 || fail "not redrawn in 80x25: $(position_of "$title")"
shows "at least 80x24" && fail "the notice stayed"
shows "Create a new family tree" || fail "the menu items were not redrawn"

tm resize-window -t t -x 90 -y 27
wait_until title_at 35 5 || fail "not centred in 90x27: $(position_of "$title")"
border_blue 5 || fail "the border was not painted after growing"

# In the middle of the first person's form: the form, the typed text and
# the editor's place survive a window too small; keys typed meanwhile are
# dropped, unseen.
tm resize-window -t t -x 80 -y 25
wait_until title_at 30 4 || fail "not redrawn in 80x25: $(position_of "$title")"
new_tree_typing "Resize family"
wait_until eval '[ "$(cells 25 52 3)" = "  3" ]' || fail "the editor is not after 'Be'"
tm resize-window -t t -x 79 -y 25
wait_until shows "at least 80x24" || fail "no notice in a 79x25 window"
tm send-keys -t t -l "r"
tm resize-window -t t -x 80 -y 23
wait_until shows "(it is 80x23)" || fail "no notice in an 80x23 window"
tm send-keys -t t -l "g"
tm resize-window -t t -x 80 -y 25
wait_until shows "[ADD FIRST PERSON]" || fail "the form was not redrawn"
shows "at least 80x24" && fail "the notice stayed"
[ "$(cells 8 24 2)" = "Be" ] && [ "$(cells 8 26 1)" != "r" ] || fail "keys typed in a window too small reached the form: '$(cells 8 24 17)'"
tm send-keys -t t -l "rg"
form_kept 0
end_with_first_person N
shell_restored
echo "PASS"
