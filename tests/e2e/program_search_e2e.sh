#!/usr/bin/env bash
# Where File Spelling finds SPELL.EXE, with the built quillet started through
# a symlink in another folder and a PATH that leads to neither: the checker
# beside the real executable runs (the link resolved), and a SPELL.EXE
# planted in the current folder, as a folder of received files may hold
# one, does not.
source "$(dirname "$0")/tmux_lib.sh"

[ -x "$bin_dir/SPELL.EXE" ] || { echo "no SPELL.EXE in $bin_dir"; exit 77; }

mkdir "$work_dir/links"
ln -s "$bin_dir/quillet" "$work_dir/links/ql"
printf '#!/bin/sh\necho ran > "%s/planted-ran"\n' "$work_dir" > "$work_dir/SPELL.EXE"
chmod 755 "$work_dir/SPELL.EXE"

socket="$socket_base-1"
tmx new-session -d -s main -x 80 -y 25 \
    "cd '$work_dir' && PATH=:/usr/bin:/bin TERM=xterm-256color links/ql story.txt; echo EXIT-STATUS=\$?; sleep 30" ||
    { echo "tmux could not start a session"; exit 1; }

wait_for "New File" || fail "no new document"
send -l "The quikc fox."
wait_for "quikc fox." || fail "typing is not shown"
send Escape
wait_for "COMMAND:" || fail "no COMMAND menu"
send -l "F"
wait_for "FILE:" || fail "no FILE menu"
send -l "S"
wait_for "Check spelling of File <story.txt>:" || fail "no Spelling prompt"
send Enter

wait_for "SPELL: Ignore Change Add_to_Dictionary ExitSpell" 20 ||
    fail "the checker beside the executable did not run"
[ -e "$work_dir/planted-ran" ] && fail "the SPELL.EXE in the current folder ran"

send -l "E"
for ((i = 0; i < 100; i++)); do
    screen_text | grep -qF "SPELL:" || break
    sleep 0.05
done
send Escape
wait_for "COMMAND:" || fail "no COMMAND menu after the correction mode"
send -l "Q"
wait_for "EXIT-STATUS=0" || fail "Quit did not end the program with status 0"
[ -e "$work_dir/planted-ran" ] && fail "the SPELL.EXE in the current folder ran"
echo "program search e2e passed"
