# The clock on the top line follows the system's while the program waits for
# a key: as a minute begins it shows the new one without a key, after a key
# as well as before. The test build's program runs its clock ahead by
# $VELMORA_TEST_CLOCK_OFFSET seconds, so that here each minute begins a few
# seconds after the start; clock_minutes_test.sh waits for real minutes.
. "$(dirname "$0")/tmux_lib.sh"

OFFSET=0
# The time as the top line shows it: " 2:05pm", the hour padded to two.
clock_text() { date -d "@$(($(date +%s) + OFFSET))" +%l:%M%P; }
second() { echo $(((($(date +%s) + OFFSET)) % 60)); }
# The clock shows the program's time (looked at anew at each try).
shows_clock() { shows "$(clock_text)"; }
# Sleeps until two seconds into the program's next minute.
next_minute() { sleep $((62 - $(second))); }

# start_ahead: the program started with its clock set so that its minute
# ends in about five seconds.
start_ahead() {
    local now
    now=$(date +%s)
    OFFSET=$((55 - now % 60))
    VELMORA_ENV="VELMORA_TEST_CLOCK_OFFSET=$OFFSET" start_velmora 80 25
}

# The system's own time, with no offset.
start_velmora 80 25
before=$(clock_text)
shows "$before" || shows "$(clock_text)" || fail "the clock does not show the system's time $(clock_text)"
tm send-keys -t t Escape
wait_until exited || fail "velmora did not end after Esc"

# A new minute while no key has come since the start.
start_ahead
wait_until shows_clock || fail "the clock does not show $(clock_text), $OFFSET s ahead"
next_minute
wait_until shows_clock || fail "no new minute: the clock does not show $(clock_text)"
tm send-keys -t t Escape
wait_until exited || fail "velmora did not end after Esc"

# A key before the minute ends: the wait goes on to the new minute all the same.
start_ahead
tm send-keys -t t Down
wait_until shows_clock || fail "the clock does not show $(clock_text), $OFFSET s ahead"
next_minute
wait_until shows_clock || fail "no new minute after a key: the clock does not show $(clock_text)"
tm send-keys -t t Escape
wait_until exited || fail "velmora did not end after Esc"
terminal_restored
echo "PASS"
