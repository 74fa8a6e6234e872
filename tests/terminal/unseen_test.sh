# Keys typed while the window is too small to show the screen are dropped:
# at 60x20 only the notice shows, and D then Y must not delete the current
# tree unseen. Resizing still acts, and keys count again once the screen
# shows.
. "$(dirname "$0")/tmux_lib.sh"

start_velmora 80 25
tm send-keys -t t C
wait_until shows "Enter a description" || fail "C did not ask for a description"
tm send-keys -t t -l "Keep me"
tm send-keys -t t Enter
wait_until shows "Keep me" || fail "the tree was not created"
grep -q "^Keep me" "$WORK/family.vlm" || fail "family.vlm does not list the tree"

tm resize-window -t t -x 60 -y 20
wait_until shows "at least 80x24" || fail "no notice in a 60x20 window"
tm send-keys -t t D
sleep 0.3
tm send-keys -t t Y
sleep 0.3
tm resize-window -t t -x 80 -y 25
wait_until shows "Main Menu" || fail "the menu was not redrawn"
sleep 0.5
shows "deleted from disk" && fail "D and Y typed unseen deleted the tree"
shows "(Y/N)?" && fail "D typed unseen asked to delete"
grep -q "^Keep me" "$WORK/family.vlm" || fail "the tree is gone from family.vlm"

# Shown again, the same keys act.
tm send-keys -t t D
wait_until shows "Delete the current family tree from disk (Y/N)?" || fail "D did not ask once shown"
tm send-keys -t t N
end_velmora
echo "PASS"
