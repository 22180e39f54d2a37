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

# A terminal that is too small is refused with a clear message and status 1.
start_quillet 30 25
wait_for "EXIT-STATUS=1" || fail "a 30-column terminal was not refused"
screen_text | grep -qF "Quillet needs a terminal of at" || fail "no size message"
echo "startup e2e passed"
