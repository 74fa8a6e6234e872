# Start-up on a real terminal: the main menu in code page 437 glyphs, the
# Down key arriving as an escape sequence moves the highlight, Esc ends the
# program with exit code 0 and gives the shell its screen back.
. "$(dirname "$0")/tmux_lib.sh"

start_velmora 100 30

shows "════════" || fail "double lines are not drawn as box characters"
shows "░░░░░░░░" || fail "the shade is not drawn"

retrieve="Retrieve an existing family tree"
create="Create a new family tree"
r0=$(codes_before "$retrieve")
c0=$(codes_before "$create")
[ -n "$r0" ] && [ "$r0" != "$c0" ] || fail "the first item is not highlighted ('$r0' vs '$c0')"

tm send-keys -t t Down
moved() { [ "$(codes_before "$create")" = "$r0" ]; }
wait_until moved || fail "Down did not move the highlight to the second item"
[ "$(codes_before "$retrieve")" = "$c0" ] || fail "the first item kept its highlight"

end_velmora
echo "PASS"
