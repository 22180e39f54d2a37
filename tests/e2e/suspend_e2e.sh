#!/usr/bin/env bash
# quillet stopped from outside (kill -TSTP) under a shell with job control:
# it gives the terminal back before it stops (the shell's own screen, keys
# as the shell expects them), and on fg takes it again, shows the document
# as it was and goes on taking keys. The stop is made by quillet itself in
# its normal flow, so that it gives back everything it asked the terminal
# for, not only curses' part.
source "$(dirname "$0")/tmux_lib.sh"

printf 'first line of the notes\r\nsecond line\r\nthird line\r\n\x1a' > "$work_dir/NOTES.txt"
start_session 80 25 "cd '$work_dir' && PS1='shell> ' bash --norc --noprofile -i"
wait_for "shell>" || fail "no shell prompt"
send "PATH='$bin_dir':/usr/bin:/bin TERM=xterm-256color '$bin_dir/quillet' NOTES" Enter
wait_for "first line of the notes" || fail "the document did not open"
[ "$(tmx display-message -p -t main '#{alternate_on}')" = "1" ] || fail "quillet is not on the alternate screen"

# The pane runs sh, which runs the shell, which runs quillet.
pane_pid=$(tmx list-panes -t main -F '#{pane_pid}')
shell_pid=$(pgrep -P "$pane_pid" -x bash | head -n 1)
child=$(pgrep -P "$shell_pid" -x quillet | head -n 1)
[ -n "$child" ] || fail "no quillet process"
kill -s TSTP "$child"
wait_for "Stopped" || fail "quillet did not stop"
[ "$(tmx display-message -p -t main '#{alternate_on}')" = "0" ] ||
    fail "the terminal was left in the alternate screen while quillet was stopped"
# The shell gets the terminal as it had it: what is typed echoes as typed.
send "echo back-at-the-shell" Enter
wait_for "back-at-the-shell" || fail "the shell does not take keys while quillet is stopped"

send "fg" Enter
wait_for "first line of the notes" || fail "the document is not shown again after fg"
[ "$(tmx display-message -p -t main '#{alternate_on}')" = "1" ] || fail "quillet did not take the alternate screen again"
# Keys still reach it: Down, then typing in overtype mode.
send Down
send -l "X"
wait_for "Xecond line" || fail "quillet does not take keys after fg"
