#!/usr/bin/env bash
# The spelling round trip in a real terminal: a typed sentence is handed to
# the built SPELL.EXE with Esc F S Enter; the checker starts quillet again in
# the SPELL correction mode, where one word is changed, one added to the
# dictionary and the last mark dropped with ExitSpell; the document is then
# written. The file holds the corrected text and ADDDICT.SPL the added word.
# Two more runs follow, a word added in the second: the third run, after
# the second emptied ADDDICT.SPL, questions neither added word.
source "$(dirname "$0")/tmux_lib.sh"

[ -x "$bin_dir/SPELL.EXE" ] || { echo "no SPELL.EXE in $bin_dir"; exit 77; }

# The checker keeps the added words beside its DICTNARY.SPL: a private copy
# of the programs keeps them out of the build's bin folder.
private_bin=$(mktemp -d /tmp/quillet-e2e-bin-XXXXXX)
trap 'cleanup; rm -rf "$private_bin"' EXIT
cp "$bin_dir/quillet" "$bin_dir/SPELL.EXE" "$bin_dir/DICTNARY.SPL" "$bin_dir/QL.OVL" "$private_bin/"
bin_dir=$private_bin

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

# spell_run: File Spelling of story.txt; waits for the correction mode.
spell_run() {
    send Escape
    wait_for "COMMAND:" || fail "$1: no COMMAND menu"
    send -l "F"
    wait_for "FILE:" || fail "$1: no FILE menu"
    send -l "S"
    wait_for "Check spelling of File <story.txt>:" || fail "$1: no Spelling prompt"
    send Enter
    wait_for "SPELL: Ignore Change Add_to_Dictionary ExitSpell" 20 || fail "$1: no correction mode"
}

# Run 2: jumpd, added in run 1, is accepted; lazzy is added. That first
# addition empties ADDDICT.SPL.
spell_run "run 2"
[ "$(cat "$private_bin/USERDICT.SPL")" = "jumpd" ] || fail "run 2: USERDICT.SPL does not hold jumpd"
send -l "A"
for ((i = 0; i < 200; i++)); do
    cmp -s <(printf 'lazzy\r\n') "$work_dir/ADDDICT.SPL" && break
    sleep 0.05
done
cmp -s <(printf 'lazzy\r\n') "$work_dir/ADDDICT.SPL" || fail "run 2: ADDDICT.SPL does not hold lazzy alone"
for ((i = 0; i < 100; i++)); do
    screen_text | grep -qF "SPELL:" || break
    sleep 0.05
done
screen_text | grep -qF "SPELL:" && fail "run 2: a word other than lazzy was questioned"

# Run 3, with one new misspelling on a line below (End goes to the end of
# the document): it is the only word questioned, so the Change lands on it.
send End
send -l "wrold"
wait_for "wrold" || fail "run 3: typing is not shown"
spell_run "run 3"
send -l "C"
wait_for "Change to:" || fail "run 3: no Change to prompt"
send -l "world"
send Enter
wait_for "world" || fail "run 3: the change is not shown"
screen_text | grep -qF "The quick fox jumpd over the lazzy dog." ||
    fail "run 3: an added word was questioned again"
for ((i = 0; i < 100; i++)); do
    screen_text | grep -qF "SPELL:" || break
    sleep 0.05
done
screen_text | grep -qF "SPELL:" && fail "run 3: an added word was questioned again"
printf 'jumpd\nlazzy\n' | cmp -s - "$private_bin/USERDICT.SPL" ||
    { od -c "$private_bin/USERDICT.SPL"; fail "USERDICT.SPL does not hold both added words"; }

send Escape
wait_for "COMMAND:" || fail "no COMMAND menu after run 3"
send -l "F"
wait_for "FILE:" || fail "no FILE menu after run 3"
send -l "W"
wait_for "Write to File <story.txt>:" || fail "the document did not keep its name after run 3"
send Enter
printf 'The quick fox jumpd over the lazzy dog.\r\nworld\r\n\032' > "$expected"
size=$(stat -c %s "$expected")
for ((i = 0; i < 200; i++)); do
    if head -c "$size" "$doc" 2>/dev/null | cmp -s - "$expected"; then break; fi
    sleep 0.05
done
head -c "$size" "$doc" | cmp -s - "$expected" || { od -c "$doc" | head; fail "run 3: the written text differs"; }

# Nothing was left unsaved: Quit ends at once.
send Escape
wait_for "COMMAND:" || fail "no COMMAND menu before quitting"
send -l "Q"
wait_for "EXIT-STATUS=0" || fail "Quit did not end the program with status 0"
echo "spelling e2e passed"
