# Window sizes: the 80x25 screen stands centred in a larger window with the
# cells around it in the border colour (blue with the start-up colours); a
# window too small shows a one-line notice; growing it again redraws the
# screen as it was.
. "$(dirname "$0")/tmux_lib.sh"

title="VELMORA (TM) Main Menu"
# The title stands at column 30 of row 4 of the program's screen.
title_at() { [ "$(position_of "$title")" = "$1 $2" ]; }
# The first cells of a row of the screen are painted blue.
border_blue() { tm capture-pane -t t -p -e -S $(($1 - 1)) -E $(($1 - 1)) | grep -q "^$(printf '\033')\[44m  "; }

start_velmora 100 30
wait_until title_at 40 6 || fail "not centred in 100x30: $(position_of "$title")"
border_blue 6 || fail "the border is not blue"

tm resize-window -t t -x 70 -y 20
wait_until shows "at least 80x25" || fail "no notice in a 70x20 window"
shows "Main Menu" && fail "the menu is drawn in a window too small"

tm resize-window -t t -x 80 -y 25
wait_until title_at 30 4 || fail "not redrawn in 80x25: $(position_of "$title")"
shows "at least 80x25" && fail "the notice stayed"
shows "Create a new family tree" || fail "the menu items were not redrawn"

tm resize-window -t t -x 90 -y 27
wait_until title_at 35 5 || fail "not centred in 90x27: $(position_of "$title")"
border_blue 5 || fail "the border was not painted after growing"

end_velmora
echo "PASS"
