#!/usr/bin/env bash
# Characters beyond ASCII typed in a real terminal reach a prompt whole: a
# file name with an e acute, sent in UTF-8 under a UTF-8 locale and as the
# one Latin-1 byte under a single-byte locale, names the file written in
# UTF-8 either way.
source "$(dirname "$0")/tmux_lib.sh"

e_acute=$(printf '\xc3\xa9')
name="caf$e_acute.txt"

# wait_for_echo: waits until the Write prompt shows the name, its e acute
# as itself or as its stand-in, in one cell.
wait_for_echo() {
    local i
    for ((i = 0; i < 200; i++)); do
        screen_text | grep -qE "Write to File.*: caf(e|$e_acute)\.txt" && return 0
        sleep 0.05
    done
    return 1
}

# open_write_prompt LOCALE: a new document, "Text" typed, and the Write
# prompt open, under LOCALE.
open_write_prompt() {
    start_session 80 25 "cd '$work_dir' && PATH='$bin_dir':/usr/bin:/bin LC_ALL=$1 TERM=xterm-256color '$bin_dir/quillet'"
    sleep 1
    send -l "Text"
    wait_for "Text" || fail "typing is not shown ($1)"
    send Escape
    wait_for "COMMAND:" || fail "no COMMAND menu ($1)"
    send -l "F"
    wait_for "FILE:" || fail "no FILE menu ($1)"
    send -l "W"
    wait_for "Write to File" || fail "no Write prompt ($1)"
}

open_write_prompt C.UTF-8
send -l "caf$e_acute.txt"
wait_for_echo || fail "the name is not echoed with one cell for the e acute (UTF-8)"
send Enter
wait_for_file "$work_dir/$name" || { ls "$work_dir"; fail "no file named caf\u00e9.txt from UTF-8 input"; }
head -c 6 "$work_dir/$name" | cmp -s - <(printf 'Text\r\n') || fail "the file does not hold the text"
rm -f "$work_dir/$name"

# A single-byte locale: the terminal sends e acute as the byte 0xE9.
open_write_prompt C
send -l "caf"
send -H e9
send -l ".txt"
wait_for_echo || fail "the name is not echoed with one cell for the e acute (Latin-1)"
send Enter
wait_for_file "$work_dir/$name" || { ls "$work_dir"; fail "no file named caf\u00e9.txt from Latin-1 input"; }
echo "unicode keys e2e passed"
