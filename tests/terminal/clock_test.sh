# The clock on the top line follows the system's while the program waits for
# a key: as each minute begins it shows the new one without a key, after a
# key as well as before.
. "$(dirname "$0")/tmux_lib.sh"

# The time as the top line shows it: " 2:05pm", the hour padded to two.
clock_text() { date +%l:%M%P; }

# Sleeps until two seconds into the next minute.
next_minute() { sleep $((62 - 10#$(date +%S))); }

start_velmora 80 25
wait_until shows "$(clock_text)" || fail "the clock does not show $(clock_text)"
next_minute
wait_until shows "$(clock_text)" || fail "no new minute: the clock does not show $(clock_text)"
# A key between two minutes: the wait goes on to the next one all the same.
tm send-keys -t t Down
next_minute
wait_until shows "$(clock_text)" || fail "no new minute after a key: the clock does not show $(clock_text)"
tm send-keys -t t Escape
wait_until exited || fail "velmora did not end after Esc"
terminal_restored
echo "PASS"
