#!/usr/bin/env bash
# Keys in a real terminal: a burst of cursor keys while the program is
# busy; the modified keys asked for at start and given back at the end
# (Ctrl-Enter through tmux's extended keys, in the text and at the pause
# between printer sheets); the progressive keyboard form pushed only when
# the terminal answers the query, and popped at the end and around a
# program switch.
source "$(dirname "$0")/tmux_lib.sh"

# tmux passes on Ctrl-Enter only to a program that asked for modified keys,
# and only with its extended-keys option on.
printf 'set -g extended-keys on\n' > "$work_dir/tmux.conf"
tmx() { tmux -L "$socket" -f "$work_dir/tmux.conf" "$@"; }

# start_logged COLUMNS ROWS [ARGS...]: as start_quillet, but everything the
# program writes to the terminal is also kept in $work_dir/output.log.
start_logged() {
    local cols=$1 rows=$2; shift 2
    rm -f "$work_dir/output.log"
    start_session "$cols" "$rows" \
        "cd '$work_dir' && sleep 0.5 && PATH='$bin_dir':/usr/bin:/bin TERM=xterm-256color '$bin_dir/quillet'" "$@"
    tmx pipe-pane -t main "cat >> '$work_dir/output.log'"
}

cursor_row_text() {
    local y
    y=$(tmx display-message -p -t main '#{cursor_y}')
    screen_text | sed -n "$((y + 1))p"
}

cursor_position() { tmx display-message -p -t main '#{cursor_x},#{cursor_y}'; }

# The log as one line of printable text (Esc shown as ^[).
output_log() { cat -v "$work_dir/output.log" | tr -d '\n'; }

# --- a burst of 200 Up keys at the end of a 10 MB document ---------------
# Reading 256 bytes at a time splits the 86th "Esc [ A" after its Esc; the
# program, busy with the keys before it, used to take that Esc for a key
# of its own (a bell and the APPEAR menu) and type "[A".
lines=170000
seq -f 'line %06g the quick brown fox jumps over the lazy dog again' 1 "$lines" |
    sed 's/$/\r/' > "$work_dir/BIG.txt"
printf '\x1a' >> "$work_dir/BIG.txt"
start_quillet 80 25 BIG
wait_for "line 000001" 30 || fail "the large document did not open"
send End
wait_for "line $(printf %06d "$lines")" 30 || fail "End did not reach the end of the document"
ups=()
for ((i = 0; i < 200; i++)); do ups+=(Up); done
send "${ups[@]}"
# The cursor ends on the last line less 200 (End leaves it on the empty
# line after the last one).
want=$(printf 'line %06d' $((lines + 1 - 200)))
for ((i = 0; i < 200; i++)); do
    cursor_row_text | grep -q "^$want" && break
    sleep 0.05
done
screen_text | grep -q "APPEAR: " && fail "an Up key of the burst was read as Esc"
cursor_row_text | grep -q "^$want" || fail "the burst did not end on $want: '$(cursor_row_text)'"
rm -f "$work_dir/BIG.txt"

# --- modified keys: asked for at start, Ctrl-Enter, reset at the end ------
printf 'alpha beta\r\ngamma\r\ndelta\r\n\x1a' > "$work_dir/CE.txt"
start_logged 80 25 CE
wait_for "alpha beta" || fail "the document did not open"
for ((i = 0; i < 40; i++)); do
    output_log | grep -qF '^[[>4;1m' && break
    sleep 0.05
done
output_log | grep -qF '^[[?1049h' || fail "no alternate screen"
log=$(output_log)
[[ "$log" == *'^[[?1049h'*'^[[>4;1m'* ]] || fail "modifyOtherKeys was not asked for on the editor's screen: $log"
[[ "$log" == *'^[[?u'* ]] || fail "the keyboard form was not queried"
# Insert mode: an Enter here would split the line.
send Insert
wait_for " Ins" || fail "insert mode did not come on"
send Right Right
[ "$(cursor_position)" = "2,0" ] || fail "the cursor is not at column 3: $(cursor_position)"
send C-Enter
for ((i = 0; i < 40; i++)); do [ "$(cursor_position)" = "0,1" ] && break; sleep 0.05; done
[ "$(cursor_position)" = "0,1" ] || fail "Ctrl-Enter did not move to the next line: $(cursor_position)"
[[ "$(screen_text | sed -n 1p)" == "alpha beta" ]] || fail "Ctrl-Enter changed the line: '$(screen_text | sed -n 1p)'"
send C-j
for ((i = 0; i < 40; i++)); do [ "$(cursor_position)" = "0,2" ] && break; sleep 0.05; done
[ "$(cursor_position)" = "0,2" ] || fail "Ctrl-J did not move to the next line: $(cursor_position)"
# Quit without changes.
send Escape; wait_for "COMMAND: " || fail "no COMMAND menu"
send -l q
wait_for "EXIT-STATUS=0" || fail "Quit did not end the program"
log=$(output_log)
[[ "$log" == *'^[[>4m'*'^[[?1049l'* ]] || fail "modifyOtherKeys was not reset before leaving the screen: $log"
[[ "$log" != *'^[[>1u'* ]] || fail "the progressive form was pushed although the terminal never answered"
[[ "$log" != *'^[[<u'* ]] || fail "the progressive form was popped although it was never pushed"

# --- Ctrl-Enter ends the pause for the next single sheet; Enter does not --
printf 'one\r\ntwo\r\nthree\r\nfour\r\n\x1a' > "$work_dir/PR.txt"
start_quillet 80 25 PR
wait_for "four" || fail "the document did not open"
menu() {   # menu TITLE KEY: a key once its menu shows
    wait_for "$1" || fail "no menu $1"
    send -l "$2"
}
# Pages of two lines (ten go to header and footer), a pause between sheets,
# printing into a file.
send Escape; menu "COMMAND: " a; menu "APPEAR: " p; menu "PAGE: " l
wait_for "Page length" || fail "no Page length prompt"
send -l 12; send Enter
wait_for "Page length set to 12 lines" || fail "the page length was not taken"
send Escape; menu "COMMAND: " a; menu "APPEAR: " p; menu "PAGE: " w; menu "Wait between single sheets?" y
send Escape; menu "COMMAND: " f; menu "FILE: " p; menu "PRINT: " d
wait_for "Print to Device" || fail "no Device prompt"
send -l out.prn; send Enter
send Escape; menu "COMMAND: " f; menu "FILE: " p; menu "PRINT: " b
wait_for "Insert next printer sheet and press Ctrl-Enter to continue..." || fail "no pause between sheets"
first_sheet=$(wc -l < "$work_dir/out.prn")
send Enter
send -l x
sleep 0.3
[ "$(wc -l < "$work_dir/out.prn")" = "$first_sheet" ] || fail "a key other than Ctrl-Enter ended the pause"
send C-Enter
for ((i = 0; i < 40; i++)); do
    [ "$(wc -l < "$work_dir/out.prn")" -gt "$first_sheet" ] && break
    sleep 0.05
done
[ "$(wc -l < "$work_dir/out.prn")" -gt "$first_sheet" ] || fail "Ctrl-Enter did not end the pause"
grep -q "four" "$work_dir/out.prn" || fail "the second sheet was not printed"

# --- the progressive form: pushed on the terminal's answer, popped at the
# end; the answer itself never becomes keys, also when it comes late ------
start_logged 80 25 CE
wait_for "alpha beta" || fail "the document did not open"
send Insert
wait_for " Ins" || fail "insert mode did not come on"
send -l "xy"
wait_for "xyalpha beta" || fail "typing did not show"
# The terminal's answer to "Esc [ ? u", as a terminal with the form gives it.
send -H 1b 5b 3f 30 75
for ((i = 0; i < 40; i++)); do
    output_log | grep -qF '^[[>1u' && break
    sleep 0.05
done
output_log | grep -qF '^[[>1u' || fail "the progressive form was not pushed after the answer"
# Ctrl-Enter as such a terminal reports it, and Esc.
send -H 1b 5b 31 33 3b 35 75
for ((i = 0; i < 40; i++)); do [ "$(cursor_position)" = "0,1" ] && break; sleep 0.05; done
[ "$(cursor_position)" = "0,1" ] || fail "Ctrl-Enter (CSI 13;5u) did not move to the next line: $(cursor_position)"
[[ "$(screen_text | sed -n 1p)" == "xyalpha beta" ]] || fail "the answer reached the document: '$(screen_text | sed -n 1p)'"
send -H 1b 5b 32 37 75
wait_for "COMMAND: " || fail "Esc (CSI 27u) did not open the command menu"
send -l q
wait_for "Save file before quitting?" || fail "no question before quitting a changed document"
send -l n
wait_for "EXIT-STATUS=0" || fail "Quit did not end the program"
log=$(output_log)
[[ "$log" == *'^[[?1049h'*'^[[>1u'*'^[[<u'*'^[[?1049l'* ]] ||
    fail "the progressive form was not popped before leaving the screen: $log"

# --- program chaining: the keyboard is given back before SPELL.EXE takes
# quillet's place, and asked for again by the quillet it starts -----------
if [ -x "$bin_dir/SPELL.EXE" ]; then
    printf '# test word list\n' > "$work_dir/DICTNARY.SPL"
    printf 'The quikc fox.\r\n\x1a' > "$work_dir/story.txt"
    start_logged 80 25 story.txt
    wait_for "The quikc fox." || fail "the document did not open"
    send -H 1b 5b 3f 30 75
    for ((i = 0; i < 40; i++)); do
        output_log | grep -qF '^[[>1u' && break
        sleep 0.05
    done
    send Escape; wait_for "COMMAND:" || fail "no COMMAND menu"
    send -l F; wait_for "FILE:" || fail "no FILE menu"
    send -l S; wait_for "Check spelling of File" || fail "no Spelling prompt"
    send Enter
    wait_for "SPELL: Ignore Change Add_to_Dictionary ExitSpell" 20 || fail "no correction mode after the checker"
    log=$(output_log)
    [[ "$log" == *'^[[>1u'*'^[[<u'*'^[[>4m'*'^[[?1049l'*'^[[?1049h'*'^[[>4;1m'* ]] ||
        fail "the keyboard was not given back around the program switch: $log"
else
    echo "no SPELL.EXE in $bin_dir: program chaining not tried"
fi
echo "keys e2e passed"
