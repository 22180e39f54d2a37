#!/usr/bin/env bash
# In a real 80x25 terminal: types a paragraph with word wrap on, marks a
# block with Esc and cursor keys, cuts it and pastes it further down, then
# undoes and redoes the paste.
source "$(dirname "$0")/tmux_lib.sh"

# Esc followed at once by a letter is read as an Alt key, so every key after
# Esc waits until the menu it opens is on the screen.
menu_key() {
    local title=$1 key=$2
    wait_for "$title" || fail "the menu $title did not open"
    send -l "$key"
}

row() { screen_text | sed -n "${1}p"; }

start_quillet 80 25
wait_for "Type ? for help" || fail "no banner"

send Escape; menu_key "COMMAND: " a; menu_key "APPEAR: " w
wait_for " Wrap" || fail "word wrap did not switch on"

send -l "The quick brown fox jumps over the lazy dog while the patient cat watches from the old garden wall."
send Enter
send -l "Second paragraph."
wait_for "Second paragraph." || fail "typing did not show"
# A character typed at column 65 (the default margin) wraps its word.
[[ "$(row 1)" == "The quick brown fox jumps over the lazy dog while the patient" ]] ||
    fail "the first row did not wrap before the margin: '$(row 1)'"
[[ "$(row 2)" == "cat watches from the old garden wall." ]] || fail "the wrapped word did not move down: '$(row 2)'"

# Mark the first two lines from the start of the document and cut them.
send Home
send Escape; wait_for "COMMAND: " || fail "no COMMAND menu"
send Down Down
wait_for "BLOCK: " || fail "cursor keys did not start a block"
send -l c
wait_for "Second paragraph." || fail "the screen was lost"
[[ "$(row 1)" == "Second paragraph." ]] || fail "the block was not cut: '$(row 1)'"

# Paste it below the remaining line.
send Down
send Escape; menu_key "COMMAND: " p
sleep 0.3
[[ "$(row 1)" == "Second paragraph." ]] || fail "row 1 changed: '$(row 1)'"
[[ "$(row 2)" == "The quick brown fox jumps over the lazy dog while the patient" ]] ||
    fail "the paste did not bring the block back: '$(row 2)'"
[[ "$(row 3)" == "cat watches from the old garden wall." ]] || fail "the paste lost a line: '$(row 3)'"

# Ctrl-Z takes the paste back, Ctrl-Y puts it in again: the terminal hands
# both keys over instead of stopping the program.
send C-z
sleep 0.3
[[ "$(row 2)" != "The quick brown fox jumps over the lazy dog while the patient" ]] ||
    fail "Ctrl-Z did not undo the paste: '$(row 2)'"
[[ "$(row 1)" == "Second paragraph." ]] || fail "undo changed row 1: '$(row 1)'"
send C-y
sleep 0.3
[[ "$(row 2)" == "The quick brown fox jumps over the lazy dog while the patient" ]] ||
    fail "Ctrl-Y did not redo the paste: '$(row 2)'"
echo "editing e2e passed"
