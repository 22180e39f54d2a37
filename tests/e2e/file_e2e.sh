#!/usr/bin/env bash
# A document named on the command line is opened in a real terminal,
# changed, written with Esc F W Enter, and the program quits; the file then
# holds exactly the changed text, the end mark and (Remember being on) the
# settings record.
source "$(dirname "$0")/tmux_lib.sh"

doc="$work_dir/letter.txt"
printf 'first line\r\n\tindented\r\n' > "$doc"

start_quillet 80 25 letter.txt
wait_for "first line" || fail "the document is not shown"
wait_for "        indented" || fail "the leading tab is not expanded"

# Overtype mode (the default): the first three characters are replaced.
send -l "New"
wait_for "Newst line" || fail "typing is not shown"

send Escape
wait_for "COMMAND:" || fail "no COMMAND menu"
send -l "F"
wait_for "FILE:" || fail "no FILE menu"
send -l "W"
wait_for "Write to File <letter.txt>:" || fail "no Write prompt with the document's name"
send Enter

expected="$work_dir/expected"
printf 'Newst line\r\n\tindented\r\n\032' > "$expected"
size=$(stat -c %s "$expected")
for ((i = 0; i < 200; i++)); do
    if head -c "$size" "$doc" | cmp -s - "$expected"; then break; fi
    sleep 0.05
done
head -c "$size" "$doc" | cmp -s - "$expected" || { od -c "$doc" | head; fail "the written text differs"; }

actual_size=$(stat -c %s "$doc")
if [ "$actual_size" -ne "$size" ]; then
    [ "$actual_size" -eq $((size + 610)) ] || fail "unexpected file size $actual_size"
    [ "$(tail -c 610 "$doc" | head -c 6)" = "QL1.04" ] || fail "the trailer is not a settings record"
fi

# Written, so Quit asks nothing and ends the program with status 0.
send Escape
wait_for "COMMAND:" || fail "no COMMAND menu before quitting"
send -l "Q"
wait_for "EXIT-STATUS=0" || fail "Quit did not end the program with status 0"
head -c "$size" "$doc" | cmp -s - "$expected" || fail "quitting changed the file"
echo "file e2e passed"
