#!/usr/bin/env bash
# quillet fills a real 80x24 terminal and follows it when it is resized to
# 120x40 (wide layout), 60x30 (narrow layout), 30x10 (too small: one line,
# the keys typed meanwhile kept) and back: the status line stays on the
# bottom row, right-aligned, and the cursor stays on its line.
source "$(dirname "$0")/tmux_lib.sh"

for i in $(seq 1 100); do echo "line $i"; done > "$work_dir/lines.txt"

row() { screen_text | sed -n "$1p"; }
cursor() { tmx display -p -t main '#{cursor_y} #{cursor_x}'; }

# expect_screen COLUMNS ROWS WINDOW_ROWS: the last window row shows its
# line, the row below it (on a narrow screen) is blank, the status field
# (a blank, the percentage, "%", a blank) starts at column COLUMNS - 6 of
# the bottom row with nothing before it, and the cursor is on row 3,
# column 1 (line 3).
expect_screen() {
    local cols=$1 rows=$2 window=$3 i bottom
    for ((i = 0; i < 100; i++)); do
        bottom=$(row "$rows")
        [ "$(row "$window")" = "line $window" ] && [ "${#bottom}" -ge $((cols - 3)) ] && break
        sleep 0.05
    done
    [ "$(row "$window")" = "line $window" ] || fail "row $window does not show line $window at ${cols}x$rows"
    [ "$(row $((window + 1)) | tr -d ' ')" = "" ] || [ "$window" -eq $((rows - 1)) ] ||
        fail "the message row is not blank at ${cols}x$rows"
    [ "${bottom: -1}" = "%" ] || fail "no status field at the end of row $rows at ${cols}x$rows: '$bottom'"
    [[ "${bottom:cols-6:1}" == [0-9] ]] && [ "$(echo "${bottom:0:cols-6}" | tr -d ' ')" = "" ] ||
        fail "status not right-aligned to $cols columns: '$bottom'"
    [ "$(cursor)" = "2 0" ] || fail "cursor at $(cursor), not on line 3, at ${cols}x$rows"
    [ "$(row 3)" = "line 3" ] || fail "row 3 shows '$(row 3)' at ${cols}x$rows"
}

start_quillet 80 24 lines.txt
wait_for "line 23" || fail "no document at 80x24"
send Down Down
sleep 0.3
expect_screen 80 24 23

tmx resize-window -t main -x 120 -y 40
expect_screen 120 40 39

tmx resize-window -t main -x 60 -y 30
expect_screen 60 30 28

# Too small: one line; a key typed meanwhile is carried out once it grows.
tmx resize-window -t main -x 30 -y 10
wait_for "Terminal too small" || fail "no 'Terminal too small' at 30x10"
send x
sleep 0.3
screen_text | grep -qF "xine 3" && fail "a key was carried out while the terminal was too small"
tmx resize-window -t main -x 80 -y 24
wait_for "xine 3" || fail "the key typed while too small was lost"
[ "$(cursor)" = "2 1" ] || fail "cursor at $(cursor) after growing back"

echo "resize e2e passed"
