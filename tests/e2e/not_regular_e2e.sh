#!/usr/bin/env bash
# A FIFO or an endless device given as the document hung quillet with a
# blank screen, deaf to keys. Both are refused at once with "Not a regular
# file", and the program goes on as with a new document: it takes keys and
# quits.
source "$(dirname "$0")/tmux_lib.sh"

mkfifo "$work_dir/pipe.txt"
ln -s /dev/zero "$work_dir/zero.txt"
for name in pipe.txt zero.txt; do
    start_quillet 80 25 "$name"
    wait_for "Not a regular file" || fail "$name: no refusal"
    send -l "typed"
    wait_for "typed" || fail "$name: keys are not taken"
    send Escape
    wait_for "COMMAND:" || fail "$name: no COMMAND menu"
    send -l "Q"
    wait_for "Save file before quitting?" || fail "$name: Quit does not ask"
    send -l "N"
    wait_for "EXIT-STATUS=0" || fail "$name: Quit did not end the program"
done
[ -p "$work_dir/pipe.txt" ] || fail "the pipe was replaced"
echo "not regular e2e passed"
