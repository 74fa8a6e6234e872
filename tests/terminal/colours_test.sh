# Colours chosen in the picker last: a new background is picked, the menu is
# left, and the next start comes up in the chosen colours.
. "$(dirname "$0")/tmux_lib.sh"

# True when the screen uses the background colour of the SGR code given
# (44 blue, 42 green).
on_background() { screen_codes | grep -qF -- $'\e['"$1"'m'; }

start_velmora 80 25
on_background 44 || fail "the start-up background is not blue"
on_background 42 && fail "green before any colour was chosen"

# Modify configuration, Colors, Background, one colour on, Enter.
tm send-keys -t t m
wait_until shows "MODIFY CONFIGURATION" || fail "the configuration menu did not open"
tm send-keys -t t c
wait_until shows "Background Color" || fail "the colour picker did not open"
tm send-keys -t t b Right Enter
wait_until on_background 42 || fail "the screen was not repainted on green"
tm send-keys -t t Escape
wait_until shows "CURRENT FAMILY TREE" || fail "the main menu did not come back"
end_velmora

[ -f "$WORK/config.vlm" ] || fail "no config.vlm written"
line1=$(head -c 5 "$WORK/config.vlm" | od -An -tx1 | tr -d ' \n')
[ "$line1" = "8e8f838ba0" ] || fail "colour line $line1, expected 8e8f838ba0 (background green)"

start_velmora 80 25
on_background 42 || fail "the next start is not on the chosen green"
on_background 44 && fail "the next start still shows the blue background"
end_velmora
echo "PASS"
