#!/usr/bin/env bash
# Whole-process measurements of the real velmora in tmux: start-up to the
# first complete screen, CPU and wake-ups while idling, CPU per key in the
# terminal, bytes sent to the terminal per key, the all-records report to
# PRINTER.TXT. Prints "name value" lines, each value the median of RUNS
# runs (idling: of the sessions idling side by side).
#
# usage: bench/process.sh VELMORA TREES [RUNS]
#   VELMORA  the program (a Release build)
#   TREES    a folder made by velmora_gentree (family.vlm with 90 trees)
# and, when set, VELMORA_BENCH_TERMINAL (velmora_bench_terminal, run in a
# pane: keys and a report on the terminal platform without the waits) and
# VELMORA_ECHO_FLOOR (velmora_echo_floor: the CPU of a bare key echo).
set -euo pipefail

VELMORA=$(realpath "${1:?usage: $0 VELMORA TREES [RUNS]}")
TREES=$(realpath "${2:?usage: $0 VELMORA TREES [RUNS]}")
RUNS=${3:-5}
IDLE_SECONDS=${VELMORA_IDLE_SECONDS:-60}
# The parts measured (all by default): idle startup keys terminal.
PARTS=" ${VELMORA_BENCH_PARTS:-idle startup keys terminal} "
part() { [[ "$PARTS" == *" $1 "* ]]; }

for tool in tmux strace; do
    command -v "$tool" >/dev/null || { echo "process.sh: $tool is missing" >&2; exit 1; }
done

SOCKET="velmora-bench-$$"
WORK=$(mktemp -d)
tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }
cleanup() {
    tm kill-server >/dev/null 2>&1 || true
    rm -rf "$WORK"
}
trap cleanup EXIT

# median of the numbers on standard input
median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

wait_for() {  # wait_for TRIES COMMAND...: every 0.05 s until it succeeds
    local tries=$1
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.05
    done
}
shows() { tm capture-pane -t "$1" -p | grep -qF -- "$2"; }
gone() { ! tm has-session -t "$1" 2>/dev/null; }

# A fresh copy of the trees for a session, so that none sees another's files.
folder_for() {
    local dir="$WORK/$1"
    rm -rf "$dir"
    cp -r "$TREES" "$dir"
    echo "$dir"
}

# start SESSION: velmora in an 80x25 pane in its own copy of the trees, up
# to the main menu; prints the program's pid.
start() {
    local dir
    dir=$(folder_for "$1")
    tm new-session -d -s "$1" -x 80 -y 25 \
        "cd '$dir' && TERM=xterm-256color LANG=C.UTF-8 exec '$VELMORA'"
    tm set-option -t "$1" status off >/dev/null
    wait_for 200 shows "$1" "VELMORA (TM) Main Menu" || { echo "process.sh: no main menu" >&2; exit 1; }
    tm display -p -t "$1" '#{pane_pid}'
}

key() { tm send-keys -t "$1" "${@:2}"; }

# The program's CPU time in nanoseconds, and its voluntary context switches:
# each is a sleep, ended by one wake-up (a switch forced on the running
# program by others is no wake-up of its own).
cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }
switches() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status"; }

# Sends a key and waits until the program has handled it and drawn the
# result: its CPU time no longer moves.
settle() {
    local pid=$1 before after
    after=$(cpu_ns "$pid")
    for _ in $(seq 40); do
        sleep 0.05
        before=$after
        after=$(cpu_ns "$pid")
        [ "$before" = "$after" ] && return 0
    done
}

open_browser() {  # retrieve tree 1 (the full table) and work on it
    local s=$1 pid=$2
    key "$s" r
    wait_for 200 shows "$s" "family, tree 1" || { echo "process.sh: no list of trees" >&2; exit 1; }
    key "$s" Enter
    settle "$pid"
    key "$s" w
    wait_for 200 shows "$s" "Genealogy" || { echo "process.sh: the browser did not open" >&2; exit 1; }
    settle "$pid"
}

# --- Idling, in the background: one session at the main menu, one in the
# browser, side by side for IDLE_SECONDS.
idle() {
    local menu browser m0 b0 mc0 bc0
    menu=$(start idle-menu)
    browser=$(start idle-browser)
    open_browser idle-browser "$browser"
    sleep 1
    : >"$WORK/idle.ready"
    m0=$(cpu_ns "$menu") mc0=$(switches "$menu")
    b0=$(cpu_ns "$browser") bc0=$(switches "$browser")
    sleep "$IDLE_SECONDS"
    awk -v ns=$(($(cpu_ns "$menu") - m0)) -v s="$IDLE_SECONDS" \
        'BEGIN {printf "idle_menu_cpu_percent %.4f\n", ns / (s * 1e9) * 100}'
    awk -v n=$(($(switches "$menu") - mc0)) -v s="$IDLE_SECONDS" \
        'BEGIN {printf "idle_menu_wakeups_per_minute %.1f\n", n * 60 / s}'
    awk -v ns=$(($(cpu_ns "$browser") - b0)) -v s="$IDLE_SECONDS" \
        'BEGIN {printf "idle_browser_cpu_percent %.4f\n", ns / (s * 1e9) * 100}'
    awk -v n=$(($(switches "$browser") - bc0)) -v s="$IDLE_SECONDS" \
        'BEGIN {printf "idle_browser_wakeups_per_minute %.1f\n", n * 60 / s}'
}

# --- Start-up: from the execve of a program to its first wait for a key
# (the first poll that may sleep: a timeout, or none at all, -1, where a
# timer wakes the wait for the clock), which comes right after the writes that
# complete its first screen; velmora with 90 trees and, when given, the bare
# program (VELMORA_ECHO_FLOOR: a first picture of 4 KB) one after the other
# in each run, so that both see the same load of the host; so too LifeLines,
# where it is installed, on an empty database of its own: its first wait for
# a key is a read of its standard input that sleeps. strace stops a program
# only at the traced calls (seccomp-bpf).
# startup_ms NAME PROGRAM SHOWN ENDKEY [ARGUMENT]: milliseconds, once SHOWN
# is on the screen the program is ended with ENDKEY.
startup_ms() {
    local name=$1 program=$2 shown=$3 endkey=$4 argument=${5:-} dir out calls=execve,poll,ppoll
    dir=$(folder_for "$name")
    out="$WORK/$name.strace"
    [ -z "$argument" ] || calls+=,read
    tm new-session -d -s "$name" -x 80 -y 25 \
        "cd '$dir' && TERM=xterm-256color LANG=C.UTF-8 exec strace -f --seccomp-bpf -ttt -e trace=$calls -o '$out' '$program' $argument"
    wait_for 200 shows "$name" "$shown" || { echo "process.sh: $program showed nothing under strace" >&2; exit 1; }
    sleep 0.2
    key "$name" "$endkey"
    wait_for 200 gone "$name" || tm kill-session -t "$name"
    awk '
        / execve\(/ && !start { start = $2 }
        / read\(0, / && !done { done = $2 }
        / poll\(/ && !done {
            if (match($0, /\], [0-9]+, -?[0-9]+\)/)) {
                n = split(substr($0, RSTART, RLENGTH), f, /[ ,)]+/)
                if (f[n - 1] + 0 != 0) { done = $2 }
            }
        }
        END { if (start && done) printf "%.3f\n", (done - start) * 1000 }' "$out"
}
# An empty LifeLines database in $WORK/lifelines; false where llines is
# not installed.
lifelines_database() {
    command -v llines >/dev/null || return 1
    tm new-session -d -s lldb -x 80 -y 25 "cd '$WORK' && TERM=xterm-256color LANG=C.UTF-8 exec llines '$WORK/lifelines'"
    wait_for 200 shows lldb "create a database" || return 1
    key lldb y
    wait_for 200 shows lldb "Main Menu" || return 1
    key lldb q
    wait_for 200 gone lldb || tm kill-session -t lldb
}
lifelines=
if part startup; then
    if lifelines_database; then
        lifelines="$WORK/lifelines"
    else
        echo "process.sh: llines (Debian package lifelines) is not installed: its start-up is not measured" >&2
    fi
fi
part startup &&
for run in $(seq "$RUNS"); do
    program=$(startup_ms "st$run" "$VELMORA" "VELMORA (TM) Main Menu" Escape)
    echo "startup_ms $program"
    [ -n "${VELMORA_ECHO_FLOOR:-}" ] || continue
    floor=$(startup_ms "sf$run" "$VELMORA_ECHO_FLOOR" "................" q)
    echo "startup_floor_ms $floor"
    awk -v a="$program" -v b="$floor" 'BEGIN {printf "startup_above_floor_ms %.3f\nstartup_ratio %.3f\n", a - b, a / b}'
    [ -n "$lifelines" ] || continue
    peer=$(startup_ms "sl$run" llines "LifeLines -- Main Menu" q "$lifelines")
    echo "startup_lifelines_ms $peer"
    awk -v a="$program" -v b="$peer" 'BEGIN {printf "startup_lifelines_ratio %.3f\n", a / b}'
done >"$WORK/startup.txt"
part startup &&
for name in startup_ms startup_floor_ms startup_above_floor_ms startup_ratio startup_lifelines_ms \
    startup_lifelines_ratio; do
    grep -q "^$name " "$WORK/startup.txt" || continue
    echo "$name $(awk -v n="$name" '$1 == n {print $2}' "$WORK/startup.txt" | median)"
done

# The idling sessions start only now, and what follows waits for them to
# be set up: copying the trees and reading the full table would share the
# host with what is timed.
idle_job=
if part idle; then
    idle >"$WORK/idle.txt" &
    idle_job=$!
    wait_for 600 test -e "$WORK/idle.ready" || { echo "process.sh: the idling sessions did not start" >&2; exit 1; }
fi

# --- CPU per key in the terminal and bytes per key: a session per run.
bytes_of() { stat -c %s "$1"; }

# The floor of this machine: a program that only echoes a key, in a
# session of its own beside the program's. What the kernel spends on a key
# in a terminal (the poll, the read, the write and the wake-ups) changes
# with the load of the host from second to second, so the floor takes the
# same keys as the program, each key sent to the floor and then to the
# program; the program's figure less that floor is what the program adds.
start_floor() {
    tm new-session -d -s "floor$1" -x 80 -y 25 "exec '$VELMORA_ECHO_FLOOR'"
    sleep 0.3
    tm display -p -t "floor$1" '#{pane_pid}'
}

# keys_cpu NAME RUN SESSION PID COUNT KEY...: prints cpu_key_NAME_us and,
# with the floor, cpu_key_floor_NAME_us and above_floor_NAME_us
keys_cpu() {
    local name=$1 run=$2 s=$3 pid=$4 floor="" us both
    shift 4
    if [ -n "${floor_pid:-}" ]; then
        both=$(cpu_per_key "$s" "$pid" "floor$run" "$floor_pid" "$@")
        us=${both% *} floor=${both#* }
        echo "cpu_key_floor_${name}_us $floor"
    else
        us=$(cpu_per_key "$s" "$pid" "" "" "$@")
    fi
    echo "cpu_key_${name}_us $us"
    [ -z "$floor" ] || awk -v a="$us" -v b="$floor" -v n="$name" 'BEGIN {printf "above_floor_%s_us %.1f\n", n, a - b}'
}

# measure_key SESSION PID PIPEFILE KEY...: bytes written to the terminal for
# the key(s)
measure_bytes() {
    local s=$1 pid=$2 file=$3 before
    shift 3
    settle "$pid"
    sleep 0.1
    before=$(bytes_of "$file")
    key "$s" "$@"
    settle "$pid"
    sleep 0.1
    echo $(($(bytes_of "$file") - before))
}

# cpu_per_key SESSION PID FLOORSESSION FLOORPID COUNT KEY...: the keys sent
# COUNT times, one at a time, each first to the floor's session (when one
# is named) and then to the program's; microseconds of CPU per key of the
# program, then of the floor
cpu_per_key() {
    local s=$1 pid=$2 fs=$3 fpid=$4 count=$5 c0 f0=0 f1=0 i
    shift 5
    [ -z "$fs" ] || settle "$fpid"
    settle "$pid"
    [ -z "$fs" ] || f0=$(cpu_ns "$fpid")
    c0=$(cpu_ns "$pid")
    for i in $(seq "$count"); do
        for k in "$@"; do
            if [ -n "$fs" ]; then
                key "$fs" "$k"
                sleep 0.005
            fi
            key "$s" "$k"
            sleep 0.005
        done
    done
    [ -z "$fs" ] || { settle "$fpid"; f1=$(cpu_ns "$fpid"); }
    settle "$pid"
    awk -v ns=$(($(cpu_ns "$pid") - c0)) -v fns=$((f1 - f0)) -v n=$((count * $#)) -v both="$fs" \
        'BEGIN {printf "%.1f", ns / n / 1000; if (both != "") printf " %.1f", fns / n / 1000; printf "\n"}'
}

# The keys are measured on one processor: tmux, the senders of the keys, the
# program and its floor. Where each would run otherwise changes from run to
# run, and a wake-up from another processor costs more than one on the
# same, on a virtual machine by tens of microseconds, which made the figures
# of one run differ from the next by as much as the program adds.
pin_keys() {
    command -v taskset >/dev/null || return 0
    local cpu server
    cpu=$(($(nproc) - 1))
    taskset -pc "$cpu" $$ >/dev/null
    # A tmux server started from here on inherits it; one running is moved.
    server=$(tm display -p '#{pid}' 2>/dev/null) || true
    [ -z "$server" ] || taskset -apc "$cpu" "$server" >/dev/null
}

: >"$WORK/keys.txt"
part keys && pin_keys &&
for run in $(seq "$RUNS"); do
    s="k$run"
    pid=$(start "$s")
    pipe="$WORK/pipe-$run"
    : >"$pipe"
    tm pipe-pane -o -t "$s" "cat >> '$pipe'"
    sleep 0.2
    floor_pid=
    [ -z "${VELMORA_ECHO_FLOOR:-}" ] || floor_pid=$(start_floor "$run")
    {
        echo "bytes_menu_move $(measure_bytes "$s" "$pid" "$pipe" Down)"
        keys_cpu menu "$run" "$s" "$pid" 50 Down
        open_browser "$s" "$pid"
        key "$s" F10
        settle "$pid"
        echo "bytes_browser_screen $(measure_bytes "$s" "$pid" "$pipe" w)"
        echo "bytes_browser_move $(measure_bytes "$s" "$pid" "$pipe" Down)"
        keys_cpu browser "$run" "$s" "$pid" 25 Down Up
        key "$s" F2
        settle "$pid"
        echo "bytes_form_char $(measure_bytes "$s" "$pid" "$pipe" x)"
        keys_cpu form "$run" "$s" "$pid" 25 x BSpace
        key "$s" Escape
        key "$s" Escape
        settle "$pid"
        # The all-records report of the full table to PRINTER.TXT.
        c0=$(cpu_ns "$pid")
        for k in F9 r p y; do
            key "$s" "$k"
            settle "$pid"
        done
        wait_for 400 shows "$s" "Genealogy" || true
        settle "$pid"
        awk -v ns=$(($(cpu_ns "$pid") - c0)) 'BEGIN {printf "report_terminal_cpu_ms %.2f\n", ns / 1e6}'
        [ -s "$WORK/$s/PRINTER.TXT" ] || echo "process.sh: no PRINTER.TXT after the report" >&2
    } >>"$WORK/keys.txt"
    tm kill-session -t "$s"
    [ -z "$floor_pid" ] || tm kill-session -t "floor$run"
done
awk '{print $1}' "$WORK/keys.txt" | awk '!seen[$0]++' | while read -r name; do
    echo "$name $(awk -v n="$name" '$1 == n {print $2}' "$WORK/keys.txt" | median)"
done

# --- Keys and the report on the terminal platform, in the process.
if [ -n "${VELMORA_BENCH_TERMINAL:-}" ] && part terminal; then
    dir=$(folder_for terminal-bench)
    tm new-session -d -s tb -x 80 -y 25 \
        "cd '$dir' && TERM=xterm-256color LANG=C.UTF-8 '$VELMORA_BENCH_TERMINAL' --benchmark_repetitions=$((RUNS < 2 ? 2 : RUNS)) --benchmark_report_aggregates_only=true --benchmark_out='$WORK/terminal.json' --benchmark_out_format=json >/dev/null 2>&1"
    wait_for 6000 gone tb || tm kill-session -t tb
    awk '
        function ms(v, unit) { return unit == "ns" ? v / 1e6 : unit == "us" ? v / 1e3 : unit == "s" ? v * 1e3 : v }
        /"name":/ { name = $2; gsub(/[",]/, "", name); keys = 1 }
        /"real_time":/ { real = $2 + 0 }
        /"cpu_time":/ { cpu = $2 + 0 }
        /"time_unit":/ { unit = $2; gsub(/[",]/, "", unit) }
        /"keys":/ { keys = $2 + 0 }
        /^ *}/ && name ~ /_median$/ {
            if (name ~ /^TerminalMainMenuMove/) printf "term_key_menu_us %.1f\n", ms(cpu, unit) * 1000 / keys
            if (name ~ /^TerminalBrowserMove/) printf "term_key_browser_us %.1f\n", ms(cpu, unit) * 1000 / keys
            if (name ~ /^TerminalAllRecordsReport/) printf "term_report_cpu_ms %.2f\nterm_report_real_ms %.2f\n", ms(cpu, unit), ms(real, unit)
            name = ""
        }' "$WORK/terminal.json" 2>/dev/null || true
fi

if [ -n "$idle_job" ]; then
    wait "$idle_job"
    cat "$WORK/idle.txt"
fi
