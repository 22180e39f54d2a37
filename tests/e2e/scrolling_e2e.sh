#!/usr/bin/env bash
# The window scrolled a line at a time and a page at a time, a line put in
# and taken out mid window, and the same at another terminal size, over
# lines whose wide characters and combining marks start in different
# columns: after each step every window row of the real terminal shows its
# document line, column for column. The presenter moves rows that moved
# on the grid on the curses screen as well; a row moved wrongly, or a wide
# character left half drawn by a move, shows here as a row that is not its
# line.
source "$(dirname "$0")/tmux_lib.sh"
export LC_ALL=C.UTF-8

lines=120
mark=$'e\xcc\x81'           # e and a combining acute accent
mark_shown=$'e\xe2\x97\x8c\xcc\x81' # drawn on a dotted circle in a column of its own
# line N (its text in the document; shown, as the terminal shows it).
line() {
    local n=$1 pad
    pad=$(printf '%*s' $((n % 5)) '' | tr ' ' x)
    case $((n % 4)) in
    0) printf '%03d %s中文 wide 😀 end' "$n" "$pad" ;;
    1) printf '%03d %scaf%s mark end' "$n" "$pad" "${2:-$mark}" ;;
    2) printf '%03d plain ascii line %d' "$n" "$n" ;;
    3) printf '%03d %sab日本語テキスト tail' "$n" "$pad" ;;
    esac
}
for ((n = 1; n <= lines; n++)); do printf '%s\r\n' "$(line "$n")"; done > "$work_dir/scroll.txt"

# expect_window WHAT WINDOW_ROWS [BLANK_ROW]: the window's rows show
# consecutive lines from the one on its top row on (a blank row at
# BLANK_ROW, where a line was put in, the lines after it one row lower),
# and nothing after the last line.
expect_window() {
    local what=$1 rows=$2 blank=${3:-0} screen top r n want got
    sleep 0.3
    screen=$(screen_text)
    top=$(sed -n 1p <<<"$screen" | cut -c1-3)
    [[ $top =~ ^[0-9]{3}$ ]] || fail "$what: the top row shows no line"
    top=$((10#$top))
    for ((r = 1; r <= rows; r++)); do
        n=$((top + r - 1))
        ((blank > 0 && r > blank)) && n=$((n - 1))
        want=""
        ((r != blank && n <= lines)) && want=$(line "$n" "$mark_shown")
        got=$(sed -n "${r}p" <<<"$screen")
        [ "$got" = "$want" ] || fail "$what: row $r shows '$got', not '$want'"
    done
}

# press KEY COUNT: the key COUNT times, each read before the next is sent.
press() {
    local i
    for ((i = 0; i < $2; i++)); do
        send "$1"
        sleep 0.02
    done
}

start_quillet 80 25 scroll.txt
wait_for "002 plain ascii" || fail "the document is not shown"
expect_window "the first page" 24

send End
wait_for "120 中文" || fail "End did not reach the last line"
# Up from the end: the cursor climbs to the top row, then each Up scrolls
# the window back a line.
press Up 40
expect_window "Up on the top row" 24
press Down 60
expect_window "Down on the bottom row" 24
press PPage 2
expect_window "PgUp" 24

# A line put in mid window and taken out again (Enter and Backspace at the
# start of a line, in insert mode).
press Up 8
send IC
wait_for "Ins" || fail "insert mode did not come on"
send C-Home Enter
sleep 0.3
# The cursor went on with its line, to the row below the blank one.
row=$(tmx display-message -p -t main '#{cursor_y}')
((row >= 2 && row <= 23)) || fail "the line was put in on row $row, not mid window"
expect_window "a line put in on row $row" 24 "$row"
send BSpace
expect_window "the line taken out again" 24

# Another size: more rows, so the moves span more of them.
tmx resize-window -t main -x 100 -y 40
sleep 0.5
press Up 30
expect_window "Up at 100x40" 39
press Down 50
expect_window "Down at 100x40" 39
exit 0
