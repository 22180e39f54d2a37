#!/usr/bin/env bash
# In a real 80x25 terminal: records a keystroke macro on Shift-F2, replays
# it three times with Esc 3 Shift-F2, opens help with ? in the COMMAND menu,
# goes to the next page and leaves help again.
source "$(dirname "$0")/tmux_lib.sh"

# Esc followed at once by a letter or digit is read as an Alt key, so every
# key after Esc waits until the COMMAND menu is on the screen.
command_menu() {
    send Escape
    wait_for "COMMAND: Appear" || fail "the COMMAND menu did not open"
}

# The first row of the screen.
first_row() { screen_text | head -n 1; }

# The help pages live in the built QL.OVL; keep a copy in the work folder so
# nothing here can change the one in the build.
cp "$bin_dir/QL.OVL" "$work_dir/QL.OVL" || fail "no built QL.OVL in $bin_dir"

start_quillet 80 25
wait_for "Type ? for help" || fail "no banner"

command_menu
send m
wait_for "Recording keystrokes. Type function key (shifted or not) to end macro." || fail "recording did not start"
send -l abc
# tmux sends Shift-F2 as the xterm sequence Esc [ 1 ; 2 Q.
send S-F2
wait_for "Macro assigned to F12" || fail "Shift-F2 did not end the recording"
[[ "$(first_row)" == "abc"* ]] || fail "the recorded keys were not carried out"

command_menu
send 3
wait_for "Repeat: 3" || fail "no repeat prompt"
send S-F2
wait_for "abcabcabcabc" || fail "Esc 3 Shift-F2 did not replay the macro three times"
sleep 0.3
[[ "$(first_row)" == "abcabcabcabc "* || "$(first_row)" == "abcabcabcabc" ]] || fail "the macro ran more than three times"

command_menu
send '?'
wait_for "HELP: ExitHelp Index Keyboard Macros Next Prev" || fail "? did not open help"
wait_for "page 2" || fail "? on Appear did not show page 2"
send n
wait_for "page 3" || fail "Next did not go to page 3"
send e
for ((i = 0; i < 200; i++)); do
    screen_text | grep -qF "HELP:" || break
    sleep 0.05
done
screen_text | grep -qF "HELP:" && fail "ExitHelp did not leave help"
[[ "$(first_row)" == "abcabcabcabc"* ]] || fail "the document was not drawn again after help"
echo "macros e2e passed"
