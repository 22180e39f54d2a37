#!/usr/bin/env bash
# The spelling round trip in a real terminal: a typed sentence is handed to
# the built SPELL.EXE with Esc F S Enter; the checker starts quillet again in
# the SPELL correction mode, where one word is changed, one added to the
# dictionary and the last mark dropped with ExitSpell; the document is then
# written. The file holds the corrected text and ADDDICT.SPL the added word.
source "$(dirname "$0")/tmux_lib.sh"

[ -x "$bin_dir/SPELL.EXE" ] || { echo "no SPELL.EXE in $bin_dir"; exit 77; }

# A DICTNARY.SPL in the work folder makes quillet write its additions there
# (and not beside the build's own SPELL.EXE); the checker reads them back.
printf '# test word list\n' > "$work_dir/DICTNARY.SPL"

start_quillet 80 25 story.txt
wait_for "New File" || fail "no new document"
# Two misspellings to correct, and a third one left for ExitSpell.
send -l "The quikc fox jumpd over the lazzy dog."
wait_for "lazzy dog." || fail "typing is not shown"

send Escape
wait_for "COMMAND:" || fail "no COMMAND menu"
send -l "F"
wait_for "FILE:" || fail "no FILE menu"
send -l "S"
wait_for "Check spelling of File <story.txt>:" || fail "no Spelling prompt with the document's name"
send Enter

# SPELL.EXE runs in quillet's place and starts it again on the marked copy.
wait_for "SPELL: Ignore Change Add_to_Dictionary ExitSpell" 20 || fail "no correction mode after the checker"
screen_text | grep -qF "The" || fail "the document is not shown in the correction mode"

send -l "C"
wait_for "Change to:" || fail "no Change to prompt"
send -l "quick"
send Enter
wait_for "The quick fox" || fail "the change is not shown"
wait_for "SPELL: Ignore Change Add_to_Dictionary ExitSpell" || fail "no menu for the second word"

send -l "A"
# The word is written at once; then the third mark comes, which ExitSpell
# drops with every other one.
for ((i = 0; i < 200; i++)); do
    [ -s "$work_dir/ADDDICT.SPL" ] && break
    sleep 0.05
done
[ -s "$work_dir/ADDDICT.SPL" ] || fail "Add_to_Dictionary wrote no ADDDICT.SPL"
wait_for "SPELL: Ignore Change Add_to_Dictionary ExitSpell" || fail "no menu for the third word"
send -l "E"
for ((i = 0; i < 100; i++)); do
    screen_text | grep -qF "SPELL:" || break
    sleep 0.05
done
screen_text | grep -qF "SPELL:" && fail "the correction mode did not end"

send Escape
wait_for "COMMAND:" || fail "no COMMAND menu after correcting"
send -l "F"
wait_for "FILE:" || fail "no FILE menu after correcting"
send -l "W"
wait_for "Write to File <story.txt>:" || fail "the document did not keep its name"
send Enter

doc="$work_dir/story.txt"
expected="$work_dir/expected"
printf 'The quick fox jumpd over the lazzy dog.\r\n\032' > "$expected"
size=$(stat -c %s "$expected")
for ((i = 0; i < 200; i++)); do
    if head -c "$size" "$doc" 2>/dev/null | cmp -s - "$expected"; then break; fi
    sleep 0.05
done
head -c "$size" "$doc" | cmp -s - "$expected" || { od -c "$doc" | head; fail "the written text differs"; }

# Remember is on by default: the settings follow, with no hand-off flag.
[ "$(stat -c %s "$doc")" -eq $((size + 610)) ] || fail "unexpected file size $(stat -c %s "$doc")"
state=$(tail -c 610 "$doc" | od -An -t d2 -j 53 -N 2 | tr -d ' ')
[ "$state" = "0" ] || fail "the written document still carries the hand-off flag ($state)"

printf 'jumpd\r\n' | cmp -s - "$work_dir/ADDDICT.SPL" || { od -c "$work_dir/ADDDICT.SPL"; fail "ADDDICT.SPL does not hold the added word"; }

# The checker's marked copy is gone: only the expected files are left.
left=$(cd "$work_dir" && ls | sort | tr '\n' ' ')
[ "$left" = "ADDDICT.SPL DICTNARY.SPL expected story.txt " ] || fail "unexpected files: $left"

# Nothing was left unsaved: Quit ends at once.
send Escape
wait_for "COMMAND:" || fail "no COMMAND menu before quitting"
send -l "Q"
wait_for "EXIT-STATUS=0" || fail "Quit did not end the program with status 0"
echo "spelling e2e passed"
