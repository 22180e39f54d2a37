#!/usr/bin/env bash
# A UTF-8 document in a real terminal: opened, an e acute typed into it in
# UTF-8, and written back. The file keeps every other byte as it was (the
# accents, the curly quotes, the CJK and the emoji) and gains the two bytes
# of the e acute where it was typed.
source "$(dirname "$0")/tmux_lib.sh"

doc="$work_dir/notes.txt"
printf 'Caf\xc3\xa9 \xe2\x80\x9cquoted\xe2\x80\x9d\r\n\xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80 end\r\n' > "$doc"

start_session 80 25 "cd '$work_dir' && PATH='$bin_dir':/usr/bin:/bin LC_ALL=C.UTF-8 TERM=xterm-256color '$bin_dir/quillet' notes.txt"
wait_for "quoted" || fail "the document is not shown"
# Insert mode, then the cursor after "Caf" and an e acute typed before the
# one already there.
send Insert
send Right Right Right
send -l "$(printf '\xc3\xa9')"
wait_for "$(printf 'Caf\xc3\xa9\xc3\xa9')" || fail "the typed e acute is not shown"
send Escape
wait_for "COMMAND:" || fail "no COMMAND menu"
send -l "F"
wait_for "FILE:" || fail "no FILE menu"
send -l "W"
wait_for "Write to File" || fail "no Write prompt"
send Enter

expected=$(mktemp)
printf 'Caf\xc3\xa9\xc3\xa9 \xe2\x80\x9cquoted\xe2\x80\x9d\r\n\xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80 end\r\n' > "$expected"
for ((i = 0; i < 100; i++)); do
    head -c "$(stat -c %s "$expected")" "$doc" | cmp -s - "$expected" && break
    sleep 0.05
done
head -c "$(stat -c %s "$expected")" "$doc" | cmp -s - "$expected" || {
    od -c "$doc" | head
    rm -f "$expected"
    fail "the written file is not the document with the e acute"
}
rm -f "$expected"
echo "unicode document e2e passed"
