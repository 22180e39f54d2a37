#!/usr/bin/env bash
# A UTF-8 document with accents, CJK, an emoji and a combining mark, opened
# in a real terminal: in a UTF-8 locale each character shows as itself, the
# wide ones two columns, the mark on a dotted circle in a column of its
# own, and the columns after them stay in step with a line of ASCII; the
# cursor stands where the grid has it. In the C locale the same line shows
# its ASCII stand-ins in the same columns.
source "$(dirname "$0")/tmux_lib.sh"

# "Café 中文 😀 éx|": 14 characters in 17 columns, so the bar stands in
# column 17 as in the line of digits under it.
printf 'Caf\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80 e\xcc\x81x|\r\n0123456789012345|\r\n' > "$work_dir/wide.txt"

# start_in LOCALE: the program on the document, in that locale.
start_in() {
    start_session 80 25 "cd '$work_dir' && LC_ALL=$1 PATH='$bin_dir':/usr/bin:/bin TERM=xterm-256color '$bin_dir/quillet'" wide.txt
}

row() { screen_text | sed -n "${1}p"; }
cursor_x() { tmx display-message -p -t main '#{cursor_x}'; }

# expect_cursor COLUMN WHAT: the terminal's cursor stands in that 1-based column.
expect_cursor() {
    local x
    for ((i = 0; i < 40; i++)); do
        x=$(cursor_x)
        [ "$x" = "$(($1 - 1))" ] && return 0
        sleep 0.05
    done
    fail "$2: the cursor is in column $((x + 1)), not $1"
}

export LC_ALL=C.UTF-8
start_in C.UTF-8
wait_for "0123456789012345|" || fail "the document is not shown"
[[ "$(row 1)" == "Café 中文 😀 e◌́x|" ]] || fail "the characters do not show as themselves: '$(row 1)'"

# Ctrl-End on each line puts the cursor after the bar: the same column.
send C-End
expect_cursor 18 "end of the UTF-8 line"
send Down
expect_cursor 15 "the same text column on the ASCII line"
send C-End
expect_cursor 18 "end of the ASCII line"
# The cursor on each character: the wide ones take two columns, the mark one.
send Up C-Home
expect_cursor 1 "start of the line"
columns=(1 2 3 4 5 6 8 10 11 13 14 15 16 17)
for ((k = 1; k < ${#columns[@]}; k++)); do
    send Right
    expect_cursor "${columns[$k]}" "character $k"
done

# The C locale shows ASCII stand-ins in the same columns; the text stays.
start_in C
wait_for "0123456789012345|" || fail "the document is not shown in the C locale"
[[ "$(row 1)" == "Cafe ? ?  ?  e?x|" ]] || fail "the stand-ins are not in the grid's columns: '$(row 1)'"
send C-End
expect_cursor 18 "end of the line in the C locale"
exit 0
