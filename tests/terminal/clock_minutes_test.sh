# The clock on the top line follows the system's real minutes while the
# program waits for a key: two minutes in a row, the second after a key. It
# waits for them (about 70 s); clock_test.sh sees the same in seconds.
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
