#!/usr/bin/env bash
# quillet starts in a real 80x25 and 40x25 terminal, shows its banner, and
# answers a key that belongs to no command with "Not implemented!".
source "$(dirname "$0")/tmux_lib.sh"

for cols in 80 40; do
    start_quillet "$cols" 25
    wait_for "Type ? for help" || fail "no banner at $cols columns"
    send M-a
    wait_for "Not implemented!" || fail "Alt-A did not post Not implemented! at $cols columns"
done

# Idle, the program sleeps in the kernel: no CPU time passes in a second.
start_quillet 80 25
wait_for "Type ? for help" || fail "no banner"
pane_pid=$(tmx list-panes -t main -F '#{pane_pid}')
pid=$(pgrep -P "$pane_pid" -f quillet | head -n 1)
[ -n "$pid" ] || fail "no quillet process"
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(cpu_ticks)
sleep 1
after=$(cpu_ticks)
[ $((after - before)) -le 2 ] || fail "quillet used $((after - before)) ticks of CPU while idle"

# A terminal that is too small is refused with a clear message and status 1.
start_quillet 30 25
wait_for "EXIT-STATUS=1" || fail "a 30-column terminal was not refused"
screen_text | grep -qF "Quillet needs a terminal of at" || fail "no size message"
echo "startup e2e passed"
